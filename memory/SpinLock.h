#pragma once

#include <atomic>
#include <thread>

// The manager's critical section. Its work is a few list steps, so a waiter spins briefly and
// then yields; taking a free lock is one atomic exchange and leaving it one store.
class TSpinLock {
  public:
    constexpr TSpinLock() = default;
    TSpinLock(const TSpinLock&) = delete;
    TSpinLock& operator=(const TSpinLock&) = delete;

    void lock() noexcept {
        while (flag_.test_and_set(std::memory_order_acquire))
            WaitWhileHeld();
    }
    void unlock() noexcept { flag_.clear(std::memory_order_release); }

  private:
    void WaitWhileHeld() noexcept {
        for (int spins = 0; flag_.test(std::memory_order_relaxed); ++spins) {
            if (spins < kSpinsBeforeYield)
                Pause();
            else
                std::this_thread::yield();
        }
    }
    static void Pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    static constexpr int kSpinsBeforeYield = 100;
    std::atomic_flag flag_;
};
