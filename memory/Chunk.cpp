#include "Chunk.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

uint32_t Word(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void SetWord(uint8_t* at, uint32_t value) {
    std::memcpy(at, &value, sizeof value);
}

}  // namespace

TChunk::TChunk() noexcept : next_(this), prev_(this) {}

// The memory starts 16-aligned; the first block starts 8 bytes in, so that every caller's
// address, 8 bytes into its block, is 16-aligned again.
TChunk::TChunk(uint32_t index, uint32_t blockSize, uint32_t capacity)
    : next_(this),
      prev_(this),
      blockSize_(static_cast<uint16_t>(blockSize)),
      capacity_(capacity),
      releaseThreshold_(std::max<uint32_t>(capacity / 10, 1)),
      free_(capacity),
      index_(index),
      memory_(static_cast<uint8_t*>(OSAlloc(size_t{capacity} * blockSize + kPooledHeaderSize))) {
    if (memory_ == nullptr)
        throw std::bad_alloc();
    bump_ = FirstBlock();
}

TChunk::~TChunk() {
    if (memory_ != nullptr)
        OSFree(memory_);
}

uint8_t* TChunk::Get() noexcept {
    ++inUse_;
    --free_;
    uint8_t* block = freeList_;
    if (block != nullptr) {
        const uint32_t link = Word(block + 4);
        freeList_ = link == 0 ? nullptr : FirstBlock() + (link - 1);
    } else {
        block = bump_;
        bump_ += blockSize_;
    }
    SetWord(block, index_);
    return block;
}

void TChunk::Put(uint8_t* block) noexcept {
    const auto link =
        freeList_ == nullptr ? 0 : static_cast<uint32_t>(freeList_ - FirstBlock()) + 1;
    SetWord(block + 4, link);
    freeList_ = block;
    --inUse_;
    ++free_;
}

void TChunk::Unlink() noexcept {
    prev_->next_ = next_;
    next_->prev_ = prev_;
    next_ = prev_ = this;
}

void TChunk::InsertBefore(TChunk& at) noexcept {
    next_ = &at;
    prev_ = at.prev_;
    at.prev_->next_ = this;
    at.prev_ = this;
}

bool TChunk::Holds(const void* address) const {
    const auto* at = static_cast<const uint8_t*>(address);
    return memory_ != nullptr && at >= FirstBlock() &&
           at < FirstBlock() + size_t{capacity_} * blockSize_;
}
