#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Chunk.h"
#include "ChunkTable.h"
#include "OSMemory.h"

// Blocks of one size, from chunks kept in two lists. The available list serves requests from its
// last chunk and keeps busier chunks towards that end, so that the emptier ones drain and go back
// to the operating system. A chunk that fills up, or that is larger than chunks are now made, is
// parked: it takes no requests until enough of its blocks come back.
class TFixedSizePool : public TClassUseOSMemory {
  public:
    // Block sizes up to this many bytes come in chunks of kSmallChunkBlocks blocks.
    static constexpr uint32_t kSmallBlockSize = 64;
    static constexpr uint32_t kSmallChunkBlocks = 200;
    static constexpr uint32_t kMinChunkBlocks = 3;
    static constexpr uint32_t kMaxChunkBlocks = 20;
    static constexpr uint32_t kMaxChunkBytes = 65536;

    TFixedSizePool(uint32_t blockSize, TChunkTable& chunks);
    ~TFixedSizePool();
    TFixedSizePool(const TFixedSizePool&) = delete;
    TFixedSizePool& operator=(const TFixedSizePool&) = delete;

    // A block whose first word names its chunk; std::bad_alloc when a new chunk cannot be had.
    uint8_t* Get() {
        uint8_t* block;
        if (available_.Next() == &available_) {
            block = GetFromNewChunk();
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
    void Free(uint8_t* block, TChunk& owner) noexcept {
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

    uint32_t BlockSize() const { return blockSize_; }
    uint32_t Chunks() const { return chunks_; }
    const TChunk& Available() const { return available_; }
    const TChunk& ParkedList() const { return parked_; }
    size_t InUse() const { return inUse_; }
    size_t TotalCapacity() const { return totalCapacity_; }
    uint32_t ChunkSizeCap() const { return chunkSizeCap_; }
    uint32_t NextChunkSize() const { return nextChunkSize_; }
    size_t FreeBlocks() const { return freeBlocks_; }

  private:
    uint8_t* GetFromNewChunk();
    TChunk& NewChunk();
    void Park(TChunk& chunk) noexcept;
    void Unpark(TChunk& chunk) noexcept;
    void Destroy(TChunk& chunk) noexcept;
    void DestroyList(TChunk& sentinel) noexcept;
    // Small blocks come 200 to a chunk; larger ones in chunks of a quarter of the blocks in use,
    // 3 at least and at most the cap (20 blocks, and no more than 64 KiB of them).
    void UpdateNextChunkSize() noexcept {
        if (blockSize_ <= kSmallBlockSize) {
            nextChunkSize_ = kSmallChunkBlocks;
            return;
        }
        const size_t quarter = std::max<size_t>(inUse_ / 4, kMinChunkBlocks);
        nextChunkSize_ = static_cast<uint32_t>(std::min<size_t>(quarter, chunkSizeCap_));
    }

    uint32_t blockSize_;
    uint32_t chunks_ = 0;
    TChunk available_;
    TChunk parked_;
    size_t inUse_ = 0;
    size_t totalCapacity_ = 0;
    uint32_t chunkSizeCap_;
    uint32_t nextChunkSize_ = 0;
    size_t freeBlocks_ = 0;
    TChunkTable& table_;
};
