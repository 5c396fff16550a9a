/*
 * Keeps given-up OS blocks in a ring of kDepth entries per capacity class and kind, and hands them
 * out before asking the operating system. Free and Alloc push and pop at a ring's end, while
 * DropOldest takes from its front; kept_ marks the rings that are not empty, and bytes_ sums their
 * capacities against kBudget.
 */
#include "OSBlockCache.h"

#include <bit>

namespace {

// Heap blocks at even and page blocks at odd places; past the slots above the classes.
size_t SlotOf(size_t size, const TOSCapacity& capacity) {
    // One class can hold both kinds: 65,000 bytes (heap) and 65,520 (pages) both fall in class
    // 111, at slots 222 and 223. Sizes above the classes land past every slot.
    return 2 * capacity.Class + (OSIsPageBlock(size) ? 1 : 0);
}

}  // namespace

TOSBlockCache::~TOSBlockCache() {
    for (size_t index = 0; index < kSlots; ++index)
        while (slots_[index].Count != 0)
            DropOldest(index);
}

void* TOSBlockCache::Alloc(size_t size) noexcept {
    const TOSCapacity capacity = OSCapacityOf(size);
    const size_t index = SlotOf(size, capacity);
    if (index >= kSlots || slots_[index].Count == 0)
        return OSAlloc(size);
    TSlot& slot = slots_[index];
    if (--slot.Count == 0)
        kept_[index / 64] &= ~(uint64_t{1} << index % 64);
    // This is the newest block kept. Relabelling keeps its class and kind, so the capacity
    // subtracted matches what Free added.
    void* block = slot.Blocks[(slot.First + slot.Count) % kDepth];
    bytes_ -= capacity.Bytes;
    --blocks_;
    OSRelabel(block, size);
    return block;
}

bool TOSBlockCache::Free(void* block) noexcept {
    const size_t size = OSBlockSize(block);
    const TOSCapacity capacity = OSCapacityOf(size);
    const size_t index = SlotOf(size, capacity);
    if (index >= kSlots)
        return OSFree(block);
    TSlot& slot = slots_[index];
    bool released = slot.Count < kDepth || DropOldest(index);
    slot.Blocks[(slot.First + slot.Count) % kDepth] = block;
    if (slot.Count++ == 0)
        kept_[index / 64] |= uint64_t{1} << index % 64;
    bytes_ += capacity.Bytes;
    ++blocks_;
    while (bytes_ > kBudget)
        released = DropOldestOfNextSlot() && released;
    return released;
}

bool TOSBlockCache::DropOldest(size_t index) noexcept {
    TSlot& slot = slots_[index];
    void* block = slot.Blocks[slot.First];
    slot.First = (slot.First + 1) % kDepth;
    if (--slot.Count == 0)
        kept_[index / 64] &= ~(uint64_t{1} << index % 64);
    bytes_ -= OSCapacityOf(OSBlockSize(block)).Bytes;
    --blocks_;
    return OSFree(block);
}

// The first slot keeping a block from the hand on, round the end to the start.
bool TOSBlockCache::DropOldestOfNextSlot() noexcept {
    size_t word = hand_ / 64;
    // It needs some kept block, or it never ends. The hand then moves past the chosen slot, which
    // spreads the drops over the classes.
    uint64_t bits = kept_[word] & (~uint64_t{0} << hand_ % 64);
    while (bits == 0) {
        word = (word + 1) % kept_.size();
        bits = kept_[word];
    }
    const size_t index = word * 64 + static_cast<size_t>(std::countr_zero(bits));
    hand_ = (index + 1) % kSlots;
    return DropOldest(index);
}
