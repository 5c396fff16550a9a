#include "FixedSizePool.h"

#include <algorithm>

TFixedSizePool::TFixedSizePool(uint32_t blockSize, TChunkTable& chunks)
    : blockSize_(blockSize),
      chunkSizeCap_(std::min(kMaxChunkBytes / blockSize, kMaxChunkBlocks)),
      table_(chunks) {
    UpdateNextChunkSize();
}

TFixedSizePool::~TFixedSizePool() {
    DestroyList(available_);
    DestroyList(parked_);
}

uint8_t* TFixedSizePool::GetFromNewChunk() {
    TChunk& chunk = NewChunk();
    uint8_t* block = chunk.Get();
    chunk.InsertBefore(available_);
    return block;
}

TChunk& TFixedSizePool::NewChunk() {
    const uint32_t index = table_.Reserve();
    TChunk* chunk;
    try {
        chunk = new TChunk(index, blockSize_, nextChunkSize_);
    } catch (...) {
        table_.Release(index);
        throw;
    }
    table_.Set(index, chunk);
    ++chunks_;
    totalCapacity_ += chunk->Capacity();
    freeBlocks_ += chunk->Capacity();
    return *chunk;
}

void TFixedSizePool::Park(TChunk& chunk) noexcept {
    chunk.Unlink();
    chunk.SetParked(true);
    chunk.InsertBefore(parked_);
}

// Back among the available chunks: last when it is busier than the current last one (or the
// list is empty), else just before the last, which keeps serving.
void TFixedSizePool::Unpark(TChunk& chunk) noexcept {
    chunk.Unlink();
    chunk.SetParked(false);
    TChunk* last = available_.Prev();
    if (last == &available_ || last->InUse() < chunk.InUse())
        chunk.InsertBefore(available_);
    else
        chunk.InsertBefore(*last);
}

void TFixedSizePool::Destroy(TChunk& chunk) noexcept {
    chunk.Unlink();
    --chunks_;
    totalCapacity_ -= chunk.Capacity();
    freeBlocks_ -= chunk.Capacity();
    table_.Release(chunk.Index());
    delete &chunk;
}

void TFixedSizePool::DestroyList(TChunk& sentinel) noexcept {
    while (sentinel.Next() != &sentinel)
        Destroy(*sentinel.Next());
}
