#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ChunkTable.h"
#include "FixedSizePool.h"
#include "OSMemory.h"

// The pooled allocator: a request plus its 8-byte header, rounded up to 16 bytes (its gross
// size), is served by pool gross div 16 up to 16,384 bytes and straight by the operating system
// above. Every address it hands out is 16-byte aligned, and the 32-bit word before it is the
// block's gross size (cut to 32 bits for blocks of 4 GiB and more). Not locked: TZdMM guards the
// process's instance; tests use their own.
class TMemManager : public TClassUseOSMemory {
  public:
    static constexpr int kPoolCount = 1024;
    static constexpr size_t kGranularity = 16;
    static constexpr size_t kMaxPooledGross = kPoolCount * kGranularity;

    // Raises std::bad_alloc when its pools cannot be made.
    TMemManager();
    // Gives every chunk back to the operating system.
    ~TMemManager();
    TMemManager(const TMemManager&) = delete;
    TMemManager& operator=(const TMemManager&) = delete;

    // The gross size of a request; 0 when it does not fit a size_t.
    static size_t GrossSize(size_t size) noexcept;
    // The bytes a caller may use in a block this manager handed out.
    static size_t UsableSize(const void* address) noexcept;

    // Null when no memory can be had (the caller raises its out-of-memory error).
    void* GetMem(size_t size) noexcept {
        const size_t gross = GrossSize(size);
        if (gross == 0 || gross > kMaxPooledGross)
            return GetLarge(gross);
        uint8_t* block = GetPooled(gross);
        if (block == nullptr)
            return nullptr;
        const auto gross32 = static_cast<uint32_t>(gross);
        std::memcpy(block + 4, &gross32, sizeof gross32);
        outstanding_ += gross;
        return block + kPooledHeaderSize;
    }
    // 0 on success; non-zero when the operating system refused the memory back.
    int FreeMem(void* address) noexcept {
        const uint32_t gross = GrossWord(address);
        if (gross > kMaxPooledGross)
            return FreeLarge(address);
        outstanding_ -= gross;
        uint8_t* block = static_cast<uint8_t*>(address) - kPooledHeaderSize;
        uint32_t owner;
        std::memcpy(&owner, block, sizeof owner);
        pools_[gross / kGranularity - 1]->Free(block, *chunks_.At(owner));
        return 0;
    }
    // A block of the new size holding the old one's bytes (as many as fit); null when none can
    // be had, and then the old block stays valid.
    void* ReallocMem(void* address, size_t size) noexcept;

    // The gross sizes of the blocks alive.
    size_t OutstandingBytes() const { return outstanding_; }
    // Pool i (1 … 1,024) holds blocks of 16 × i bytes.
    const TFixedSizePool& Pool(int index) const { return *pools_[static_cast<size_t>(index - 1)]; }
    // The chunk a pooled block was handed out from.
    const TChunk& OwnerOf(const void* address) const;

  private:
    static uint32_t GrossWord(const void* address) {
        uint32_t gross;
        std::memcpy(&gross, static_cast<const uint8_t*>(address) - 4, sizeof gross);
        return gross;
    }
    uint8_t* GetPooled(size_t gross) noexcept;
    // 0 (an overflowing request) gets nothing.
    void* GetLarge(size_t gross) noexcept;
    int FreeLarge(void* address) noexcept;

    TChunkTable chunks_;
    std::array<TFixedSizePool*, kPoolCount> pools_{};
    size_t outstanding_ = 0;
};
