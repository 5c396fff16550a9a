// The pooled allocator's rules on an instance of its own: size classes, the large-block path,
// chunk sizes, parking and release, and reallocation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "MemManager.h"

namespace {

uint32_t WordBefore(const void* address) {
    uint32_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(address) - 4, sizeof word);
    return word;
}

bool IsAligned(const void* address, uintptr_t alignment) {
    return reinterpret_cast<uintptr_t>(address) % alignment == 0;
}

struct TSizeCase {
    const char* Name;
    size_t Request;
    size_t Gross;
    int Pool;  // 0: a large block from the operating system
};

void PrintTo(const TSizeCase& c, std::ostream* os) {
    *os << c.Name;
}

class SizeClass : public testing::TestWithParam<TSizeCase> {};

TEST_P(SizeClass, ServedWhereItsGrossSizeBelongs) {
    const TSizeCase& c = GetParam();
    TMemManager manager;
    EXPECT_EQ(TMemManager::GrossSize(c.Request), c.Gross);
    void* address = manager.GetMem(c.Request);
    ASSERT_NE(address, nullptr);
    EXPECT_TRUE(IsAligned(address, 16));
    EXPECT_EQ(WordBefore(address), c.Gross);
    EXPECT_EQ(manager.OutstandingBytes(), c.Gross);
    EXPECT_EQ(TMemManager::UsableSize(address), c.Pool != 0 ? c.Gross - 8 : c.Gross);
    std::memset(address, 0xA5, TMemManager::UsableSize(address));
    if (c.Pool != 0) {
        EXPECT_EQ(manager.Pool(c.Pool).InUse(), 1U);
        EXPECT_EQ(manager.OwnerOf(address).BlockSize(), c.Gross);
        EXPECT_TRUE(manager.OwnerOf(address).Holds(address));
    }
    EXPECT_EQ(manager.FreeMem(address), 0);
    EXPECT_EQ(manager.OutstandingBytes(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SizeClass,
    testing::Values(TSizeCase{"Zero", 0, 16, 1}, TSizeCase{"EightBytes", 8, 16, 1},
                    TSizeCase{"NineBytes", 9, 32, 2}, TSizeCase{"Kilobyte", 1000, 1008, 63},
                    TSizeCase{"LargestPooled", 16376, 16384, 1024},
                    TSizeCase{"SmallestLarge", 16377, 16400, 0},
                    TSizeCase{"PageBlock", 65528, 65536, 0},
                    TSizeCase{"Megabyte", 1 << 20, (1 << 20) + 16, 0}),
    [](const testing::TestParamInfo<TSizeCase>& info) { return std::string(info.param.Name); });

// Large blocks of 64 KiB and more are pages of their own: their header starts a page.
TEST(MemManager, LargeBlocksOf64KiBArePages) {
    TMemManager manager;
    void* address = manager.GetMem(65528);
    ASSERT_NE(address, nullptr);
    EXPECT_TRUE(IsAligned(static_cast<uint8_t*>(address) - kOSHeaderSize, 4096));
    manager.FreeMem(address);
}

TEST(MemManager, SizesThatOverflowGetNothing) {
    TMemManager manager;
    const size_t huge = std::numeric_limits<size_t>::max();
    EXPECT_EQ(TMemManager::GrossSize(huge - 22), 0U);
    EXPECT_EQ(manager.GetMem(huge), nullptr);
    EXPECT_EQ(manager.GetMem(huge - 40), nullptr);
    EXPECT_EQ(manager.OutstandingBytes(), 0U);
}

TEST(MemManager, FirstChunkSizes) {
    TMemManager manager;
    void* small = manager.GetMem(8);
    void* kilobyte = manager.GetMem(1016);
    EXPECT_EQ(manager.OwnerOf(small).Capacity(), 200U);
    EXPECT_EQ(manager.OwnerOf(kilobyte).Capacity(), 3U);
    EXPECT_EQ(manager.Pool(1).TotalCapacity(), 200U);
    EXPECT_EQ(manager.Pool(1).FreeBlocks(), 199U);
    manager.FreeMem(small);
    manager.FreeMem(kilobyte);
}

// Chunks grow with a quarter of the blocks in use, up to 20 blocks (64 KiB for big blocks).
TEST(MemManager, ChunksGrowToTheirCap) {
    for (const size_t request : {1000, 8000, 16000}) {
        SCOPED_TRACE(request);
        TMemManager manager;
        std::vector<void*> blocks;
        uint32_t largest = 0;
        for (int i = 0; i < 400; ++i) {
            blocks.push_back(manager.GetMem(request));
            largest = std::max(largest, manager.OwnerOf(blocks.back()).Capacity());
        }
        const TFixedSizePool& pool =
            manager.Pool(static_cast<int>(TMemManager::GrossSize(request) / 16));
        EXPECT_EQ(largest, pool.ChunkSizeCap());
        EXPECT_EQ(largest, std::min<uint32_t>(20, 65536 / pool.BlockSize()));
        for (void* block : blocks)
            manager.FreeMem(block);
        EXPECT_EQ(pool.Chunks(), 0U);
    }
}

TEST(MemManager, ChunkWithoutBlocksInUseIsReleasedAtOnce) {
    TMemManager manager;
    void* first = manager.GetMem(100);
    void* second = manager.GetMem(100);
    const TFixedSizePool& pool = manager.Pool(7);
    ASSERT_EQ(pool.Chunks(), 1U);
    manager.FreeMem(first);
    EXPECT_EQ(pool.Chunks(), 1U);
    manager.FreeMem(second);
    EXPECT_EQ(pool.Chunks(), 0U);
    EXPECT_EQ(pool.TotalCapacity(), 0U);
    EXPECT_EQ(pool.FreeBlocks(), 0U);
}

// The chunk is still given back at once, but its memory waits in the manager's cache for the
// next chunk of its capacity class, in whichever pool.
TEST(MemManager, ReleasedChunkMemoryServesTheNextChunk) {
    TMemManager manager;
    void* first = manager.GetMem(1000);
    const TChunk* firstChunk = &manager.OwnerOf(first);
    manager.FreeMem(first);
    EXPECT_EQ(manager.Pool(63).Chunks(), 0U);
    EXPECT_EQ(manager.Cache().Blocks(), 1U);

    void* second = manager.GetMem(1000);
    EXPECT_EQ(&manager.OwnerOf(second), firstChunk);
    EXPECT_EQ(manager.Pool(63).Chunks(), 1U);
    EXPECT_EQ(manager.Cache().Blocks(), 0U);
    manager.FreeMem(second);

    // Large blocks go the same way.
    void* large = manager.GetMem(20000);
    manager.FreeMem(large);
    EXPECT_EQ(manager.GetMem(20100), large);
    EXPECT_EQ(TMemManager::UsableSize(large), TMemManager::GrossSize(20100));
    manager.FreeMem(large);
}

// A full chunk is parked; it takes requests again once more than a tenth of it (at least one
// block) is free, in front of the serving chunk when that one is at least as busy.
TEST(MemManager, FullChunkParkedUntilItsThreshold) {
    TMemManager manager;
    const TFixedSizePool& pool = manager.Pool(64);
    void* a[3];
    for (void*& block : a)
        block = manager.GetMem(1016);
    const TChunk& first = manager.OwnerOf(a[0]);
    EXPECT_TRUE(first.Parked());
    EXPECT_EQ(pool.ParkedList().Next(), &first);
    EXPECT_EQ(pool.Available().Next(), &pool.Available());

    void* b = manager.GetMem(1016);
    const TChunk& second = manager.OwnerOf(b);
    EXPECT_NE(&second, &first);
    EXPECT_EQ(first.ReleaseThreshold(), 1U);

    manager.FreeMem(a[0]);
    EXPECT_TRUE(first.Parked());
    manager.FreeMem(a[1]);
    EXPECT_FALSE(first.Parked());
    EXPECT_EQ(pool.Available().Next(), &first);
    EXPECT_EQ(pool.Available().Prev(), &second);
    void* c = manager.GetMem(1016);
    EXPECT_EQ(&manager.OwnerOf(c), &second);
    EXPECT_EQ(pool.Chunks(), 2U);
    for (void* block : {a[2], b, c})
        manager.FreeMem(block);
}

// A chunk larger than chunks are now made leaves service when it next hands out a block.
TEST(MemManager, OversizedChunkParkedWhenItServes) {
    TMemManager manager;
    const TFixedSizePool& pool = manager.Pool(64);
    std::vector<void*> blocks;
    // Up to the first block of a chunk of the largest size.
    do {
        blocks.push_back(manager.GetMem(1016));
    } while (manager.OwnerOf(blocks.back()).Capacity() < 20);
    const TChunk& big = manager.OwnerOf(blocks.back());
    void* kept = blocks.back();
    blocks.pop_back();
    for (void* block : blocks)
        manager.FreeMem(block);
    ASSERT_EQ(pool.Chunks(), 1U);
    ASSERT_EQ(pool.NextChunkSize(), 3U);
    EXPECT_FALSE(big.Parked());
    void* served = manager.GetMem(1016);
    EXPECT_EQ(&manager.OwnerOf(served), &big);
    EXPECT_TRUE(big.Parked());
    void* fresh = manager.GetMem(1016);
    EXPECT_EQ(manager.OwnerOf(fresh).Capacity(), 3U);
    for (void* block : {kept, served, fresh})
        manager.FreeMem(block);
}

struct TReallocCase {
    const char* Name;
    size_t NewSize;
    size_t Copied;
};

void PrintTo(const TReallocCase& c, std::ostream* os) {
    *os << c.Name;
}

class Realloc : public testing::TestWithParam<TReallocCase> {};

// The target block is one freed just before, filled with 0xEE: the pool hands it out again
// (a second block keeps its chunk alive), and the bytes not copied still show the 0xEE.
TEST_P(Realloc, CopiesTheSmallerOfOldUsableAndNewSize) {
    const TReallocCase& c = GetParam();
    TMemManager manager;
    void* keeper = manager.GetMem(c.NewSize);
    void* previous = manager.GetMem(c.NewSize);
    const size_t usable = TMemManager::UsableSize(previous);
    std::memset(previous, 0xEE, usable);
    manager.FreeMem(previous);

    auto* old = static_cast<uint8_t*>(manager.GetMem(100));
    for (size_t i = 0; i < 104; ++i)
        old[i] = static_cast<uint8_t>(i);
    auto* moved = static_cast<uint8_t*>(manager.ReallocMem(old, c.NewSize));
    ASSERT_EQ(moved, previous);
    for (size_t i = 0; i < usable; ++i)
        ASSERT_EQ(moved[i], i < c.Copied ? i : 0xEE) << i;
    EXPECT_EQ(manager.OutstandingBytes(), 2 * TMemManager::GrossSize(c.NewSize));
    manager.FreeMem(moved);
    manager.FreeMem(keeper);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Realloc,
                         testing::Values(TReallocCase{"Shrink", 50, 50},
                                         TReallocCase{"Grow", 1000, 104}),
                         [](const testing::TestParamInfo<TReallocCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(MemManager, FailedReallocKeepsTheOldBlock) {
    TMemManager manager;
    auto* old = static_cast<uint8_t*>(manager.GetMem(40));
    old[0] = 42;
    EXPECT_EQ(manager.ReallocMem(old, std::numeric_limits<size_t>::max()), nullptr);
    EXPECT_EQ(old[0], 42);
    EXPECT_EQ(manager.OutstandingBytes(), 48U);
    manager.FreeMem(old);
}

}  // namespace
