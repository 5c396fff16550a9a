#pragma once

#include <atomic>

// A critical section for short work: a waiter spins briefly and then yields; taking a free lock
// is one atomic exchange and leaving it one store.
class TSpinLock {
  public:
    constexpr TSpinLock() = default;
    TSpinLock(const TSpinLock&) = delete;
    TSpinLock& operator=(const TSpinLock&) = delete;

    void lock() noexcept {
        if (!held_.exchange(true, std::memory_order_acquire)) [[likely]]
            return;
        LockContended();
    }
    bool try_lock() noexcept {
        return !held_.load(std::memory_order_relaxed) &&
               !held_.exchange(true, std::memory_order_acquire);
    }
    void unlock() noexcept { held_.store(false, std::memory_order_release); }

    // One step of a busy wait that has taken `spins` steps so far: a pause, later a yield.
    static void Wait(int spins) noexcept;

  private:
    // Watches the lock with plain reads, which keep its cache line shared, and tries again only
    // once it looks free.
    void LockContended() noexcept;

    std::atomic<bool> held_{false};
};
