#pragma once

#include <atomic>
#include <cstdint>

#include "SpinLock.h"

// The manager's critical section, biased towards the thread that takes it first, its owner: the
// owner enters with a plain store and a plain load and leaves with a store, never with an atomic
// read-modify-write, whose full barrier would stall every allocation until all the processor's
// pending writes are out. Any other thread takes a spin lock, announces itself, and has the
// kernel run a memory barrier on every thread of the process (membarrier); after that the owner
// either is seen inside, and the other thread waits for it to leave, or sees the announcement and
// waits itself. Once other threads have entered kOtherEntriesBeforeSharing times, the bias ends
// for good: the announcement stays up and every thread takes the spin lock. Where the kernel
// lacks the barrier there is never an owner.
class TBiasedLock {
  public:
    static constexpr uint32_t kOtherEntriesBeforeSharing = 64;

    constexpr TBiasedLock() = default;
    TBiasedLock(const TBiasedLock&) = delete;
    TBiasedLock& operator=(const TBiasedLock&) = delete;

    void lock() noexcept {
        if (owner_.load(std::memory_order_relaxed) != ThisThread() || !EnterAsOwner())
            LockAsOther();
    }
    void unlock() noexcept {
        if (enteredAsOther_) [[unlikely]]
            UnlockAsOther();
        else
            LeaveAsOwner();
    }
    // How a quick entry went.
    enum class TWay { Missed, AsOwner, Shared };
    // Goes in without waiting: as the owner, or once the bias has ended when the spin lock is
    // free. Missed, and not inside, when it would have to wait or announce itself.
    TWay TryLockQuickly() noexcept {
        const void* owner = owner_.load(std::memory_order_relaxed);
        if (owner == ThisThread())
            return EnterAsOwner() ? TWay::AsOwner : TWay::Missed;
        if (owner == &kShared && others_.try_lock())
            return TWay::Shared;
        return TWay::Missed;
    }
    // Leaves after TryLockQuickly went in.
    void Unlock(TWay way) noexcept {
        if (way == TWay::Shared)
            others_.unlock();
        else
            LeaveAsOwner();
    }

    // Whether the bias has ended (for tests).
    bool Shared() const { return owner_.load(std::memory_order_acquire) == &kShared; }

  private:
    // The owner's way in; false, and not inside, when another thread is inside or waiting.
    bool EnterAsOwner() noexcept {
        ownerInside_.store(true, std::memory_order_relaxed);
        // The kernel's barrier orders this store before the load for the other threads.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (!othersInside_.load(std::memory_order_acquire)) [[likely]]
            return true;
        ownerInside_.store(false, std::memory_order_release);
        return false;
    }
    void LeaveAsOwner() noexcept { ownerInside_.store(false, std::memory_order_release); }
    static const void* ThisThread() noexcept {
        static constinit thread_local char marker = 0;
        return &marker;
    }
    void LockAsOther() noexcept;
    void UnlockAsOther() noexcept;

    // Stands for no thread once the bias has ended.
    static constexpr char kShared = 0;

    // Changed only by a thread that came in through the spin lock.
    std::atomic<const void*> owner_{nullptr};
    std::atomic<bool> ownerInside_{false};
    // Up while a thread came in through the spin lock, and for good once the bias has ended.
    std::atomic<bool> othersInside_{false};
    // Read and written only by the thread inside.
    bool enteredAsOther_ = false;
    TSpinLock others_;
    uint32_t otherEntries_ = 0;
};
