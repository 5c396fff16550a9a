#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FileMapping.h"

namespace ZdDIB {

// The most pixel bytes one DIB holds. Headers from files and the clipboard claim sizes freely;
// anything above this is refused before memory is asked for.
constexpr int64_t kMaxPixelBytes = int64_t{1} << 30;

// The pixel bytes of a DIB: a view of an anonymous file mapping (which a DIB section can map a
// second time) or a block of the heap. Released with its owner.
class TPixelMemory {
  public:
    TPixelMemory() = default;

    uint8_t* Bits() const { return bits_; }
    size_t Size() const { return size_; }
    // The mapping that holds the bytes; null for heap memory.
    const std::shared_ptr<TFileMapping>& FileMapping() const { return mapping_; }

  private:
    friend TPixelMemory GetMemory(int64_t size, bool useFMO);
    struct Free {
        void operator()(uint8_t* block) const;
    };
    std::shared_ptr<TFileMapping> mapping_;
    std::unique_ptr<TMappedView> view_;
    std::unique_ptr<uint8_t, Free> heap_;
    uint8_t* bits_ = nullptr;
    size_t size_ = 0;
};

// size zero-filled bytes, in a file mapping when useFMO is set. A mapping that cannot be made
// raises EOutOfResources "GetMemory: Cannot Make File Mapping Object" (also for a size of 0 or
// less), a view that cannot be made "GetMemory: Cannot Make View of File Map"; heap memory that
// cannot be had raises EOutOfMemory.
TPixelMemory GetMemory(int64_t size, bool useFMO);

}  // namespace ZdDIB
