#pragma once

#include <cstddef>
#include <mutex>

#include "BiasedLock.h"
#include "MemManager.h"

// The memory manager of a process: it creates its TMemManager on the first request and, once
// the process has finalised it, dismantles it when no block it handed out is alive any more;
// from then on every request is an OS block of exactly the size asked for. Every call takes the
// lock. Constant-initialised, so it serves requests before any static constructor runs.
class alignas(64) TZdMM {
  public:
    constexpr TZdMM() = default;
    TZdMM(const TZdMM&) = delete;
    TZdMM& operator=(const TZdMM&) = delete;

    // Common requests and releases are served inline when the lock can be had without waiting;
    // the rest goes the full way.
    void* GetMem(size_t size) noexcept {
        const TBiasedLock::TWay way = lock_.TryLockQuickly();
        if (way != TBiasedLock::TWay::Missed) [[likely]] {
            void* address = manager_ != nullptr ? manager_->TryGetMem(size) : nullptr;
            lock_.Unlock(way);
            if (address != nullptr) [[likely]]
                return address;
        }
        return GetMemLocking(size);
    }
    int FreeMem(void* address) noexcept {
        const TBiasedLock::TWay way = lock_.TryLockQuickly();
        if (way != TBiasedLock::TWay::Missed) [[likely]] {
            const bool freed = manager_ != nullptr && !finalising_ && manager_->TryFreeMem(address);
            lock_.Unlock(way);
            if (freed) [[likely]]
                return 0;
        }
        return FreeMemLocking(address);
    }
    void* ReallocMem(void* address, size_t size) noexcept;
    // The process is ending: dismantle the manager now if nothing is alive, else when the last
    // block is freed.
    void Finalize() noexcept;

    bool Created() const;
    bool Destroyed() const;
    size_t OutstandingBytes() const;

  private:
    void* GetMemLocking(size_t size) noexcept;
    int FreeMemLocking(void* address) noexcept;
    bool EnsureManager() noexcept;
    void DestroyWhenIdle() noexcept;

    // The lock and what every call reads share a cache line.
    mutable TBiasedLock lock_;
    bool finalising_ = false;
    bool destroyed_ = false;
    TMemManager* manager_ = nullptr;
};

// The process's manager, which the replacement operator new and delete call.
extern constinit TZdMM gZdMM;
inline TZdMM& ZdMM() {
    return gZdMM;
}
