#include "BiasedLock.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool RegisterBarrier() noexcept {
    return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

// A full memory barrier on every running thread of the process.
void BarrierOnAllThreads() noexcept {
    syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

}  // namespace

// With no owner yet, or with the bias over, nobody can be inside without the spin lock; the owner
// itself comes this way only when it found the announcement up, and then it is not inside.
void TBiasedLock::LockAsOther() noexcept {
    others_.lock();
    othersInside_.store(true, std::memory_order_relaxed);
    const void* owner = owner_.load(std::memory_order_relaxed);
    if (owner == nullptr) {
        owner_.store(RegisterBarrier() ? ThisThread() : &kShared, std::memory_order_relaxed);
    } else if (owner != &kShared && owner != ThisThread()) {
        BarrierOnAllThreads();
        for (int spins = 0; ownerInside_.load(std::memory_order_acquire); ++spins)
            TSpinLock::Wait(spins);
        if (++otherEntries_ >= kOtherEntriesBeforeSharing)
            owner_.store(&kShared, std::memory_order_relaxed);
    }
    // Only now: the owner, still inside, reads this when it leaves.
    enteredAsOther_ = true;
}

void TBiasedLock::UnlockAsOther() noexcept {
    enteredAsOther_ = false;
    if (owner_.load(std::memory_order_relaxed) != &kShared)
        othersInside_.store(false, std::memory_order_release);
    others_.unlock();
}
