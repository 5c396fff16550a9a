// Random allocations, frees and reallocations against a shadow model of what should be alive:
// every block keeps its bytes, no two blocks overlap, the counters add up and every pool's lists
// agree with its figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "MemManager.h"

namespace {

// One live block in the shadow model, keyed by its address: the size asked for and the seed its
// bytes were filled from.
struct TShadowBlock {
    size_t Size;
    uint8_t Seed;
};

// 131 is odd, so shifting a pattern by 1 to 255 bytes changes every byte, and two different seeds
// differ at every position; a block that moved or got another block's bytes fails Holds.
uint8_t PatternByte(uint8_t seed, size_t i) {
    return static_cast<uint8_t>(seed + i * 131);
}

void Fill(void* address, size_t size, uint8_t seed) {
    auto* bytes = static_cast<uint8_t*>(address);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = PatternByte(seed, i);
}

// Stops at the first byte off the pattern; a size of 0 always holds.
bool Holds(const void* address, size_t size, uint8_t seed) {
    const auto* bytes = static_cast<const uint8_t*>(address);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != PatternByte(seed, i))
            return false;
    return true;
}

// Mostly small, some up to a pooled block's limit, a few large and a few of whole pages.
size_t RandomSize(std::mt19937& random) {
    // Picks the kind first: 70 in 100 draws are 0 to 256 bytes (0 included), 22 are 257 to 16376,
    // 6 are 16377 to 60000 and 2 are 60000 to 200000.
    const int kind = std::uniform_int_distribution<int>(0, 99)(random);
    if (kind < 70)
        return std::uniform_int_distribution<size_t>(0, 256)(random);
    if (kind < 92)
        return std::uniform_int_distribution<size_t>(257, 16376)(random);
    if (kind < 98)
        return std::uniform_int_distribution<size_t>(16377, 60000)(random);
    return std::uniform_int_distribution<size_t>(60000, 200000)(random);
}

// The pool's lists against its figures.
void ExpectConsistent(const TFixedSizePool& pool) {
    size_t chunks = 0;
    size_t capacity = 0;
    size_t inUse = 0;
    // Each list is circular with the list head as its sentinel, so the walk ends on coming back to
    // the head; every node after it is a chunk.
    for (const TChunkLinks* list : {&pool.Available(), &pool.ParkedList()}) {
        for (const TChunkLinks* links = list->Next(); links != list; links = links->Next()) {
            const auto* c = static_cast<const TChunk*>(links);
            ++chunks;
            capacity += c->Capacity();
            inUse += c->InUse();
            // Link symmetry: the next chunk must point back to this one.
            ASSERT_EQ(c->Next()->Prev(), c);
            ASSERT_EQ(c->Parked(), list == &pool.ParkedList());
            ASSERT_GT(c->InUse(), 0U) << "an empty chunk is given back at once";
            ASSERT_EQ(c->InUse() + c->Free(), c->Capacity());
            ASSERT_EQ(c->BlockSize(), pool.BlockSize());
            if (!c->Parked()) {
                ASSERT_GT(c->Free(), 0U) << "a full chunk is parked";
            }
        }
    }
    // The per-chunk sums must equal the pool's own counters, and free blocks are what the capacity
    // leaves over the blocks in use.
    ASSERT_EQ(chunks, pool.Chunks());
    ASSERT_EQ(capacity, pool.TotalCapacity());
    ASSERT_EQ(inUse, pool.InUse());
    ASSERT_EQ(pool.FreeBlocks(), capacity - inUse);
}

void ExpectModel(const TMemManager& manager, const std::map<uint8_t*, TShadowBlock>& live) {
    size_t outstanding = 0;
    // Counts pooled blocks under index gross / 16, which the loop below compares with Pool(i); the
    // extra entry lets index kPoolCount fit.
    std::vector<size_t> inUse(TMemManager::kPoolCount + 1, 0);
    const uint8_t* previousEnd = nullptr;
    // The map iterates in ascending address order, so each block only needs to start at or after
    // the previous block's end; the end uses the size asked for, not the gross size.
    for (const auto& [address, block] : live) {
        ASSERT_GE(address, previousEnd) << "blocks overlap";
        ASSERT_TRUE(Holds(address, block.Size, block.Seed)) << "a block lost its bytes";
        const size_t gross = TMemManager::GrossSize(block.Size);
        outstanding += gross;
        if (gross <= TMemManager::kMaxPooledGross)
            ++inUse[gross / 16];
        previousEnd = address + block.Size;
    }
    ASSERT_EQ(manager.OutstandingBytes(), outstanding);
    for (int i = 1; i <= TMemManager::kPoolCount; ++i) {
        ASSERT_EQ(manager.Pool(i).InUse(), inUse[static_cast<size_t>(i)]) << "pool " << i;
        ExpectConsistent(manager.Pool(i));
    }
}

TEST(Stress, RandomWorkAgainstAShadowModel) {
    // A fixed seed makes every run do the same steps.
    std::mt19937 random(20240601);
    TMemManager manager;
    std::map<uint8_t*, TShadowBlock> live;
    std::vector<uint8_t*> order;  // live blocks, for picking one at random
    for (int step = 0; step < 60000; ++step) {
        const int action = std::uniform_int_distribution<int>(0, 9)(random);
        // A target of about a thousand live blocks, reached and left in waves.
        const bool grow = (step / 5000) % 2 == 0 ? action < 7 : action < 3;
        if (order.empty() || grow) {
            const size_t size = RandomSize(random);
            auto* address = static_cast<uint8_t*>(manager.GetMem(size));
            ASSERT_NE(address, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(address) % 16, 0U);
            // The step number truncated to 8 bits, so neighbouring blocks get different seeds.
            const auto seed = static_cast<uint8_t>(step);
            Fill(address, size, seed);
            // A fresh address must not already be live in the model.
            ASSERT_TRUE(live.emplace(address, TShadowBlock{size, seed}).second);
            order.push_back(address);
            continue;
        }
        const size_t pick = std::uniform_int_distribution<size_t>(0, order.size() - 1)(random);
        uint8_t* address = order[pick];
        // Copied and erased before reallocating: ReallocMem may return the same address, and the
        // emplace below would otherwise find it still present.
        const TShadowBlock block = live.at(address);
        ASSERT_TRUE(Holds(address, block.Size, block.Seed));
        live.erase(address);
        // Action 9 never counts as grow in either wave, so it always reallocates an existing
        // block; other non-growing steps free one.
        if (action == 9) {
            const size_t size = RandomSize(random);
            auto* moved = static_cast<uint8_t*>(manager.ReallocMem(address, size));
            ASSERT_NE(moved, nullptr);
            // Only the shorter of the old and new sizes has to survive the move; the refill then
            // covers the whole new size with the same seed.
            ASSERT_TRUE(Holds(moved, std::min(size, block.Size), block.Seed));
            Fill(moved, size, block.Seed);
            live.emplace(moved, TShadowBlock{size, block.Seed});
            order[pick] = moved;
        } else {
            ASSERT_EQ(manager.FreeMem(address), 0);
            // Swap-remove: order holds no meaning, so the last entry fills the gap in constant
            // time.
            order[pick] = order.back();
            order.pop_back();
        }
        // Growing steps continue before this point, so a multiple of 2000 that allocates skips the
        // full check.
        if (step % 2000 == 0)
            ExpectModel(manager, live);
    }
    ExpectModel(manager, live);
    for (const auto& [address, block] : live)
        manager.FreeMem(address);
    // With every block freed, nothing may be outstanding and every pool must have given back all
    // its chunks.
    EXPECT_EQ(manager.OutstandingBytes(), 0U);
    for (int i = 1; i <= TMemManager::kPoolCount; ++i)
        EXPECT_EQ(manager.Pool(i).Chunks(), 0U);
}

}  // namespace
