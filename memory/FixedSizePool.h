#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Chunk.h"
#include "OSBlockCache.h"

// Blocks of one size, from chunks kept in two lists. The available list serves requests from its
// last chunk and keeps busier chunks towards that end, so that the emptier ones drain and go back
// to the operating system. A chunk that fills up, or that is larger than chunks are now made, is
// parked: it takes no requests until enough of its blocks come back. Chunk memory comes from the
// cache its manager passes in.
class TFixedSizePool {
  public:
    // Block sizes up to this many bytes come in chunks of kSmallChunkBlocks blocks.
    static constexpr uint32_t kSmallBlockSize = 64;
    static constexpr uint32_t kSmallChunkBlocks = 200;
    static constexpr uint32_t kMinChunkBlocks = 3;
    static constexpr uint32_t kMaxChunkBlocks = 20;
    static constexpr uint32_t kMaxChunkBytes = 65536;

    explicit TFixedSizePool(uint32_t blockSize) noexcept;
    TFixedSizePool(const TFixedSizePool&) = delete;
    TFixedSizePool& operator=(const TFixedSizePool&) = delete;

    // A block whose first word names its chunk; null when a new chunk cannot be had.
    uint8_t* Get(TOSBlockCache& cache) noexcept {
        if (uint8_t* block = TryGet())
            return block;
        return GetFromNewChunk(cache);
    }
    // A block from a chunk the pool has; null, with nothing changed, when it must make one.
    uint8_t* TryGet() noexcept {
        if (available_.Empty())
            return nullptr;
        TChunk& last = TChunk::Of(*available_.Prev());
        uint8_t* block = last.Get();
        if (last.Full() || LargerThanChunksNowMade(last)) [[unlikely]]
            Park(last);
        ++inUse_;
        return block;
    }
    // The chunk sizes compared against are those before the block came back.
    void Free(uint8_t* block, TChunk& owner, TOSBlockCache& cache) noexcept {
        if (!TryFree(block, owner))
            FreeLastOfChunk(block, owner, cache);
    }
    // Takes the block back unless it is the last one in use of its chunk; false, with nothing
    // changed, then.
    bool TryFree(uint8_t* block, TChunk& owner) noexcept {
        if (owner.InUse() == 1) [[unlikely]]
            return false;
        owner.Put(block);
        if (!owner.Parked())
            MoveLastIfBusier(owner);
        else if (owner.Free() > owner.ReleaseThreshold() && !LargerThanChunksNowMade(owner))
            Unpark(owner);
        --inUse_;
        return true;
    }
    // Gives every chunk back, blocks in use or not.
    void DestroyChunks(TOSBlockCache& cache) noexcept;

    uint32_t BlockSize() const { return blockSize_; }
    uint32_t Chunks() const { return chunks_; }
    const TChunkLinks& Available() const { return available_; }
    const TChunkLinks& ParkedList() const { return parked_; }
    size_t InUse() const { return inUse_; }
    size_t TotalCapacity() const { return totalCapacity_; }
    uint32_t ChunkSizeCap() const { return chunkSizeCap_; }
    size_t FreeBlocks() const { return totalCapacity_ - inUse_; }
    // Small blocks come 200 to a chunk; larger ones in chunks of a quarter of the blocks in use,
    // 3 at least and at most the cap (20 blocks, and no more than 64 KiB of them).
    uint32_t NextChunkSize() const {
        if (blockSize_ <= kSmallBlockSize)
            return kSmallChunkBlocks;
        const size_t quarter = std::max<size_t>(inUse_ / 4, kMinChunkBlocks);
        return static_cast<uint32_t>(std::min<size_t>(quarter, chunkSizeCap_));
    }

  private:
    // Capacity > NextChunkSize(), shortened: no chunk was made above the cap.
    bool LargerThanChunksNowMade(const TChunk& chunk) const {
        return blockSize_ > kSmallBlockSize && chunk.Capacity() > kMinChunkBlocks &&
               inUse_ < size_t{4} * chunk.Capacity();
    }
    uint8_t* GetFromNewChunk(TOSBlockCache& cache) noexcept;
    // The chunk is given back at once.
    void FreeLastOfChunk(uint8_t* block, TChunk& owner, TOSBlockCache& cache) noexcept;
    // An available chunk that has more blocks in use than the last one becomes the last.
    void MoveLastIfBusier(TChunk& chunk) noexcept {
        if (TChunk::Of(*available_.Prev()).InUse() < chunk.InUse()) {
            chunk.Unlink();
            chunk.InsertBefore(available_);
        }
    }
    void Park(TChunk& chunk) noexcept {
        chunk.Unlink();
        chunk.SetParked(true);
        chunk.InsertBefore(parked_);
    }
    // Back among the available chunks: last when it is busier than the current last one (or the
    // list is empty), else just before the last, which keeps serving.
    void Unpark(TChunk& chunk) noexcept {
        chunk.Unlink();
        chunk.SetParked(false);
        if (available_.Empty() || TChunk::Of(*available_.Prev()).InUse() < chunk.InUse())
            chunk.InsertBefore(available_);
        else
            chunk.InsertBefore(*available_.Prev());
    }
    void Destroy(TChunk& chunk, TOSBlockCache& cache) noexcept;

    // What every request and release touches comes first.
    size_t inUse_ = 0;
    TChunkLinks available_;
    uint32_t blockSize_;
    uint32_t chunkSizeCap_;
    TChunkLinks parked_;
    size_t totalCapacity_ = 0;
    uint32_t chunks_ = 0;
};
