#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "OSBlockCache.h"

// Pooled blocks: a 32-bit owner and the 32-bit gross size, then the caller's bytes, 16-byte
// aligned. The owner is the block's distance from the start of its chunk, whose bookkeeping
// sits in the same OS block just before the blocks. While a block sits in its chunk's free list
// the word after the owner links to the next free block instead (its distance from the chunk; 0
// ends the list).
constexpr size_t kPooledHeaderSize = 8;

// The links of a circular doubly linked list of chunks. A list is headed by links alone; a lone
// member links to itself.
class TChunkLinks {
  public:
    TChunkLinks() noexcept : next_(this), prev_(this) {}
    TChunkLinks(const TChunkLinks&) = delete;
    TChunkLinks& operator=(const TChunkLinks&) = delete;

    TChunkLinks* Next() const { return next_; }
    TChunkLinks* Prev() const { return prev_; }
    bool Empty() const { return next_ == this; }
    // Takes the member out of its list, leaving it linked to itself.
    void Unlink() noexcept {
        prev_->next_ = next_;
        next_->prev_ = prev_;
        next_ = prev_ = this;
    }
    // Links the member in just before `at` (before the head: at the end of its list).
    void InsertBefore(TChunkLinks& at) noexcept {
        next_ = &at;
        prev_ = at.prev_;
        at.prev_->next_ = this;
        at.prev_ = this;
    }

  private:
    TChunkLinks* next_;
    TChunkLinks* prev_;
};

// A run of equal blocks in one OS block, its bookkeeping in front of the blocks, in a list of its
// pool.
class TChunk : public TChunkLinks {
  public:
    // `capacity` blocks of `blockSize` bytes (a multiple of 16) in one block of `cache`; null
    // when the memory cannot be had.
    static TChunk* Create(TOSBlockCache& cache, uint32_t blockSize, uint32_t capacity) noexcept;
    // Gives the chunk's memory back through `cache`.
    static void Destroy(TOSBlockCache& cache, TChunk& chunk) noexcept;

    // The chunk that handed out `block`.
    static TChunk& OwnerOf(uint8_t* block) noexcept {
        return *reinterpret_cast<TChunk*>(block - Word(block));
    }
    // A list member that is not the head.
    static TChunk& Of(TChunkLinks& links) noexcept { return static_cast<TChunk&>(links); }

    // A block for the caller, its first word naming this chunk; the chunk must have a free one.
    uint8_t* Get() noexcept {
        ++inUse_;
        uint32_t at = freeList_;
        if (at != 0) {
            freeList_ = Word(Base() + at + 4);
        } else {
            at = bump_;
            bump_ += blockSize_;
        }
        uint8_t* block = Base() + at;
        SetWord(block, at);
        return block;
    }
    void Put(uint8_t* block) noexcept {
        SetWord(block + 4, freeList_);
        freeList_ = Word(block);
        --inUse_;
    }

    uint32_t BlockSize() const { return blockSize_; }
    bool Parked() const { return parked_; }
    void SetParked(bool parked) { parked_ = parked; }
    uint32_t Capacity() const { return capacity_; }
    uint32_t InUse() const { return inUse_; }
    uint32_t ReleaseThreshold() const { return releaseThreshold_; }
    uint32_t Free() const { return capacity_ - inUse_; }
    bool Full() const { return inUse_ == capacity_; }
    // Whether `address` lies in one of the chunk's blocks.
    bool Holds(const void* address) const;

  private:
    TChunk(uint32_t blockSize, uint32_t capacity) noexcept;
    uint8_t* Base() noexcept { return reinterpret_cast<uint8_t*>(this); }
    static uint32_t Word(const uint8_t* at) {
        uint32_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    static void SetWord(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

    uint16_t blockSize_;
    bool parked_ = false;
    uint32_t capacity_;
    uint32_t inUse_ = 0;
    uint32_t releaseThreshold_;
    // Distances from the chunk's start: the next block never handed out, the first free one.
    uint32_t bump_;
    uint32_t freeList_ = 0;
};
