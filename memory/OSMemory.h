#pragma once

#include <bit>
#include <cstddef>
#include <limits>

// Operating-system blocks: a 16-byte header holding the size asked for, then that many bytes for
// the caller, whose address is 16-byte aligned. Blocks of 64 KiB and more, header included, are
// pages of their own (mmap); smaller ones come from the C library's heap. The header keeps the
// size in its first eight bytes and again, cut to 32 bits, in its last four, so that the 32-bit
// word before the caller's address holds the size like the header of a pooled block does.
//
// Underneath, a block takes its size plus header rounded up to a capacity class, at most a
// sixteenth more (whole pages above 256 KiB), so that a block given up can serve any later
// request of its class and kind (TOSBlockCache).
constexpr size_t kOSHeaderSize = 16;
constexpr size_t kPageBlockSize = 65536;
// Sixteen classes of 64 bytes up to 1 KiB, then sixteen per doubling up to 256 KiB.
constexpr size_t kOSCapacityClasses = 16 + 8 * 16;

struct TOSCapacity {
    // The bytes taken underneath, header included; 0 when that overflows.
    size_t Bytes;
    // Below kOSCapacityClasses for the classes, kOSCapacityClasses above them.
    size_t Class;
};

inline TOSCapacity OSCapacityOf(size_t size) noexcept {
    constexpr size_t kSmallStep = 64;
    constexpr size_t kSmallLimit = 1024;
    constexpr size_t kClassLimit = 256 * 1024;
    constexpr size_t kPage = 4096;
    if (size > std::numeric_limits<size_t>::max() / 2)
        return {0, kOSCapacityClasses};
    const size_t total = size + kOSHeaderSize;
    if (total <= kSmallLimit) {
        const size_t bytes = (total + kSmallStep - 1) & ~(kSmallStep - 1);
        return {bytes, bytes / kSmallStep - 1};
    }
    if (total > kClassLimit)
        return {(total + kPage - 1) & ~(kPage - 1), kOSCapacityClasses};
    // A sixteenth of the power of two at or above the total; the steps 17 to 32 of it.
    const int width = std::bit_width(total - 1);
    const int shift = width - 5;
    const size_t steps = ((total - 1) >> shift) + 1;
    return {steps << shift, static_cast<size_t>(16 * (width - 10)) + steps - 17};
}

// Whether a block of `size` is pages of its own rather than heap memory.
inline bool OSIsPageBlock(size_t size) noexcept {
    return size >= kPageBlockSize - kOSHeaderSize;
}

// Null when the memory cannot be had (or the size plus header overflows).
void* OSAlloc(size_t size) noexcept;
// False when the operating system refused to take the pages back.
bool OSFree(void* block) noexcept;
size_t OSBlockSize(const void* block) noexcept;
// Gives a block that is not in use a new size of the same capacity class and kind.
void OSRelabel(void* block, size_t size) noexcept;

// The manager's bookkeeping objects live in OS blocks, never in memory of the manager itself,
// so that making one never asks the manager for memory. Creation raises std::bad_alloc when the
// block cannot be had.
class TClassUseOSMemory {
  public:
    static void* operator new(size_t size);
    static void operator delete(void* object) noexcept;
};
