#include "Chunk.h"

#include <algorithm>
#include <new>

namespace {

// The chunk's OS block starts 16-aligned; the first block starts 8 bytes short of a 16-byte
// boundary, so that every caller's address, 8 bytes into its block, is 16-aligned again.
constexpr uint32_t kFirstBlock = (sizeof(TChunk) + kPooledHeaderSize + 15) / 16 * 16 - 8;
static_assert(kFirstBlock >= sizeof(TChunk) && (kFirstBlock + kPooledHeaderSize) % 16 == 0);

}  // namespace

TChunk::TChunk(uint32_t blockSize, uint32_t capacity) noexcept
    : blockSize_(static_cast<uint16_t>(blockSize)),
      capacity_(capacity),
      releaseThreshold_(std::max<uint32_t>(capacity / 10, 1)),
      bump_(kFirstBlock) {}

TChunk* TChunk::Create(TOSBlockCache& cache, uint32_t blockSize, uint32_t capacity) noexcept {
    void* memory = cache.Alloc(kFirstBlock + size_t{capacity} * blockSize);
    if (memory == nullptr)
        return nullptr;
    return new (memory) TChunk(blockSize, capacity);
}

void TChunk::Destroy(TOSBlockCache& cache, TChunk& chunk) noexcept {
    chunk.~TChunk();
    cache.Free(&chunk);
}

bool TChunk::Holds(const void* address) const {
    const auto* at = static_cast<const uint8_t*>(address);
    const auto* first = reinterpret_cast<const uint8_t*>(this) + kFirstBlock;
    return at >= first && at < first + size_t{capacity_} * blockSize_;
}
