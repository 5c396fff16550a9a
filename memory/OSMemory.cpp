/*
 * Makes and frees OS blocks. The kind (malloc'd heap or mmap'd pages) and the capacity are worked
 * out again from the header's size each time, so that size must stay in the block's class and kind
 * for as long as the block lives.
 */
#include "OSMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

uint8_t* HeaderOf(const void* block) {
    return static_cast<uint8_t*>(const_cast<void*>(block)) - kOSHeaderSize;
}

void WriteHeader(uint8_t* header, size_t size) {
    // The 32-bit word is clamped, not cut: a size of 5 GiB stores UINT32_MAX, which stays above
    // every pooled gross size that TMemManager::FreeMem compares it with.
    const auto size32 = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
    std::memcpy(header, &size, sizeof size);
    std::memcpy(header + kOSHeaderSize - sizeof size32, &size32, sizeof size32);
}

}  // namespace

void* OSAlloc(size_t size) noexcept {
    const size_t capacity = OSCapacityOf(size).Bytes;
    // A capacity of 0 marks a size too large to take.
    if (capacity == 0)
        return nullptr;
    void* memory = nullptr;
    if (OSIsPageBlock(size)) {
        memory =
            mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return nullptr;
    } else {
        memory = std::malloc(capacity);
        if (memory == nullptr)
            return nullptr;
    }
    auto* header = static_cast<uint8_t*>(memory);
    WriteHeader(header, size);
    return header + kOSHeaderSize;
}

bool OSFree(void* block) noexcept {
    const size_t size = OSBlockSize(block);
    uint8_t* header = HeaderOf(block);
    if (OSIsPageBlock(size))
        return munmap(header, OSCapacityOf(size).Bytes) == 0;
    std::free(header);
    return true;
}

size_t OSBlockSize(const void* block) noexcept {
    size_t size = 0;
    std::memcpy(&size, HeaderOf(block), sizeof size);
    return size;
}

void OSRelabel(void* block, size_t size) noexcept {
    WriteHeader(HeaderOf(block), size);
}

// It raises rather than return null, as a throwing operator new must.
void* TClassUseOSMemory::operator new(size_t size) {
    if (void* block = OSAlloc(size))
        return block;
    throw std::bad_alloc();
}

void TClassUseOSMemory::operator delete(void* object) noexcept {
    if (object != nullptr)
        OSFree(object);
}
