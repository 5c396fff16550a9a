#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "OSMemory.h"

// OS blocks given up, kept for the next request of their capacity class, so that the chunks that
// pools make and release and the large blocks do not each cost a round trip to the operating
// system. It keeps a few blocks per class and kind, at most kBudget bytes in all: beyond that it
// gives back the oldest block of the next class in turn. Blocks above the capacity classes go
// straight back. Its bookkeeping never touches the blocks kept. Not locked: its manager's lock
// guards it.
class TOSBlockCache {
  public:
    static constexpr size_t kBudget = 1 << 23;
    static constexpr uint32_t kDepth = 16;

    TOSBlockCache() noexcept = default;
    // Gives every block kept back to the operating system.
    ~TOSBlockCache();
    TOSBlockCache(const TOSBlockCache&) = delete;
    TOSBlockCache& operator=(const TOSBlockCache&) = delete;

    // An OS block of `size` bytes, a kept one when its class has one; null when none can be had.
    void* Alloc(size_t size) noexcept;
    // Keeps the block or gives it back; false when the operating system refused memory back.
    bool Free(void* block) noexcept;

    // The bytes and blocks kept, capacity included.
    size_t Bytes() const { return bytes_; }
    size_t Blocks() const { return blocks_; }

  private:
    // The blocks of one class and kind, oldest first, in a ring.
    struct TSlot {
        std::array<void*, kDepth> Blocks;
        uint32_t First = 0;
        uint32_t Count = 0;
    };
    static constexpr size_t kSlots = 2 * kOSCapacityClasses;

    bool DropOldest(size_t index) noexcept;
    bool DropOldestOfNextSlot() noexcept;

    // Per class, heap blocks at even and page blocks at odd places.
    std::array<TSlot, kSlots> slots_{};
    // A bit per slot that keeps a block.
    std::array<uint64_t, (kSlots + 63) / 64> kept_{};
    size_t bytes_ = 0;
    size_t blocks_ = 0;
    // Where the search for a block to give back goes on.
    size_t hand_ = 0;
};
