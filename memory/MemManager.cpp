#include "MemManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

uint32_t GrossWord(const void* address) {
    uint32_t gross;
    std::memcpy(&gross, static_cast<const uint8_t*>(address) - 4, sizeof gross);
    return gross;
}

uint8_t* BlockOf(void* address) {
    return static_cast<uint8_t*>(address) - kPooledHeaderSize;
}

uint32_t OwnerWord(const void* address) {
    uint32_t owner;
    std::memcpy(&owner, static_cast<const uint8_t*>(address) - kPooledHeaderSize, sizeof owner);
    return owner;
}

}  // namespace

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

void* TMemManager::GetMem(size_t size) noexcept {
    const size_t gross = GrossSize(size);
    if (gross == 0)
        return nullptr;
    if (gross > kMaxPooledGross)
        return GetLarge(gross);
    uint8_t* block;
    try {
        block = pools_[gross / kGranularity - 1]->Get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const auto gross32 = static_cast<uint32_t>(gross);
    std::memcpy(block + 4, &gross32, sizeof gross32);
    outstanding_ += gross;
    return block + kPooledHeaderSize;
}

// The OS block's header holds the gross size, in the word before the address too.
void* TMemManager::GetLarge(size_t gross) noexcept {
    void* address = OSAlloc(gross);
    if (address != nullptr)
        outstanding_ += gross;
    return address;
}

int TMemManager::FreeMem(void* address) noexcept {
    const uint32_t gross = GrossWord(address);
    if (gross > kMaxPooledGross) {
        outstanding_ -= OSBlockSize(address);
        return OSFree(address) ? 0 : 1;
    }
    outstanding_ -= gross;
    TChunk& owner = *chunks_.At(OwnerWord(address));
    pools_[gross / kGranularity - 1]->Free(BlockOf(address), owner);
    return 0;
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
    return *chunks_.At(OwnerWord(address));
}
