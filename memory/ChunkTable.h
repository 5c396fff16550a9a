#pragma once

#include <cstdint>

class TChunk;

// The owner numbers of chunks, which a pooled block's 32-bit owner word holds in place of a
// 64-bit pointer. Numbers of destroyed chunks are handed out again. The table lives in OS
// blocks.
class TChunkTable {
  public:
    TChunkTable() = default;
    ~TChunkTable();
    TChunkTable(const TChunkTable&) = delete;
    TChunkTable& operator=(const TChunkTable&) = delete;

    // The number the chunk is to carry; std::bad_alloc when the table cannot grow.
    uint32_t Reserve();
    void Set(uint32_t index, TChunk* chunk) noexcept {
        slots_[index] = reinterpret_cast<uintptr_t>(chunk);
    }
    void Release(uint32_t index) noexcept;
    TChunk* At(uint32_t index) const noexcept { return reinterpret_cast<TChunk*>(slots_[index]); }

  private:
    void Grow();

    // A slot holds a chunk's address, or for a free number (the next free number << 1) | 1.
    uintptr_t* slots_ = nullptr;
    uint32_t used_ = 0;
    uint32_t capacity_ = 0;
    uint32_t firstFree_ = kNone;
    static constexpr uint32_t kNone = UINT32_MAX;
};
