/*
 * Tests MosaicRect, which replaces each block of a box with the block's average colour, and
 * ScanlineTable. Pictures come from MakeGrid, whose blue and green channels carry each pixel's
 * column and row, so an averaged pixel's channels name its block's columns and rows directly. The
 * cases check blocks of five with shorter blocks at the box's far edges, corners given in either
 * order, and clipping at all four picture edges. They also check inputs that must change nothing,
 * blocks larger than the box, and the bitmap ending at 24 bits.
 */
#include "Mosaic.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "TestPictures.h"

namespace {

// Blue = column, green = row, red constant: a block's average shows which columns and rows it
// took, and a half that must round up shows as x.5.
std::unique_ptr<TBitmap> MakeGrid(int width, int height) {
    return MakeBitmap(width, height, [](int x, int y) {
        // x and y are cast to 8 bits, so the grid holds only while the picture is at most 256
        // pixels wide and high.
        return RGB(77, static_cast<uint8_t>(y), static_cast<uint8_t>(x));
    });
}

// A 12 × 7 box at (2, 1): columns 2–6, 7–11 and 12–13; rows 1–5 and 6–7.
int BlockColumnAverage(int x) {
    // (2+…+6)/5 = 4 and (7+…+11)/5 = 9. The last block is cut to columns 12–13 because the box
    // ends at column 13.
    return x <= 6 ? 4 : x <= 11 ? 9 : 13;  // 12.5 rounds up
}
int BlockRowAverage(int y) {
    // (1+…+5)/5 = 3, and rows 6–7 form the short last block because the box ends at row 7.
    return y <= 5 ? 3 : 7;  // 6.5 rounds up
}

struct BoxCase {
    const char* name;
    TRect rect;
    friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

class MosaicBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MosaicBoxTest, BlocksOfFiveWithPartialEdgeBlocks) {
    auto bitmap = MakeGrid(20, 12);
    MosaicRect(*bitmap, 5, 5, GetParam().rect);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The 12 × 7 box at (2, 1) covers columns 2 to 13 and rows 1 to 7; every other pixel
            // must keep its grid colour.
            const bool inside = x >= 2 && x < 14 && y >= 1 && y < 8;
            const TColor expected = inside
                                        ? RGB(77, static_cast<uint8_t>(BlockRowAverage(y)),
                                              static_cast<uint8_t>(BlockColumnAverage(x)))
                                        : RGB(77, static_cast<uint8_t>(y), static_cast<uint8_t>(x));
            ASSERT_EQ(PixelAt(*bitmap, x, y), expected) << "at " << x << ", " << y;
        }
    }
}

// The same box given corner to corner and reversed.
INSTANTIATE_TEST_SUITE_P(Rectangles, MosaicBoxTest,
                         ::testing::Values(BoxCase{"CornerToCorner", Bounds(2, 1, 12, 7)},
                                           BoxCase{"Reversed", Rect(14, 8, 2, 1)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MosaicRectTest, BoxStartingLeftOfAndAboveThePictureIsClipped) {
    auto bitmap = MakeGrid(10, 10);
    // The rectangle from (-3, -3) to (4, 4) clips to columns and rows 0–3, whose average
    // (0+1+2+3)/4 = 1.5 rounds to 2.
    MosaicRect(*bitmap, 5, 5, Rect(-3, -3, 4, 4));
    // Blocks start at the clipped corner: one block of columns and rows 0–3.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(PixelAt(*bitmap, x, y), RGB(77, 2, 2)) << "at " << x << ", " << y;
    // Pixels just past the clipped box keep their grid colour.
    EXPECT_EQ(PixelAt(*bitmap, 4, 0), RGB(77, 0, 4));
    EXPECT_EQ(PixelAt(*bitmap, 0, 4), RGB(77, 4, 0));
}

TEST(MosaicRectTest, BoxPastTheRightAndBottomEdgesIsClipped) {
    auto bitmap = MakeGrid(10, 10);
    // Rows 8–9 average 8.5, giving green 9, and columns 6–9 average 7.5, giving blue 8.
    MosaicRect(*bitmap, 5, 5, Rect(6, 8, 40, 40));
    // Columns 6–9, rows 8–9.
    EXPECT_EQ(PixelAt(*bitmap, 6, 8), RGB(77, 9, 8));  // 8.5 and 7.5 round up
    EXPECT_EQ(PixelAt(*bitmap, 9, 9), RGB(77, 9, 8));
    // Column 5 lies left of the box and keeps its colour.
    EXPECT_EQ(PixelAt(*bitmap, 5, 8), RGB(77, 8, 5));
}

struct NoChangeCase {
    const char* name;
    int blockWidth;
    int blockHeight;
    TRect rect;
    friend void PrintTo(const NoChangeCase& c, std::ostream* os) { *os << c.name; }
};

class MosaicNoChangeTest : public ::testing::TestWithParam<NoChangeCase> {};

TEST_P(MosaicNoChangeTest, LeavesThePixelsAlone) {
    const NoChangeCase& c = GetParam();
    auto bitmap = MakeGrid(20, 12);
    const auto before = Pixels(*bitmap);
    MosaicRect(*bitmap, c.blockWidth, c.blockHeight, c.rect);
    EXPECT_EQ(Pixels(*bitmap), before);
}

// A one-pixel box or one-pixel blocks average each pixel with itself. Zero-size boxes,
// non-positive block sizes and a box beyond the picture must leave the picture as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, MosaicNoChangeTest,
    ::testing::Values(NoChangeCase{"OnePixelBox", 5, 5, Bounds(3, 3, 1, 1)},
                      NoChangeCase{"ZeroWidthBox", 5, 5, Bounds(3, 3, 0, 8)},
                      NoChangeCase{"ZeroHeightBox", 5, 5, Bounds(3, 3, 8, 0)},
                      NoChangeCase{"OnePixelBlocks", 1, 1, Bounds(0, 0, 20, 12)},
                      NoChangeCase{"ZeroBlockWidth", 0, 5, Bounds(0, 0, 20, 12)},
                      NoChangeCase{"NegativeBlockHeight", 5, -5, Bounds(0, 0, 20, 12)},
                      NoChangeCase{"BoxOutsideThePicture", 5, 5, Bounds(30, 30, 10, 10)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MosaicRectTest, BlocksLargerThanTheBoxAverageTheWholeBox) {
    auto bitmap = MakeGrid(20, 12);
    // Block sizes far beyond the box, the height near the int limit, must still give a single
    // block the size of the box.
    MosaicRect(*bitmap, 1000000, 2000000000, Bounds(0, 0, 4, 2));
    // Columns 0–3 average 1.5 and rows 0–1 average 0.5, giving blue 2 and green 1 across the whole
    // box.
    EXPECT_EQ(PixelAt(*bitmap, 0, 0), RGB(77, 1, 2));  // 0.5 and 1.5 round up
    EXPECT_EQ(PixelAt(*bitmap, 3, 1), RGB(77, 1, 2));
    EXPECT_EQ(PixelAt(*bitmap, 4, 0), RGB(77, 0, 4));
}

TEST(MosaicRectTest, BitmapBecomesTwentyFourBit) {
    auto bitmap = MakeSolid(10, 10, RGB(10, 20, 30));
    // Switching to 32 bits first shows that the mosaic returns the bitmap in 24-bit format with
    // its colour kept.
    bitmap->SetPixelFormat(pf32bit);
    MosaicRect(*bitmap, 5, 5, Bounds(0, 0, 10, 10));
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    EXPECT_EQ(PixelAt(*bitmap, 9, 9), RGB(10, 20, 30));
}

TEST(ScanlineTableTest, RowsFromTheTop) {
    auto bitmap = MakeGrid(3, 4);
    const auto rows = ScanlineTable(*bitmap);
    // One table entry per row, each the pointer ScanLine gives for that row, in top-to-bottom
    // order.
    ASSERT_EQ(rows.size(), 4u);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(rows[static_cast<size_t>(y)], bitmap->ScanLine(y));
}

}  // namespace
