#include "FixedSizePool.h"

#include <algorithm>

TFixedSizePool::TFixedSizePool(uint32_t blockSize) noexcept
    : blockSize_(blockSize), chunkSizeCap_(std::min(kMaxChunkBytes / blockSize, kMaxChunkBlocks)) {}

void TFixedSizePool::DestroyChunks(TOSBlockCache& cache) noexcept {
    for (TChunkLinks* list : {&available_, &parked_})
        while (!list->Empty())
            Destroy(TChunk::Of(*list->Next()), cache);
}

uint8_t* TFixedSizePool::GetFromNewChunk(TOSBlockCache& cache) noexcept {
    TChunk* chunk = TChunk::Create(cache, blockSize_, NextChunkSize());
    if (chunk == nullptr)
        return nullptr;
    ++chunks_;
    totalCapacity_ += chunk->Capacity();
    uint8_t* block = chunk->Get();
    chunk->InsertBefore(available_);
    ++inUse_;
    return block;
}

// An empty chunk goes back at once; a parked one returns to service once more than its threshold
// of blocks is free, unless chunks are now made smaller than it.
void TFixedSizePool::FreeIntoEmptyOrParked(TChunk& owner, TOSBlockCache& cache) noexcept {
    if (owner.InUse() == 0)
        Destroy(owner, cache);
    else if (owner.Free() > owner.ReleaseThreshold() && !LargerThanChunksNowMade(owner))
        Unpark(owner);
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
    if (available_.Empty() || TChunk::Of(*available_.Prev()).InUse() < chunk.InUse())
        chunk.InsertBefore(available_);
    else
        chunk.InsertBefore(*available_.Prev());
}

void TFixedSizePool::Destroy(TChunk& chunk, TOSBlockCache& cache) noexcept {
    chunk.Unlink();
    --chunks_;
    totalCapacity_ -= chunk.Capacity();
    TChunk::Destroy(cache, chunk);
}
