#pragma once

#include <cstddef>

// Operating-system blocks: a 16-byte header holding the size asked for, then that many bytes for
// the caller, whose address is 16-byte aligned. Blocks of 64 KiB and more, header included, are
// pages of their own (mmap); smaller ones come from the C library's heap. The header keeps the
// size in its first eight bytes and again, cut to 32 bits, in its last four, so that the 32-bit
// word before the caller's address holds the size like the header of a pooled block does.
constexpr size_t kOSHeaderSize = 16;
constexpr size_t kPageBlockSize = 65536;

// Null when the memory cannot be had (or the size plus header overflows).
void* OSAlloc(size_t size) noexcept;
// False when the operating system refused to take the pages back.
bool OSFree(void* block) noexcept;
size_t OSBlockSize(const void* block) noexcept;

// The manager's bookkeeping objects live in OS blocks, never in memory of the manager itself,
// so that making one never asks the manager for memory. Creation raises std::bad_alloc when the
// block cannot be had.
class TClassUseOSMemory {
  public:
    static void* operator new(size_t size);
    static void operator delete(void* object) noexcept;
};
