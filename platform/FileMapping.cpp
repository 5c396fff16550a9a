/*
 * Makes an anonymous memory file of a fixed size and maps it into memory. TFileMapping checks the
 * size against the memory still available, creates the file, sets its length and reserves its
 * pages, raising EOutOfResources with the system error on any failure. TMappedView maps the whole
 * file shared, so views of one mapping see the same bytes, and unmaps it when released or
 * destroyed; a moved-from view holds no mapping.
 */
#include "FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "Exceptions.h"

namespace {

[[noreturn]] void RaiseMappingError(const std::string& what, size_t size, int error) {
    throw EOutOfResources(what + " of " + std::to_string(size) + " bytes: " + std::strerror(error));
}

// What the system can still give, from /proc/meminfo; nothing when that cannot be read.
std::optional<uint64_t> AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string field;
    uint64_t kilobytes = 0;
    uint64_t total = 0;
    int found = 0;
    while (meminfo >> field >> kilobytes) {
        // Free swap is added to available memory; both fields are in kilobytes, so 2048 and 1024
        // give 3 145 728 bytes.
        if (field == "MemAvailable:" || field == "SwapFree:") {
            total += kilobytes * 1024;
            ++found;
        }
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    if (found == 0)
        return std::nullopt;
    return total;
}

// Takes the pages now, so that running short is an error here and not a fault on first use.
// Only sizes the system can give are reserved: reserving more would not fail cleanly but
// drain the memory of every process.
bool Reserve(int fd, off_t size) {
    int result;
    do {
        result = fallocate(fd, 0, 0, size);
    } while (result != 0 && errno == EINTR);
    // When the file system cannot preallocate, the length set by ftruncate stands unreserved and
    // the call still succeeds.
    return result == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
}

}  // namespace

TFileMapping::TFileMapping(size_t size) : fd_(-1), size_(size) {
    // A zero size is refused because a mapping of nothing could not be viewed.
    if (size == 0)
        RaiseMappingError("Cannot make a file mapping", size, EINVAL);
    const auto available = AvailableMemory();
    if (available && size > *available)
        RaiseMappingError("Cannot make a file mapping", size, ENOMEM);
    // The size must fit off_t before ftruncate and fallocate take it.
    if (size > static_cast<size_t>(std::numeric_limits<off_t>::max()))
        RaiseMappingError("Cannot make a file mapping", size, EFBIG);
    fd_ = memfd_create("zodidir-pixels", MFD_CLOEXEC);
    if (fd_ < 0)
        RaiseMappingError("Cannot make a file mapping", size, errno);
    const auto length = static_cast<off_t>(size);
    if (ftruncate(fd_, length) != 0 || !Reserve(fd_, length)) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        close(fd_);
        RaiseMappingError("Cannot make a file mapping", size, error);
    }
}

TFileMapping::~TFileMapping() {
    // Views map the file themselves and keep working after this descriptor is closed.
    close(fd_);
}

TMappedView::TMappedView(const TFileMapping& mapping) : data_(nullptr), size_(mapping.Size()) {
    void* address = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, mapping.Handle(), 0);
    if (address == MAP_FAILED)
        RaiseMappingError("Cannot make a view of a file mapping", size_, errno);
    data_ = static_cast<uint8_t*>(address);
}

TMappedView::~TMappedView() {
    Release();
}

TMappedView::TMappedView(TMappedView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

TMappedView& TMappedView::operator=(TMappedView&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void TMappedView::Release() noexcept {
    if (data_ != nullptr)
        munmap(data_, size_);
    // Clearing data_ makes a second Release, or destruction after one, do nothing.
    data_ = nullptr;
}
