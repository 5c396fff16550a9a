/*
 * Hands out chunk numbers from a growable slot array held in OS memory, reusing released numbers
 * before new ones through a free list threaded through the free slots themselves. Reserve gives a
 * number, Set stores its chunk, At reads it back, and Release puts it back on the free list.
 */
#include "ChunkTable.h"

#include <cstring>
#include <new>

#include "OSMemory.h"

TChunkTable::~TChunkTable() {
    if (slots_ != nullptr)
        OSFree(slots_);
}

uint32_t TChunkTable::Reserve() {
    if (firstFree_ != kNone) {
        const uint32_t index = firstFree_;
        // A free slot holds the next free number shifted left with the low bit set, so shifting
        // right gives the next number.
        firstFree_ = static_cast<uint32_t>(slots_[index] >> 1);
        return index;
    }
    if (used_ == capacity_)
        Grow();
    slots_[used_] = 0;
    return used_++;
}

void TChunkTable::Release(uint32_t index) noexcept {
    slots_[index] = uintptr_t{firstFree_} << 1 | 1;
    firstFree_ = index;
}

void TChunkTable::Grow() {
    if (capacity_ >= kNone / 2)
        throw std::bad_alloc();
    // The first growth makes 256 slots, and each later one doubles: 256, 512, 1024.
    const uint32_t capacity = capacity_ == 0 ? 256 : capacity_ * 2;
    auto* slots = static_cast<uintptr_t*>(OSAlloc(capacity * sizeof(uintptr_t)));
    if (slots == nullptr)
        throw std::bad_alloc();
    if (slots_ != nullptr) {
        std::memcpy(slots, slots_, used_ * sizeof(uintptr_t));
        OSFree(slots_);
    }
    slots_ = slots;
    capacity_ = capacity;
}
