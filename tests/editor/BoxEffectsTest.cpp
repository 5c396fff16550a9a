/*
 * Tests the drawing helpers behind the editor's box effects: PaintFilledBox, DrawShape and
 * DrawHaloText. Each is drawn on a solid bitmap from MakeSolid and then read back pixel by pixel
 * with PixelAt. Shape cases probe three points of one box to tell outlines from fills and rounded
 * shapes from square ones. Text tests look at which rows hold ink to check line breaks and height.
 * They also check that every halo pixel lies next to the text.
 */
#include "BoxEffects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "EditorTestSupport.h"

namespace {

constexpr TColor kGrey = RGB(0x80, 0x80, 0x80);

TEST(PaintFilledBoxTest, TenByTenBoxColoursElevenByElevenPixels) {
    auto bitmap = MakeSolid(20, 20, clWhite);
    // Bounds(3, 4, 10, 10) gives a box that is filled through x = 13 and y = 14, one pixel past
    // its right and bottom edges. That makes 11 × 11 = 121 pixels.
    PaintFilledBox(bitmap->Canvas(), Bounds(3, 4, 10, 10), clRed);
    int red = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 3 && x <= 13 && y >= 4 && y <= 14;
            EXPECT_EQ(PixelAt(*bitmap, x, y), inside ? clRed : clWhite) << x << ", " << y;
            red += inside;
        }
    }
    EXPECT_EQ(red, 121);
}

TEST(PaintFilledBoxTest, BoxOverTheEdgesColoursWhatLiesInside) {
    auto bitmap = MakeSolid(20, 20, clWhite);
    // The parts outside the 20 × 20 bitmap are dropped. The box starts at y = 15, so row 14 stays
    // white.
    PaintFilledBox(bitmap->Canvas(), Rect(-5, 15, 30, 40), clBlue);
    EXPECT_EQ(PixelAt(*bitmap, 0, 15), clBlue);
    EXPECT_EQ(PixelAt(*bitmap, 19, 19), clBlue);
    EXPECT_EQ(PixelAt(*bitmap, 19, 14), clWhite);
}

// One case of DrawShape, with whether each of three probe points must come out inked.
struct ShapeCase {
    const char* name;
    int32_t action;
    bool leftEdgeInked;  // middle of the box's left edge
    bool centreInked;
    bool cornerInked;  // one pixel in from the box's top-left corner
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class DrawShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(DrawShapeTest, FigureOverTheBox) {
    const ShapeCase& c = GetParam();
    auto bitmap = MakeSolid(60, 50, clWhite);
    // The box is 40 × 30, so Left + 20 and Top + 15 is its centre.
    const TRect box = Bounds(10, 10, 40, 30);
    DrawShape(bitmap->Canvas(), c.action, box, clBlue);
    EXPECT_EQ(PixelAt(*bitmap, box.Left + 1, box.Top + 15) == clBlue, c.leftEdgeInked);
    EXPECT_EQ(PixelAt(*bitmap, box.Left + 20, box.Top + 15) == clBlue, c.centreInked);
    EXPECT_EQ(PixelAt(*bitmap, box.Left + 1, box.Top + 1) == clBlue, c.cornerInked);
    // Points well outside the box stay white for every shape.
    EXPECT_EQ(PixelAt(*bitmap, 5, 5), clWhite);
    EXPECT_EQ(PixelAt(*bitmap, 55, 45), clWhite);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DrawShapeTest,
    ::testing::Values(ShapeCase{"OutlinedRect", baOutlinedRect, true, false, true},
                      ShapeCase{"OutlinedRoundRect", baOutlinedRoundRect, true, false, false},
                      ShapeCase{"FilledRoundRect", baFilledRoundRect, true, true, false},
                      ShapeCase{"FilledEllipse", baFilledEllipse, true, true, false},
                      ShapeCase{"OutlinedEllipse", baOutlinedEllipse, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawShapeTest, OutlinePenIsThreePixelsWide) {
    auto bitmap = MakeSolid(60, 50, clWhite);
    DrawShape(bitmap->Canvas(), baOutlinedRect, Bounds(10, 10, 40, 30), clBlue);
    int inked = 0;
    // Row 25 crosses only the box's left edge within x < 30. So the 3 inked pixels are the width
    // of the pen.
    for (int x = 0; x < 30; ++x)
        inked += PixelAt(*bitmap, x, 25) == clBlue;
    EXPECT_EQ(inked, 3);
}

// Rows of the bitmap that hold at least one pixel of the colour.
std::vector<int> RowsWith(const TBitmap& bitmap, TColor color) {
    // Each row is listed once, in ascending order, because the scan stops at its first match.
    std::vector<int> rows;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (PixelAt(bitmap, x, y) == color) {
                rows.push_back(y);
                break;
            }
    return rows;
}

TFont TextFont(int points, TColor color) {
    TFont font;
    // The font name is kept exactly as written.
    font.Name = "ＭＳ Ｐゴシック";
    font.SetSize(points);
    font.Color = color;
    return font;
}

TEST(DrawHaloTextTest, TextInItsColourWithAWhiteHaloAroundIt) {
    auto bitmap = MakeSolid(80, 60, kGrey);
    const TRect box = Bounds(10, 10, 60, 40);
    DrawHaloText(bitmap->Canvas(), box, "■A", TextFont(24, clRed));
    int red = 0;
    int white = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            const TColor pixel = PixelAt(*bitmap, x, y);
            if (pixel == kGrey)
                continue;
            // No ink may appear above or left of the box by more than one pixel.
            ASSERT_TRUE(x >= box.Left - 1 && y >= box.Top - 1)
                << "ink outside at " << x << ", " << y;
            if (pixel == clRed) {
                ++red;
                continue;
            }
            ASSERT_EQ(pixel, clWhite) << x << ", " << y;
            ++white;
            // The halo is the text moved by one pixel, so the text lies next to every halo pixel.
            const bool besideText =
                PixelAt(*bitmap, x, y + 1) == clRed || PixelAt(*bitmap, x, y - 1) == clRed ||
                PixelAt(*bitmap, x + 1, y) == clRed || PixelAt(*bitmap, x - 1, y) == clRed;
            EXPECT_TRUE(besideText) << x << ", " << y;
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(white, 20);
    // DrawHaloText leaves its font size and a clear brush on the canvas.
    EXPECT_EQ(bitmap->Canvas().Font.Size(), 24);
    EXPECT_EQ(bitmap->Canvas().Brush.Style, bsClear);
}

TEST(DrawHaloTextTest, LinesBreakOnlyAtTheTextsLineBreaks) {
    const auto bands = [](const std::string& text) {
        auto bitmap = MakeSolid(120, 100, kGrey);
        DrawHaloText(bitmap->Canvas(), Bounds(2, 2, 20, 90), text, TextFont(12, clBlack));
        const auto rows = RowsWith(*bitmap, clBlack);
        // Counts bands of consecutive inked rows. For example, rows 5, 6, 7, 20, 21 make 2 bands.
        int count = rows.empty() ? 0 : 1;
        for (size_t i = 1; i < rows.size(); ++i)
            count += rows[i] != rows[i - 1] + 1;
        return count;
    };
    // Wider than the box, yet one line: only a line break starts another.
    EXPECT_EQ(bands("■ ■ ■ ■ ■ ■"), 1);
    EXPECT_EQ(bands("■\n■"), 2);
}

TEST(DrawHaloTextTest, LargerFontInksMoreRows) {
    const auto height = [](int points) {
        auto bitmap = MakeSolid(120, 100, kGrey);
        DrawHaloText(bitmap->Canvas(), Bounds(2, 2, 110, 90), "■", TextFont(points, clBlack));
        return RowsWith(*bitmap, clBlack).size();
    };
    // The 40-point glyph must ink more than 10 rows beyond the 24-point one.
    EXPECT_GT(height(40), height(24) + 10);
}

}  // namespace
