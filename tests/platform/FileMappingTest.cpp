/*
 * Checks a shared memory mapping: views of one mapping sit at different addresses yet see each
 * other's writes and start zeroed, a view keeps its bytes after the mapping is gone and can be
 * moved, and sizes of zero or too large throw EOutOfResources.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Exceptions.h"
#include "FileMapping.h"

namespace {

TEST(FileMapping, ViewsOfOneMappingShareTheirBytes) {
    const TFileMapping mapping(10000);
    const TMappedView first(mapping);
    const TMappedView second(mapping);
    ASSERT_EQ(second.Size(), 10000u);
    EXPECT_NE(first.Data(), second.Data());
    EXPECT_EQ(second.Data()[9999], 0);

    std::memcpy(first.Data() + 9990, "pixels", 6);
    EXPECT_EQ(std::memcmp(second.Data() + 9990, "pixels", 6), 0);
    second.Data()[0] = 0xAB;
    EXPECT_EQ(first.Data()[0], 0xAB);
}

TEST(FileMapping, AViewOutlivesItsMappingAndMoves) {
    auto mapping = std::make_unique<TFileMapping>(64);
    TMappedView view(*mapping);
    view.Data()[63] = 7;
    mapping.reset();
    TMappedView moved(std::move(view));
    // The moved-from view is left with a null pointer.
    EXPECT_EQ(view.Data(), nullptr);
    EXPECT_EQ(moved.Data()[63], 7);
}

TEST(FileMapping, SizesThatCannotBeHadRaiseOutOfResources) {
    for (const size_t size : {size_t{0}, size_t{1} << 60, SIZE_MAX}) {
        SCOPED_TRACE(size);
        EXPECT_THROW(TFileMapping{size}, EOutOfResources);
    }
}

}  // namespace
