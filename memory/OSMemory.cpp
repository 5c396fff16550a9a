#include "OSMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr size_t kPage = 4096;
// Up to here capacities come in sixteen classes per doubling; above, in whole pages.
constexpr size_t kLargestClass = 256 * 1024;
constexpr size_t kSmallClasses = 16;
constexpr size_t kSmallClassStep = 64;
constexpr int kClassesPerDoublingLog2 = 4;
constexpr size_t kClassesPerDoubling = size_t{1} << kClassesPerDoublingLog2;
static_assert(kSmallClasses + 8 * kClassesPerDoubling == kOSCapacityClasses);

uint8_t* HeaderOf(const void* block) {
    return static_cast<uint8_t*>(const_cast<void*>(block)) - kOSHeaderSize;
}

size_t RoundUp(size_t value, size_t step) {
    return (value + step - 1) & ~(step - 1);
}

void WriteHeader(uint8_t* header, size_t size) {
    const auto size32 = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
    std::memcpy(header, &size, sizeof size);
    std::memcpy(header + kOSHeaderSize - sizeof size32, &size32, sizeof size32);
}

}  // namespace

// Sixteen 64-byte classes up to 1 KiB, then sixteen classes per doubling.
size_t OSCapacity(size_t size) noexcept {
    if (size > std::numeric_limits<size_t>::max() / 2)
        return 0;
    const size_t total = size + kOSHeaderSize;
    if (total <= kSmallClasses * kSmallClassStep)
        return RoundUp(total, kSmallClassStep);
    if (total > kLargestClass)
        return RoundUp(total, kPage);
    return RoundUp(total, size_t{1} << (std::bit_width(total - 1) - kClassesPerDoublingLog2 - 1));
}

size_t OSCapacityClass(size_t capacity) noexcept {
    if (capacity == 0 || capacity > kLargestClass)
        return kOSCapacityClasses;
    if (capacity <= kSmallClasses * kSmallClassStep)
        return capacity / kSmallClassStep - 1;
    const int width = std::bit_width(capacity - 1);
    const size_t step = size_t{1} << (width - kClassesPerDoublingLog2 - 1);
    const size_t doublings =
        static_cast<size_t>(width) - std::bit_width(kSmallClasses * kSmallClassStep);
    return kSmallClasses + doublings * kClassesPerDoubling + capacity / step - kClassesPerDoubling -
           1;
}

void* OSAlloc(size_t size) noexcept {
    const size_t capacity = OSCapacity(size);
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
        return munmap(header, OSCapacity(size)) == 0;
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

void* TClassUseOSMemory::operator new(size_t size) {
    if (void* block = OSAlloc(size))
        return block;
    throw std::bad_alloc();
}

void TClassUseOSMemory::operator delete(void* object) noexcept {
    if (object != nullptr)
        OSFree(object);
}
