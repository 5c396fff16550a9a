#include "MemManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

TMemManager::TMemManager() {
    try {
        for (size_t i = 0; i < pools_.size(); ++i)
            pools_[i] = new TFixedSizePool(static_cast<uint32_t>((i + 1) * kGranularity), chunks_);
    } catch (...) {
        for (TFixedSizePool* pool : pools_)
            delete pool;
        throw;
    }
}

TMemManager::~TMemManager() {
    for (TFixedSizePool* pool : pools_)
        delete pool;
}

size_t TMemManager::GrossSize(size_t size) noexcept {
    constexpr size_t kRound = kPooledHeaderSize + kGranularity - 1;
    if (size > std::numeric_limits<size_t>::max() - kRound)
        return 0;
    return (size + kRound) & ~(kGranularity - 1);
}

size_t TMemManager::UsableSize(const void* address) noexcept {
    const uint32_t gross = GrossWord(address);
    return gross <= kMaxPooledGross ? gross - kPooledHeaderSize : OSBlockSize(address);
}

uint8_t* TMemManager::GetPooled(size_t gross) noexcept {
    try {
        return pools_[gross / kGranularity - 1]->Get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The OS block's header holds the gross size, in the word before the address too.
void* TMemManager::GetLarge(size_t gross) noexcept {
    void* address = gross == 0 ? nullptr : OSAlloc(gross);
    if (address != nullptr)
        outstanding_ += gross;
    return address;
}

int TMemManager::FreeLarge(void* address) noexcept {
    outstanding_ -= OSBlockSize(address);
    return OSFree(address) ? 0 : 1;
}

void* TMemManager::ReallocMem(void* address, size_t size) noexcept {
    if (address == nullptr)
        return GetMem(size);
    void* moved = GetMem(size);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, address, std::min(UsableSize(address), size));
    FreeMem(address);
    return moved;
}

const TChunk& TMemManager::OwnerOf(const void* address) const {
    uint32_t owner;
    std::memcpy(&owner, static_cast<const uint8_t*>(address) - kPooledHeaderSize, sizeof owner);
    return *chunks_.At(owner);
}
