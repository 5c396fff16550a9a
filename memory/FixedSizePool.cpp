/*
 * Makes, fills and gives back the chunks of one pool, keeping its counts of chunks, capacity and
 * blocks in use in step with each chunk made or destroyed. A new chunk joins the end of the
 * available list, so TryGet serves the next request from it.
 */
#include "FixedSizePool.h"

#include <algorithm>

// The cap is 65536 bytes of blocks, and at most 20 blocks; 16384-byte blocks give 65536 / 16384 =
// 4.
TFixedSizePool::TFixedSizePool(uint32_t blockSize) noexcept
    : blockSize_(blockSize), chunkSizeCap_(std::min(kMaxChunkBytes / blockSize, kMaxChunkBlocks)) {}

void TFixedSizePool::DestroyChunks(TOSBlockCache& cache) noexcept {
    // Destroy unlinks each chunk, so taking the head's next chunk until the list is empty reaches
    // every chunk.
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

void TFixedSizePool::FreeLastOfChunk(uint8_t* block, TChunk& owner, TOSBlockCache& cache) noexcept {
    owner.Put(block);
    Destroy(owner, cache);
    --inUse_;
}

void TFixedSizePool::Destroy(TChunk& chunk, TOSBlockCache& cache) noexcept {
    chunk.Unlink();
    --chunks_;
    totalCapacity_ -= chunk.Capacity();
    TChunk::Destroy(cache, chunk);
}
