#include "SpinLock.h"

#include <thread>

namespace {

constexpr int kSpinsBeforeYield = 100;

void Pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void TSpinLock::LockContended() noexcept {
    do {
        for (int spins = 0; held_.load(std::memory_order_relaxed); ++spins) {
            if (spins < kSpinsBeforeYield)
                Pause();
            else
                std::this_thread::yield();
        }
    } while (held_.exchange(true, std::memory_order_acquire));
}
