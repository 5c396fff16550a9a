/*
 * Sets up one fixed-size pool for each multiple of kGranularity, from pool 1 up to kPoolCount,
 * sends large requests straight to the OS block cache, and counts the gross bytes of large blocks
 * still out. The gross size sits in the word just before the caller's address, so UsableSize tells
 * pooled from large blocks by that size alone. ReallocMem always moves a block it is given to a
 * new one.
 */
#include "MemManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

TMemManager::TMemManager() noexcept {
    for (int i = 1; i <= kPoolCount; ++i)
        new (&pools_.At[i]) TFixedSizePool(static_cast<uint32_t>(i * kGranularity));
}

TMemManager::~TMemManager() {
    for (int i = 1; i <= kPoolCount; ++i)
        pools_.At[i].DestroyChunks(cache_);
}

size_t TMemManager::GrossSize(size_t size) noexcept {
    constexpr size_t kRound = kPooledHeaderSize + kGranularity - 1;
    // Zero marks a size whose rounding would overflow; GetLarge then returns null.
    if (size > std::numeric_limits<size_t>::max() - kRound)
        return 0;
    // Adds the header and rounds up to the granularity: with a granularity of 16, a 20-byte
    // request gives 20 + 23 = 43, masked down to 32.
    return (size + kRound) & ~(kGranularity - 1);
}

size_t TMemManager::UsableSize(const void* address) noexcept {
    const uint32_t gross = GrossWord(address);
    // Gross sizes up to kMaxPooledGross are pooled blocks, whose header takes kPooledHeaderSize of
    // them; a larger size means an OS block, whose size its own header gives.
    return gross <= kMaxPooledGross ? gross - kPooledHeaderSize : OSBlockSize(address);
}

// The OS block's header holds the gross size, in the word before the address too.
void* TMemManager::GetLarge(size_t size) noexcept {
    const size_t gross = GrossSize(size);
    void* address = gross == 0 ? nullptr : cache_.Alloc(gross);
    if (address != nullptr)
        outstanding_ += gross;
    return address;
}

int TMemManager::FreeLarge(void* address) noexcept {
    // Taken off before the block goes back to the cache, while its size can still be read from it.
    outstanding_ -= OSBlockSize(address);
    return cache_.Free(address) ? 0 : 1;
}

void* TMemManager::ReallocMem(void* address, size_t size) noexcept {
    if (address == nullptr)
        return GetMem(size);
    void* moved = GetMem(size);
    if (moved == nullptr)
        return nullptr;
    // Copies no more than the old block holds and no more than the new size asks for.
    std::memcpy(moved, address, std::min(UsableSize(address), size));
    FreeMem(address);
    return moved;
}

const TChunk& TMemManager::OwnerOf(const void* address) {
    // The pooled header starts kPooledHeaderSize bytes before the caller's address, and its owner
    // word leads to the chunk.
    return TChunk::OwnerOf(static_cast<uint8_t*>(const_cast<void*>(address)) - kPooledHeaderSize);
}
