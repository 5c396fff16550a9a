// The manager's lock keeps threads apart whether its owner works alone, shares it now and then,
// or the bias has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "BiasedLock.h"

namespace {

// Each thread adds to a plain counter under the lock; a second counter, bumped and dropped
// again inside, must read 1 whenever a thread is in.
struct TGuarded {
    TBiasedLock Lock;
    uint64_t Total = 0;
    int Inside = 0;
    std::atomic<int> Overlaps{0};

    void Add(int times) {
        for (int i = 0; i < times; ++i) {
            std::lock_guard guard(Lock);
            if (++Inside != 1)
                ++Overlaps;
            ++Total;
            --Inside;
        }
    }
};

TEST(BiasedLock, OwnerWithOccasionalVisitorsKeepsTheBias) {
    TGuarded guarded;
    guarded.Add(1);  // the owner
    const int visits = static_cast<int>(TBiasedLock::kOtherEntriesBeforeSharing) / 4;
    std::vector<std::thread> visitors;
    for (int t = 0; t < 2; ++t)
        visitors.emplace_back([&] { guarded.Add(visits); });
    guarded.Add(200000);
    for (std::thread& visitor : visitors)
        visitor.join();
    EXPECT_EQ(guarded.Total, 1U + 200000U + 2U * static_cast<unsigned>(visits));
    EXPECT_EQ(guarded.Overlaps.load(), 0);
    EXPECT_FALSE(guarded.Lock.Shared());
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
