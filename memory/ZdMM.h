#pragma once

#include <cstddef>
#include <mutex>

#include "MemManager.h"
#include "SpinLock.h"

// The memory manager of a process: it creates its TMemManager on the first request and, once
// the process has finalised it, dismantles it when no block it handed out is alive any more;
// from then on every request is an OS block of exactly the size asked for. Every call takes the
// lock. Constant-initialised, so it serves requests before any static constructor runs.
class alignas(64) TZdMM {
  public:
    constexpr TZdMM() = default;
    TZdMM(const TZdMM&) = delete;
    TZdMM& operator=(const TZdMM&) = delete;

    void* GetMem(size_t size) noexcept {
        std::lock_guard guard(lock_);
        if (manager_ != nullptr) [[likely]]
            return manager_->GetMem(size);
        return GetMemWithoutManager(size);
    }
    int FreeMem(void* address) noexcept {
        std::lock_guard guard(lock_);
        if (manager_ != nullptr && !finalising_) [[likely]]
            return manager_->FreeMem(address);
        return FreeMemAtTheEdges(address);
    }
    void* ReallocMem(void* address, size_t size) noexcept;
    // The process is ending: dismantle the manager now if nothing is alive, else when the last
    // block is freed.
    void Finalize() noexcept;

    bool Created() const;
    bool Destroyed() const;
    size_t OutstandingBytes() const;

  private:
    // Before the first request and after dismantling.
    void* GetMemWithoutManager(size_t size) noexcept;
    // Once finalising, or with no manager.
    int FreeMemAtTheEdges(void* address) noexcept;
    bool EnsureManager() noexcept;
    void DestroyWhenIdle() noexcept;

    // The lock and what every call reads share a cache line.
    mutable TSpinLock lock_;
    bool finalising_ = false;
    bool destroyed_ = false;
    TMemManager* manager_ = nullptr;
};

// The process's manager, which the replacement operator new and delete call.
extern constinit TZdMM gZdMM;
inline TZdMM& ZdMM() {
    return gZdMM;
}
