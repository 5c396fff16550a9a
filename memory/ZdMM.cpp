/*
 * The slow paths of the process's manager, each run under lock_. The TMemManager is made on the
 * first full request; once Finalize has run, it is deleted as soon as its outstanding bytes reach
 * zero, and from then on OSAlloc and OSFree serve everything.
 */
#include "ZdMM.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

constinit TZdMM gZdMM;

void* TZdMM::GetMemLocking(size_t size) noexcept {
    std::lock_guard guard(lock_);
    if (destroyed_)
        return OSAlloc(size);
    if (!EnsureManager())
        return nullptr;
    return manager_->GetMem(size);
}

int TZdMM::FreeMemLocking(void* address) noexcept {
    std::lock_guard guard(lock_);
    // The manager was deleted only with nothing outstanding, so by now every live address is an OS
    // block.
    if (destroyed_)
        return OSFree(address) ? 0 : 1;
    if (manager_ == nullptr)
        return 1;
    const int result = manager_->FreeMem(address);
    // Each release checks again, since the inline FreeMem sends every release here while
    // finalising_ is set.
    if (finalising_)
        DestroyWhenIdle();
    return result;
}

void* TZdMM::ReallocMem(void* address, size_t size) noexcept {
    if (address == nullptr)
        return GetMem(size);
    std::lock_guard guard(lock_);
    if (destroyed_) {
        void* moved = OSAlloc(size);
        if (moved != nullptr) {
            std::memcpy(moved, address, std::min(OSBlockSize(address), size));
            OSFree(address);
        }
        return moved;
    }
    if (manager_ == nullptr)
        return nullptr;
    return manager_->ReallocMem(address, size);
}

void TZdMM::Finalize() noexcept {
    std::lock_guard guard(lock_);
    finalising_ = true;
    DestroyWhenIdle();
}

bool TZdMM::Created() const {
    std::lock_guard guard(lock_);
    return manager_ != nullptr;
}

bool TZdMM::Destroyed() const {
    std::lock_guard guard(lock_);
    return destroyed_;
}

size_t TZdMM::OutstandingBytes() const {
    std::lock_guard guard(lock_);
    return manager_ == nullptr ? 0 : manager_->OutstandingBytes();
}

bool TZdMM::EnsureManager() noexcept {
    if (manager_ != nullptr)
        return true;
    try {
        manager_ = new TMemManager;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void TZdMM::DestroyWhenIdle() noexcept {
    if (manager_ != nullptr && manager_->OutstandingBytes() != 0)
        return;
    // Deleting a null manager does nothing, so a Finalize before any request still marks the
    // manager destroyed.
    delete manager_;
    manager_ = nullptr;
    destroyed_ = true;
}
