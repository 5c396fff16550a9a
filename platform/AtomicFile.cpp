/*
 * Writes through a hidden temporary file beside the target, named "." + name + ".XXXXXX", and
 * Commit renames it over the target after flushing and fsync; a rename within one folder swaps the
 * file in one step. The destructor removes the temporary unless Commit completed.
 */
#include "AtomicFile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Appended piece by piece: gcc 12 at -O3 wrongly warns of overlapping copies in
// "." + name + ".XXXXXX".
std::string TemporaryPattern(const std::string& fileName) {
    const std::filesystem::path target(fileName);
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    return (target.parent_path() / hidden).string();
}

// A new file of that pattern with the permissions an ordinary new file (or the target it
// replaces) would have.
std::FILE* CreateTemporary(const std::string& fileName, std::string& name) {
    name = TemporaryPattern(fileName);
    // mkstemp fills in the Xs in place and creates the file readable by its owner only, hence the
    // fchmod below.
    const int fd = mkstemp(name.data());
    if (fd < 0)
        throw EInOutError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    struct stat existing {};
    mode_t mode;
    if (stat(fileName.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is restored at once; with a umask of 022
        // the mode is 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    std::FILE* file = fdopen(fd, "w+b");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        std::remove(name.c_str());
        throw EInOutError("Cannot create file \"" + fileName + "\". " + std::strerror(error));
    }
    return file;
}

}  // namespace

TAtomicFileStream::TAtomicFileStream(const std::string& fileName)
    : TAtomicFileStream(fileName, std::string()) {}

// The temporary name travels by value so that CreateTemporary, which runs for the base before any
// member, can fill it in and temporary_ can take it over.
TAtomicFileStream::TAtomicFileStream(const std::string& fileName, std::string temporary)
    : TFileStream(CreateTemporary(fileName, temporary)),
      target_(fileName),
      temporary_(std::move(temporary)) {}

TAtomicFileStream::~TAtomicFileStream() {
    if (!committed_)
        std::remove(temporary_.c_str());
}

void TAtomicFileStream::Commit() {
    if (std::fflush(File()) != 0 || std::ferror(File()) != 0 || fsync(fileno(File())) != 0)
        throw EInOutError("Cannot write file \"" + target_ + "\". " + std::strerror(errno));
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw EInOutError("Cannot create file \"" + target_ + "\". " + std::strerror(errno));
    committed_ = true;
}
