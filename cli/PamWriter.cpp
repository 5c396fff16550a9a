/*
 * Writes a big bitmap as a PAM file: a text header giving width, height, three channels and a
 * maximum of 255, then each row's RGB bytes from RGBRowOf. The bytes go to a ".part" file next to
 * the target, owned by TPendingFile. Its destructor removes that file unless Commit has renamed it
 * onto the target. So an exception anywhere before the rename leaves no partial file under the
 * target name.
 */
#include "PamWriter.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "BigBitmapRGB.h"
#include "Exceptions.h"

namespace {

// A file being written under a temporary name: removed unless it was committed.
class TPendingFile {
  public:
    explicit TPendingFile(std::string target)
        : target_(std::move(target)), temporary_(target_ + ".part") {}
    // Uses the error_code overload so that a failed removal cannot throw out of a destructor,
    // which may run while an exception is already unwinding.
    ~TPendingFile() {
        if (!committed_) {
            std::error_code ignored;
            std::filesystem::remove(temporary_, ignored);
        }
    }
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    const std::string& Temporary() const { return temporary_; }
    void Commit() {
        std::error_code error;
        std::filesystem::rename(temporary_, target_, error);
        if (error)
            throw EInOutError("Cannot create file \"" + target_ + "\". " + error.message());
        committed_ = true;
    }

  private:
    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};

// For a 2 × 1 picture this gives "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE
// RGB\nENDHDR\n".
std::string PamHeader(int width, int height) {
    return "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
           "\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n";
}

}  // namespace

void WritePam(const TBigBitmap& image, const std::string& fileName) {
    if (image.Empty())
        throw EInOutError("The picture is empty: nothing to write to \"" + fileName + "\"");
    TPendingFile file(fileName);
    std::ofstream out(file.Temporary(), std::ios::binary | std::ios::trunc);
    out << PamHeader(image.Width(), image.Height());
    // The loop stops at the first failed write; that failure is reported after the close below.
    for (int y = 0; y < image.Height() && out; ++y) {
        const std::vector<uint8_t> row = RGBRowOf(image, y);
        out.write(reinterpret_cast<const char*>(row.data()),
                  static_cast<std::streamsize>(row.size()));
    }
    // Closing flushes the last bytes: only a clean close makes a complete file.
    out.close();
    if (!out)
        throw EInOutError("Cannot write file \"" + fileName + "\"");
    // Runs only after a clean close. If the rename fails, EInOutError is thrown and the destructor
    // deletes the temporary file.
    file.Commit();
}
