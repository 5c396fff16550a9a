/*
 * Allocates a DIB's zero-filled pixel bytes, either as a view of a new file mapping or as a heap
 * block. The returned TPixelMemory keeps whichever owner releases them, along with the pointer to
 * the bytes and their size.
 */
#include "ZdDIBMemory.h"

#include <cstdlib>

#include "Exceptions.h"

namespace ZdDIB {

namespace {

constexpr char kNoMapping[] = "GetMemory: Cannot Make File Mapping Object";
constexpr char kNoView[] = "GetMemory: Cannot Make View of File Map";

}  // namespace

// Heap blocks come from calloc, so they are released with std::free.
void TPixelMemory::Free::operator()(uint8_t* block) const {
    std::free(block);
}

TPixelMemory GetMemory(int64_t size, bool useFMO) {
    TPixelMemory memory;
    if (useFMO) {
        if (size <= 0)
            throw EOutOfResources(kNoMapping);
        try {
            memory.mapping_ = std::make_shared<TFileMapping>(static_cast<size_t>(size));
        } catch (const EOutOfResources&) {
            throw EOutOfResources(kNoMapping);
        }
        try {
            memory.view_ = std::make_unique<TMappedView>(*memory.mapping_);
        } catch (const EOutOfResources&) {
            throw EOutOfResources(kNoView);
        }
        memory.bits_ = memory.view_->Data();
    } else {
        if (size < 0)
            throw EOutOfMemory();
        // calloc hands out fresh pages of a big block already zeroed.
        memory.heap_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1)));
        // A zero-byte request may come back null from calloc; that is accepted, leaving Bits()
        // null and Size() 0.
        if (!memory.heap_ && size > 0)
            throw EOutOfMemory();
        memory.bits_ = memory.heap_.get();
    }
    memory.size_ = static_cast<size_t>(size);
    return memory;
}

}  // namespace ZdDIB
