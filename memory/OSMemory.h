#pragma once

#include <cstddef>

// Operating-system blocks: a 16-byte header holding the size asked for, then that many bytes for
// the caller, whose address is 16-byte aligned. Blocks of 64 KiB and more, header included, are
// pages of their own (mmap); smaller ones come from the C library's heap. The header keeps the
// size in its first eight bytes and again, cut to 32 bits, in its last four, so that the 32-bit
// word before the caller's address holds the size like the header of a pooled block does.
//
// Underneath, a block takes its size plus header rounded up to a capacity class (at most a
// sixteenth more; whole pages for pages), so that a block given up can serve any later request of
// its class (TOSBlockCache).
constexpr size_t kOSHeaderSize = 16;
constexpr size_t kPageBlockSize = 65536;

// Null when the memory cannot be had (or the size plus header overflows).
void* OSAlloc(size_t size) noexcept;
// False when the operating system refused to take the pages back.
bool OSFree(void* block) noexcept;
size_t OSBlockSize(const void* block) noexcept;

// The bytes a block of `size` takes underneath, header included; 0 when that overflows.
size_t OSCapacity(size_t size) noexcept;
// Capacities up to 256 KiB come in this many classes; blocks of one class and kind can stand in
// for each other.
constexpr size_t kOSCapacityClasses = 144;
// The class of a block of `capacity` bytes underneath, or kOSCapacityClasses above them.
size_t OSCapacityClass(size_t capacity) noexcept;
// Whether a block of `size` is pages of its own rather than heap memory.
inline bool OSIsPageBlock(size_t size) noexcept {
    return size >= kPageBlockSize - kOSHeaderSize;
}
// Gives a block that is not in use a new size of the same capacity and kind.
void OSRelabel(void* block, size_t size) noexcept;

// The manager's bookkeeping objects live in OS blocks, never in memory of the manager itself,
// so that making one never asks the manager for memory. Creation raises std::bad_alloc when the
// block cannot be had.
class TClassUseOSMemory {
  public:
    static void* operator new(size_t size);
    static void operator delete(void* object) noexcept;
};
