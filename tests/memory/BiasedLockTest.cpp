// The manager's lock keeps threads apart whether its owner works alone, shares it now and then,
// or the bias has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "BiasedLock.h"

namespace {

// Each thread adds to a plain counter under the lock, every other time through the quick way in
// (falling back to the full one); a second counter, bumped and dropped again inside, must read 1
// whenever a thread is in.
struct TGuarded {
    TBiasedLock Lock;
    uint64_t Total = 0;
    int Inside = 0;
    std::atomic<int> Overlaps{0};

    void Add(int times) {
        for (int i = 0; i < times; ++i) {
            const TBiasedLock::TWay way =
                i % 2 == 0 ? Lock.TryLockQuickly() : TBiasedLock::TWay::Missed;
            if (way == TBiasedLock::TWay::Missed) {
                std::lock_guard guard(Lock);
                AddOne();
            } else {
                AddOne();
                Lock.Unlock(way);
            }
        }
    }
    void AddOne() {
        if (++Inside != 1)
            ++Overlaps;
        ++Total;
        --Inside;
    }
};

// Visitors come in now and then while the owner keeps working, fewer times in all than it takes
// to end the bias. A few rounds, each with a lock of its own, give the visitors more chances to
// meet the owner inside.
TEST(BiasedLock, OwnerWithOccasionalVisitorsKeepsTheBias) {
    constexpr int kVisitors = 2;
    constexpr int kVisits = (TBiasedLock::kOtherEntriesBeforeSharing - 1) / kVisitors;
    for (int round = 0; round < 5; ++round) {
        TGuarded guarded;
        guarded.Add(1);  // the owner
        std::atomic<int> done{0};
        std::vector<std::thread> visitors;
        for (int t = 0; t < kVisitors; ++t)
            visitors.emplace_back([&] {
                for (int i = 0; i < kVisits; ++i) {
                    guarded.Add(1);
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
                ++done;
            });
        uint64_t owned = 1;
        while (done.load() < kVisitors) {
            guarded.Add(1000);
            owned += 1000;
        }
        for (std::thread& visitor : visitors)
            visitor.join();
        EXPECT_EQ(guarded.Total, owned + kVisitors * kVisits);
        EXPECT_EQ(guarded.Overlaps.load(), 0);
        EXPECT_FALSE(guarded.Lock.Shared());
    }
}

TEST(BiasedLock, BusyThreadsEndTheBiasAndStayApart) {
    TGuarded guarded;
    guarded.Add(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] { guarded.Add(100000); });
    guarded.Add(100000);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(guarded.Total, 400001U);
    EXPECT_EQ(guarded.Overlaps.load(), 0);
    EXPECT_TRUE(guarded.Lock.Shared());
    guarded.Add(10);
    EXPECT_EQ(guarded.Total, 400011U);
}

}  // namespace
