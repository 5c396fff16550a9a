#include "OSBlockCache.h"

namespace {

// Heap blocks at even and page blocks at odd places; past the slots above the classes.
size_t SlotOf(size_t size, const TOSCapacity& capacity) {
    return 2 * capacity.Class + (OSIsPageBlock(size) ? 1 : 0);
}

}  // namespace

TOSBlockCache::~TOSBlockCache() {
    for (TSlot& slot : slots_)
        while (slot.Count != 0)
            DropOldest(slot);
}

void* TOSBlockCache::Alloc(size_t size) noexcept {
    const TOSCapacity capacity = OSCapacityOf(size);
    const size_t index = SlotOf(size, capacity);
    if (index >= slots_.size() || slots_[index].Count == 0)
        return OSAlloc(size);
    TSlot& slot = slots_[index];
    --slot.Count;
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
    if (index >= slots_.size())
        return OSFree(block);
    TSlot& slot = slots_[index];
    bool released = slot.Count < kDepth || DropOldest(slot);
    slot.Blocks[(slot.First + slot.Count) % kDepth] = block;
    ++slot.Count;
    bytes_ += capacity.Bytes;
    ++blocks_;
    while (bytes_ > kBudget)
        released = DropOldestOfNextSlot() && released;
    return released;
}

bool TOSBlockCache::DropOldest(TSlot& slot) noexcept {
    void* block = slot.Blocks[slot.First];
    slot.First = (slot.First + 1) % kDepth;
    --slot.Count;
    bytes_ -= OSCapacityOf(OSBlockSize(block)).Bytes;
    --blocks_;
    return OSFree(block);
}

bool TOSBlockCache::DropOldestOfNextSlot() noexcept {
    while (slots_[hand_].Count == 0)
        hand_ = (hand_ + 1) % slots_.size();
    const bool released = DropOldest(slots_[hand_]);
    hand_ = (hand_ + 1) % slots_.size();
    return released;
}
