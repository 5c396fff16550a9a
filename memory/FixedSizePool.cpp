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

uint8_t* TFixedSizePool::Get() {
    uint8_t* block;
    if (available_.Next() == &available_) {
        TChunk& chunk = NewChunk();
        block = chunk.Get();
        chunk.InsertBefore(available_);
    } else {
        TChunk& last = *available_.Prev();
        block = last.Get();
        if (last.Free() == 0 || last.Capacity() > nextChunkSize_)
            Park(last);
    }
    ++inUse_;
    --freeBlocks_;
    UpdateNextChunkSize();
    return block;
}

void TFixedSizePool::Free(uint8_t* block, TChunk& owner) noexcept {
    owner.Put(block);
    --inUse_;
    ++freeBlocks_;
    if (owner.InUse() == 0) {
        Destroy(owner);
    } else if (owner.Parked()) {
        if (owner.Free() > owner.ReleaseThreshold() && owner.Capacity() <= nextChunkSize_)
            Unpark(owner);
    } else if (available_.Prev()->InUse() < owner.InUse()) {
        owner.Unlink();
        owner.InsertBefore(available_);
    }
    UpdateNextChunkSize();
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

// Small blocks come 200 to a chunk; larger ones in chunks of a quarter of the blocks in use,
// 3 at least and at most the cap (20 blocks, and no more than 64 KiB of them).
void TFixedSizePool::UpdateNextChunkSize() noexcept {
    if (blockSize_ <= kSmallBlockSize) {
        nextChunkSize_ = kSmallChunkBlocks;
        return;
    }
    const size_t quarter = std::max<size_t>(inUse_ / 4, kMinChunkBlocks);
    nextChunkSize_ = static_cast<uint32_t>(std::min<size_t>(quarter, chunkSizeCap_));
}
