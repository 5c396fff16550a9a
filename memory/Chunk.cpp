#include "Chunk.h"

#include <algorithm>
#include <new>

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

bool TChunk::Holds(const void* address) const {
    const auto* at = static_cast<const uint8_t*>(address);
    return memory_ != nullptr && at >= FirstBlock() &&
           at < FirstBlock() + size_t{capacity_} * blockSize_;
}
