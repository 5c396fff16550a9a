// The process-level manager: created on first use, dismantled at the end only once nothing is
// alive, correct under threads; and, where the build installs it, serving operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "ZdMM.h"

namespace {

TEST(ZdMM, CreatedOnFirstRequest) {
    TZdMM mm;
    EXPECT_FALSE(mm.Created());
    void* address = mm.GetMem(10);
    EXPECT_TRUE(mm.Created());
    EXPECT_EQ(mm.OutstandingBytes(), 32U);
    mm.FreeMem(address);
    mm.Finalize();
    EXPECT_TRUE(mm.Destroyed());
}

TEST(ZdMM, FinalizedWithNothingAliveIsDismantledAtOnce) {
    TZdMM mm;
    mm.FreeMem(mm.GetMem(100));
    mm.Finalize();
    EXPECT_TRUE(mm.Destroyed());
    EXPECT_FALSE(mm.Created());
}

// Blocks still alive at the end keep the manager until the last of them is freed; from then on
// every request is an OS block of exactly the size asked for.
TEST(ZdMM, DismantlingWaitsForTheLastBlock) {
    TZdMM mm;
    void* small = mm.GetMem(100);
    void* large = mm.GetMem(40000);
    mm.Finalize();
    EXPECT_FALSE(mm.Destroyed());
    EXPECT_EQ(mm.FreeMem(small), 0);
    EXPECT_FALSE(mm.Destroyed());
    EXPECT_EQ(mm.FreeMem(large), 0);
    EXPECT_TRUE(mm.Destroyed());

    auto* later = static_cast<uint8_t*>(mm.GetMem(10));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(OSBlockSize(later), 10U);
    std::memcpy(later, "0123456789", 10);
    auto* moved = static_cast<uint8_t*>(mm.ReallocMem(later, 4));
    EXPECT_EQ(std::memcmp(moved, "0123", 4), 0);
    EXPECT_EQ(mm.FreeMem(moved), 0);
}

// Threads allocate, hand blocks to each other through a shared list and free blocks other
// threads made, checking every block's bytes on the way.
TEST(ZdMM, ThreadsAllocatingAndFreeingAcrossEachOther) {
    TZdMM mm;
    struct TBlock {
        uint8_t* Address;
        size_t Size;
        uint8_t Seed;
    };
    std::mutex shared;
    std::vector<TBlock> handed;
    std::atomic<int> damaged{0};
    auto work = [&](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<TBlock> own;
        for (int step = 0; step < 40000; ++step) {
            const int action = std::uniform_int_distribution<int>(0, 9)(random);
            if (action < 5 || own.empty()) {
                const size_t size = std::uniform_int_distribution<size_t>(1, 3000)(random);
                auto* address = static_cast<uint8_t*>(mm.GetMem(size));
                const auto mark = static_cast<uint8_t>(random());
                std::memset(address, mark, size);
                own.push_back({address, size, mark});
            } else {
                TBlock block = own.back();
                own.pop_back();
                if (action == 9) {
                    std::lock_guard guard(shared);
                    handed.push_back(block);
                    const size_t pick = random() % handed.size();
                    block = handed[pick];
                    handed[pick] = handed.back();
                    handed.pop_back();
                }
                for (size_t i = 0; i < block.Size; ++i)
                    if (block.Address[i] != block.Seed) {
                        ++damaged;
                        break;
                    }
                mm.FreeMem(block.Address);
            }
        }
        for (const TBlock& block : own)
            mm.FreeMem(block.Address);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(work, 1000 + t);
    for (std::thread& thread : threads)
        thread.join();
    for (const TBlock& block : handed)
        mm.FreeMem(block.Address);
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(mm.OutstandingBytes(), 0U);
    mm.Finalize();
    EXPECT_TRUE(mm.Destroyed());
}

#ifdef ZD_MEMORY_MANAGER_INSTALLED
// This test program runs on the manager: its operator new hands out the manager's blocks, and
// over-aligned requests go to the C library.
TEST(ZdMMInstalled, OperatorNewIsServedByTheManager) {
    const size_t before = ZdMM().OutstandingBytes();
    auto text = std::make_unique<char[]>(100);
    EXPECT_EQ(ZdMM().OutstandingBytes(), before + 112);
    EXPECT_EQ(TMemManager::UsableSize(text.get()), 104U);
    text.reset();
    EXPECT_EQ(ZdMM().OutstandingBytes(), before);

    struct alignas(64) TWide {
        uint8_t Bytes[64];
    };
    auto wide = std::make_unique<TWide>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide.get()) % 64, 0U);
    EXPECT_EQ(ZdMM().OutstandingBytes(), before);

    int* nothrow = new (std::nothrow) int(5);
    EXPECT_EQ(ZdMM().OutstandingBytes(), before + 16);
    delete nothrow;
    volatile size_t huge = SIZE_MAX / 4;
    char* volatile kept = nullptr;
    EXPECT_THROW(kept = new char[huge], std::bad_alloc);
    EXPECT_EQ(kept, nullptr);
}
#endif

}  // namespace
