// Capacity classes of OS blocks and the cache of released ones beneath the pooled allocator.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "OSBlockCache.h"
#include "OSMemory.h"

namespace {

struct TClassCase {
    const char* Name;
    size_t Size;
    size_t Bytes;
    size_t Class;
};

void PrintTo(const TClassCase& c, std::ostream* os) {
    *os << c.Name;
}

class CapacityClass : public testing::TestWithParam<TClassCase> {};

// The capacity holds the 16-byte header too.
TEST_P(CapacityClass, RoundsUpToItsClass) {
    const TClassCase& c = GetParam();
    const TOSCapacity capacity = OSCapacityOf(c.Size);
    EXPECT_EQ(capacity.Bytes, c.Bytes);
    EXPECT_EQ(capacity.Class, c.Class);
}

constexpr size_t kNone = kOSCapacityClasses;

INSTANTIATE_TEST_SUITE_P(
    Sizes, CapacityClass,
    testing::Values(TClassCase{"Empty", 0, 64, 0}, TClassCase{"FirstClassFull", 48, 64, 0},
                    TClassCase{"SecondClass", 49, 128, 1},
                    TClassCase{"LastSmallClass", 1008, 1024, 15},
                    TClassCase{"FirstDoublingStep", 1009, 1088, 16},
                    TClassCase{"TwoKiB", 2032, 2048, 31}, TClassCase{"AboveTwoKiB", 2033, 2176, 32},
                    TClassCase{"LargestClass", 256 * 1024 - 16, 256 * 1024, kNone - 1},
                    TClassCase{"PagesAbove", 256 * 1024 - 15, 256 * 1024 + 4096, kNone},
                    TClassCase{"Overflow", std::numeric_limits<size_t>::max() - 8, 0, kNone}),
    [](const testing::TestParamInfo<TClassCase>& info) { return std::string(info.param.Name); });

// Every size of a class fits its capacity, which wastes at most a sixteenth beyond 1 KiB, and
// classes grow with the size.
TEST(CapacityClass, FitsAndIsTight) {
    TOSCapacity previous = OSCapacityOf(0);
    for (size_t size = 1; size + kOSHeaderSize <= 256 * 1024; size += 7) {
        const TOSCapacity capacity = OSCapacityOf(size);
        ASSERT_GE(capacity.Bytes, size + kOSHeaderSize) << size;
        if (size > 1024) {
            ASSERT_LE(capacity.Bytes - (size + kOSHeaderSize), capacity.Bytes / 16) << size;
        }
        ASSERT_GE(capacity.Class, previous.Class) << size;
        ASSERT_EQ(capacity.Class == previous.Class, capacity.Bytes == previous.Bytes) << size;
        previous = capacity;
    }
}

TEST(OSBlockCache, ReleasedBlockServesTheNextRequestOfItsClass) {
    TOSBlockCache cache;
    void* block = cache.Alloc(3000);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 3000);
    EXPECT_TRUE(cache.Free(block));
    EXPECT_EQ(cache.Blocks(), 1U);
    EXPECT_EQ(cache.Bytes(), OSCapacityOf(3000).Bytes);

    void* again = cache.Alloc(3050);
    EXPECT_EQ(again, block);
    EXPECT_EQ(OSBlockSize(again), 3050U);
    EXPECT_EQ(cache.Blocks(), 0U);
    std::memset(again, 2, 3050);
    EXPECT_TRUE(cache.Free(again));
}

// A heap block and a page block of one class are not interchangeable, and a block above the
// classes is given back at once.
TEST(OSBlockCache, KindsAndSizesAboveTheClassesStayApart) {
    TOSBlockCache cache;
    const size_t heap = kPageBlockSize - kOSHeaderSize - 1;
    const size_t pages = kPageBlockSize - kOSHeaderSize;
    ASSERT_EQ(OSCapacityOf(heap).Class, OSCapacityOf(pages).Class);
    void* heapBlock = cache.Alloc(heap);
    EXPECT_TRUE(cache.Free(heapBlock));
    void* pageBlock = cache.Alloc(pages);
    EXPECT_NE(pageBlock, heapBlock);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pageBlock) % 4096, kOSHeaderSize);

    void* huge = cache.Alloc(1 << 20);
    ASSERT_NE(huge, nullptr);
    EXPECT_TRUE(cache.Free(huge));
    EXPECT_EQ(cache.Blocks(), 1U);
    EXPECT_TRUE(cache.Free(pageBlock));
    EXPECT_EQ(cache.Blocks(), 2U);
}

// However many blocks come back, a class keeps at most kDepth and the cache at most kBudget
// bytes; whatever it drops goes back to the operating system (the leak checker sees the rest go
// with the cache).
TEST(OSBlockCache, StaysWithinItsLimits) {
    TOSBlockCache cache;
    std::vector<void*> blocks;
    for (int i = 0; i < 3 * static_cast<int>(TOSBlockCache::kDepth); ++i)
        blocks.push_back(cache.Alloc(5000));
    for (void* block : blocks)
        EXPECT_TRUE(cache.Free(block));
    EXPECT_EQ(cache.Blocks(), TOSBlockCache::kDepth);

    blocks.clear();
    const size_t size = 200 * 1024;
    const size_t count = 2 * TOSBlockCache::kBudget / OSCapacityOf(size).Bytes;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back(cache.Alloc(size + i % 8 * 4096));
    for (void* block : blocks)
        EXPECT_TRUE(cache.Free(block));
    EXPECT_LE(cache.Bytes(), TOSBlockCache::kBudget);
    EXPECT_GT(cache.Bytes(), TOSBlockCache::kBudget / 2);
}

}  // namespace
