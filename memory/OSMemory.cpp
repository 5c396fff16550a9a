#include "OSMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

uint8_t* HeaderOf(const void* block) {
    return static_cast<uint8_t*>(const_cast<void*>(block)) - kOSHeaderSize;
}

bool IsPageBlock(size_t size) {
    return size >= kPageBlockSize - kOSHeaderSize;
}

}  // namespace

void* OSAlloc(size_t size) noexcept {
    if (size > std::numeric_limits<size_t>::max() - kOSHeaderSize)
        return nullptr;
    const size_t total = size + kOSHeaderSize;
    void* memory = nullptr;
    if (IsPageBlock(size)) {
        memory = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return nullptr;
    } else {
        memory = std::malloc(total);
        if (memory == nullptr)
            return nullptr;
    }
    auto* header = static_cast<uint8_t*>(memory);
    const auto size32 = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
    std::memcpy(header, &size, sizeof size);
    std::memcpy(header + kOSHeaderSize - sizeof size32, &size32, sizeof size32);
    return header + kOSHeaderSize;
}

bool OSFree(void* block) noexcept {
    const size_t size = OSBlockSize(block);
    uint8_t* header = HeaderOf(block);
    if (IsPageBlock(size))
        return munmap(header, size + kOSHeaderSize) == 0;
    std::free(header);
    return true;
}

size_t OSBlockSize(const void* block) noexcept {
    size_t size = 0;
    std::memcpy(&size, HeaderOf(block), sizeof size);
    return size;
}

void* TClassUseOSMemory::operator new(size_t size) {
    if (void* block = OSAlloc(size))
        return block;
    throw std::bad_alloc();
}

void TClassUseOSMemory::operator delete(void* object) noexcept {
    if (object != nullptr)
        OSFree(object);
}
