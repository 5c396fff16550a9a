#pragma once

#include <cstddef>

#include "MemManager.h"
#include "SpinLock.h"

// The memory manager of a process: it creates its TMemManager on the first request and, once
// the process has finalised it, dismantles it when no block it handed out is alive any more;
// from then on every request is an OS block of exactly the size asked for. Every call takes the
// lock. Constant-initialised, so it serves requests before any static constructor runs.
class TZdMM {
  public:
    constexpr TZdMM() = default;
    TZdMM(const TZdMM&) = delete;
    TZdMM& operator=(const TZdMM&) = delete;

    void* GetMem(size_t size) noexcept;
    int FreeMem(void* address) noexcept;
    void* ReallocMem(void* address, size_t size) noexcept;
    // The process is ending: dismantle the manager now if nothing is alive, else when the last
    // block is freed.
    void Finalize() noexcept;

    bool Created() const;
    bool Destroyed() const;
    size_t OutstandingBytes() const;

  private:
    bool EnsureManager() noexcept;
    void DestroyWhenIdle() noexcept;

    mutable TSpinLock lock_;
    TMemManager* manager_ = nullptr;
    bool finalising_ = false;
    bool destroyed_ = false;
};

// The process's manager, which the replacement operator new and delete call.
TZdMM& ZdMM();
