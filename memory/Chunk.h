#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "OSMemory.h"

// Pooled blocks: a 32-bit owner (the chunk's number in its manager's chunk table) and the
// 32-bit gross size, then the caller's bytes, 16-byte aligned. While a block sits in its chunk's
// free list the word after the owner links to the next free block instead (its offset in the
// chunk plus one; 0 ends the list).
constexpr size_t kPooledHeaderSize = 8;

// A run of equal blocks carved out of one OS block, in a circular doubly linked list of its
// pool. A list is headed by a sentinel chunk without memory; a lone chunk links to itself.
class TChunk : public TClassUseOSMemory {
  public:
    // A sentinel.
    TChunk() noexcept;
    // `capacity` blocks of `blockSize` bytes (a multiple of 16); `index` is the owner number
    // written into every block. Raises std::bad_alloc when the memory cannot be had.
    TChunk(uint32_t index, uint32_t blockSize, uint32_t capacity);
    ~TChunk();
    TChunk(const TChunk&) = delete;
    TChunk& operator=(const TChunk&) = delete;

    // A block for the caller; the chunk must have a free one.
    uint8_t* Get() noexcept {
        ++inUse_;
        --free_;
        uint8_t* block = freeList_;
        if (block != nullptr) {
            const uint32_t link = Word(block + 4);
            freeList_ = link == 0 ? nullptr : FirstBlock() + (link - 1);
        } else {
            block = bump_;
            bump_ += blockSize_;
        }
        SetWord(block, index_);
        return block;
    }
    void Put(uint8_t* block) noexcept {
        SetWord(block + 4,
                freeList_ == nullptr ? 0 : static_cast<uint32_t>(freeList_ - FirstBlock()) + 1);
        freeList_ = block;
        --inUse_;
        ++free_;
    }

    TChunk* Next() const { return next_; }
    TChunk* Prev() const { return prev_; }
    // Takes the chunk out of its list, leaving it linked to itself.
    void Unlink() noexcept {
        prev_->next_ = next_;
        next_->prev_ = prev_;
        next_ = prev_ = this;
    }
    // Links the chunk in just before `at` (before the sentinel: at the end of its list).
    void InsertBefore(TChunk& at) noexcept {
        next_ = &at;
        prev_ = at.prev_;
        at.prev_->next_ = this;
        at.prev_ = this;
    }

    uint32_t BlockSize() const { return blockSize_; }
    bool Parked() const { return parked_; }
    void SetParked(bool parked) { parked_ = parked; }
    uint32_t Capacity() const { return capacity_; }
    uint32_t InUse() const { return inUse_; }
    uint32_t ReleaseThreshold() const { return releaseThreshold_; }
    uint32_t Free() const { return free_; }
    uint32_t Index() const { return index_; }
    // The chunk's memory, for tests to find out whether a block is in it.
    bool Holds(const void* address) const;

  private:
    uint8_t* FirstBlock() const { return memory_ + kPooledHeaderSize; }
    static uint32_t Word(const uint8_t* at) {
        uint32_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    static void SetWord(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

    TChunk* next_;
    TChunk* prev_;
    uint16_t blockSize_ = 0;
    bool parked_ = false;
    uint32_t capacity_ = 0;
    uint32_t inUse_ = 0;
    uint32_t releaseThreshold_ = 1;
    uint32_t free_ = 0;
    uint32_t index_ = 0;
    uint8_t* bump_ = nullptr;
    uint8_t* freeList_ = nullptr;
    uint8_t* memory_ = nullptr;
};
