/*
 * Implements the global-memory calls over shared TGlobalBlock handles: an allocation failure
 * yields null, locks only count up and down, and freeing drops only this holder's reference.
 */
#include "GlobalMemory.h"

#include <new>

HGLOBAL GlobalAlloc(unsigned /*flags*/, size_t size) {
    try {
        return std::make_shared<TGlobalBlock>(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* GlobalLock(const HGLOBAL& block) {
    if (!block)
        return nullptr;
    ++block->lockCount_;
    return block->bytes_.data();
}

bool GlobalUnlock(const HGLOBAL& block) {
    if (!block || block->lockCount_ == 0)
        return false;
    --block->lockCount_;
    // Unlocking the last lock returns false.
    return block->lockCount_ > 0;
}

size_t GlobalSize(const HGLOBAL& block) {
    return block ? block->bytes_.size() : 0;
}

void GlobalFree(HGLOBAL& block) {
    block.reset();
}
