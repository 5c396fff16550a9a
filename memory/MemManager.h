#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Chunk.h"
#include "FixedSizePool.h"
#include "OSBlockCache.h"
#include "OSMemory.h"

// The pooled allocator: a request plus its 8-byte header, rounded up to 16 bytes (its gross
// size), is served by pool gross div 16 up to 16,384 bytes and straight by the operating system
// above. Every address it hands out is 16-byte aligned, and the 32-bit word before it is the
// block's gross size (cut to 32 bits for blocks of 4 GiB and more). Chunks and large blocks come
// from its OS block cache. Not locked: TZdMM guards the process's instance; tests use their own.
class TMemManager : public TClassUseOSMemory {
  public:
    static constexpr int kPoolCount = 1024;
    static constexpr size_t kGranularity = 16;
    static constexpr size_t kMaxPooledGross = kPoolCount * kGranularity;

    TMemManager() noexcept;
    // Gives every chunk and every block its cache keeps back to the operating system.
    ~TMemManager();
    TMemManager(const TMemManager&) = delete;
    TMemManager& operator=(const TMemManager&) = delete;

    // The gross size of a request; 0 when it does not fit a size_t.
    static size_t GrossSize(size_t size) noexcept;
    // The bytes a caller may use in a block this manager handed out.
    static size_t UsableSize(const void* address) noexcept;

    // Null when no memory can be had (the caller raises its out-of-memory error).
    void* GetMem(size_t size) noexcept {
        if (size > kMaxPooledRequest)
            return GetLarge(size);
        const size_t gross = PooledGross(size);
        uint8_t* block = PoolFor(gross).Get(cache_);
        return block == nullptr ? nullptr : HandOut(block, gross);
    }
    // The common request: a pooled block from a chunk that stays in service. Null, with nothing
    // changed, otherwise.
    void* TryGetMem(size_t size) noexcept {
        if (size > kMaxPooledRequest)
            return nullptr;
        const size_t gross = PooledGross(size);
        uint8_t* block = PoolFor(gross).TryGet();
        return block == nullptr ? nullptr : HandOut(block, gross);
    }
    // 0 on success; non-zero when the operating system refused the memory back.
    int FreeMem(void* address) noexcept {
        const uint32_t gross = GrossWord(address);
        if (gross > kMaxPooledGross)
            return FreeLarge(address);
        outstanding_ -= gross;
        uint8_t* block = static_cast<uint8_t*>(address) - kPooledHeaderSize;
        PoolFor(gross).Free(block, TChunk::OwnerOf(block), cache_);
        return 0;
    }
    // The common release: a pooled block whose chunk keeps blocks in use and stays in service.
    // False, with nothing changed, otherwise.
    bool TryFreeMem(void* address) noexcept {
        const uint32_t gross = GrossWord(address);
        if (gross > kMaxPooledGross)
            return false;
        uint8_t* block = static_cast<uint8_t*>(address) - kPooledHeaderSize;
        if (!PoolFor(gross).TryFree(block, TChunk::OwnerOf(block)))
            return false;
        outstanding_ -= gross;
        return true;
    }
    // A block of the new size holding the old one's bytes (as many as fit); null when none can
    // be had, and then the old block stays valid.
    void* ReallocMem(void* address, size_t size) noexcept;

    // The gross sizes of the blocks alive.
    size_t OutstandingBytes() const { return outstanding_; }
    // Pool i (1 … 1,024) holds blocks of 16 × i bytes.
    const TFixedSizePool& Pool(int index) const { return pools_.At[index]; }
    // The chunk a pooled block was handed out from.
    static const TChunk& OwnerOf(const void* address);
    // Where chunk memory and large blocks come from and go back to.
    const TOSBlockCache& Cache() const { return cache_; }

  private:
    static uint32_t GrossWord(const void* address) {
        uint32_t gross;
        std::memcpy(&gross, static_cast<const uint8_t*>(address) - 4, sizeof gross);
        return gross;
    }
    static constexpr size_t kMaxPooledRequest = kMaxPooledGross - kPooledHeaderSize;
    static size_t PooledGross(size_t size) {
        return (size + kPooledHeaderSize + kGranularity - 1) & ~(kGranularity - 1);
    }
    TFixedSizePool& PoolFor(size_t gross) noexcept { return pools_.At[gross / kGranularity]; }
    // Writes the gross size into the block's header and counts it.
    void* HandOut(uint8_t* block, size_t gross) noexcept {
        const auto gross32 = static_cast<uint32_t>(gross);
        std::memcpy(block + 4, &gross32, sizeof gross32);
        outstanding_ += gross;
        return block + kPooledHeaderSize;
    }
    // A request above the pools; nothing for one whose gross size overflows.
    void* GetLarge(size_t size) noexcept;
    int FreeLarge(void* address) noexcept;

    // Built by the manager in place, pool i at place i (place 0 is left unbuilt). A pool is one
    // cache line, so that finding one is a shift of the gross size.
    union TPools {
        TPools() {}
        TFixedSizePool At[kPoolCount + 1];
    } pools_;
    static_assert(sizeof(TFixedSizePool) == 64);
    size_t outstanding_ = 0;
    TOSBlockCache cache_;
};
