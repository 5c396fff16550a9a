#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Movable global memory as the clipboard exchanges it. A handle is shared ownership of one
// block: "freeing" lets the handle go, and the block lives while anybody still holds it.
class TGlobalBlock {
  public:
    explicit TGlobalBlock(size_t size) : bytes_(size) {}
    std::vector<uint8_t> bytes_;
    int lockCount_ = 0;
};

using HGLOBAL = std::shared_ptr<TGlobalBlock>;

constexpr unsigned GMEM_MOVEABLE = 0x0002;
constexpr unsigned GMEM_DDESHARE = 0x2000;
constexpr unsigned GMEM_ZEROINIT = 0x0040;

// Null when the memory cannot be had.
HGLOBAL GlobalAlloc(unsigned flags, size_t size);
// Null for a null handle.
void* GlobalLock(const HGLOBAL& block);
bool GlobalUnlock(const HGLOBAL& block);
size_t GlobalSize(const HGLOBAL& block);
void GlobalFree(HGLOBAL& block);

// Holds a lock for one scope.
class TGlobalLock {
  public:
    explicit TGlobalLock(HGLOBAL block) : block_(std::move(block)), data_(GlobalLock(block_)) {}
    ~TGlobalLock() {
        if (data_ != nullptr)
            GlobalUnlock(block_);
    }
    TGlobalLock(const TGlobalLock&) = delete;
    TGlobalLock& operator=(const TGlobalLock&) = delete;
    uint8_t* Data() const { return static_cast<uint8_t*>(data_); }

  private:
    HGLOBAL block_;
    void* data_;
};
