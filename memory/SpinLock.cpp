/*
 * A contended lock polls with relaxed reads, pausing for the first 100 polls and yielding after
 * that, and tries the acquiring exchange again only once the lock reads free.
 */
#include "SpinLock.h"

#include <thread>

void TSpinLock::Wait(int spins) noexcept {
    constexpr int kSpinsBeforeYield = 100;
    if (spins >= kSpinsBeforeYield) {
        std::this_thread::yield();
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void TSpinLock::LockContended() noexcept {
    do {
        for (int spins = 0; held_.load(std::memory_order_relaxed); ++spins)
            Wait(spins);
    } while (held_.exchange(true, std::memory_order_acquire));
}
