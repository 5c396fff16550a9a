#include "BoxEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "TestPictures.h"

namespace {

constexpr TColor kGrey = RGB(0x80, 0x80, 0x80);

TEST(PaintFilledBoxTest, TenByTenBoxColoursElevenByElevenPixels) {
    auto bitmap = MakeSolid(20, 20, clWhite);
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
    PaintFilledBox(bitmap->Canvas(), Rect(-5, 15, 30, 40), clBlue);
    EXPECT_EQ(PixelAt(*bitmap, 0, 15), clBlue);
    EXPECT_EQ(PixelAt(*bitmap, 19, 19), clBlue);
    EXPECT_EQ(PixelAt(*bitmap, 19, 14), clWhite);
}

// Signed distance from a point to a figure's edge, negative inside.
using TDistance = std::function<double(double x, double y)>;

// A rectangle from (left, top) to (right, bottom) with corners rounded to the radius.
TDistance RoundedRectangle(double left, double top, double right, double bottom, double radius) {
    return [=](double x, double y) {
        const double cx = (left + right) / 2;
        const double cy = (top + bottom) / 2;
        const double qx = std::abs(x - cx) - ((right - left) / 2 - radius);
        const double qy = std::abs(y - cy) - ((bottom - top) / 2 - radius);
        const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
        return outside + std::min(std::max(qx, qy), 0.0) - radius;
    };
}

// An ellipse inscribed in the rectangle; the distance is taken to first order, which is close
// near the edge, where it matters.
TDistance Ellipse(double left, double top, double right, double bottom) {
    return [=](double x, double y) {
        const double a = (right - left) / 2;
        const double b = (bottom - top) / 2;
        const double dx = x - (left + right) / 2;
        const double dy = y - (top + bottom) / 2;
        const double f = dx * dx / (a * a) + dy * dy / (b * b) - 1;
        const double gradient = std::hypot(2 * dx / (a * a), 2 * dy / (b * b));
        return gradient > 0 ? f / gradient : -std::min(a, b);
    };
}

struct ShapeCase {
    const char* name;
    int32_t action;
    bool filled;
    // The filled area (over the box's pixels) or the path the 3-pixel pen follows (through the
    // centres of the box's edge pixels), for a box from (l, t) to (r, b).
    std::function<TDistance(double l, double t, double r, double b)> figure;
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class DrawShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// The whole picture: every pixel well inside the figure (or on the pen's path) is inked, every
// pixel well outside is untouched, and no pixel takes any other colour than the two.
TEST_P(DrawShapeTest, FigureOverTheBox) {
    const ShapeCase& c = GetParam();
    auto bitmap = MakeSolid(80, 60, clWhite);
    const TRect box = Bounds(10, 10, 60, 40);
    DrawShape(bitmap->Canvas(), c.action, box, clBlue);
    const TDistance distance =
        c.filled ? c.figure(box.Left, box.Top, box.Right, box.Bottom)
                 : c.figure(box.Left + 0.5, box.Top + 0.5, box.Right - 0.5, box.Bottom - 0.5);
    int inked = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            const TColor pixel = PixelAt(*bitmap, x, y);
            ASSERT_TRUE(pixel == clBlue || pixel == clWhite) << x << ", " << y;
            inked += pixel == clBlue;
            const double d = distance(x + 0.5, y + 0.5);
            const bool mustInk = c.filled ? d < -1 : std::abs(d) < 1;
            const bool mustNot = c.filled ? d > 1 : std::abs(d) > 2.2;
            if (mustInk) {
                EXPECT_EQ(pixel, clBlue) << x << ", " << y << " at " << d;
            }
            if (mustNot) {
                EXPECT_EQ(pixel, clWhite) << x << ", " << y << " at " << d;
            }
        }
    }
    EXPECT_GT(inked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DrawShapeTest,
    ::testing::Values(
        ShapeCase{
            "OutlinedRect", baOutlinedRect, false,
            [](double l, double t, double r, double b) { return RoundedRectangle(l, t, r, b, 0); }},
        ShapeCase{"OutlinedRoundRect", baOutlinedRoundRect, false,
                  [](double l, double t, double r, double b) {
                      return RoundedRectangle(l, t, r, b, 10);
                  }},
        ShapeCase{"FilledRoundRect", baFilledRoundRect, true,
                  [](double l, double t, double r, double b) {
                      return RoundedRectangle(l, t, r, b, 10);
                  }},
        ShapeCase{"FilledEllipse", baFilledEllipse, true,
                  [](double l, double t, double r, double b) { return Ellipse(l, t, r, b); }},
        ShapeCase{"OutlinedEllipse", baOutlinedEllipse, false,
                  [](double l, double t, double r, double b) { return Ellipse(l, t, r, b); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The outlined rectangle exactly: a 3-pixel pen centred on the box's edge pixels.
TEST(DrawShapeTest, OutlinedRectangleIsExact) {
    auto bitmap = MakeSolid(30, 25, clWhite);
    const TRect box = Rect(5, 4, 24, 20);
    DrawShape(bitmap->Canvas(), baOutlinedRect, box, clBlue);
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool frame =
                x >= box.Left - 1 && x <= box.Right && y >= box.Top - 1 && y <= box.Bottom;
            const bool inside =
                x >= box.Left + 2 && x <= box.Right - 3 && y >= box.Top + 2 && y <= box.Bottom - 3;
            ASSERT_EQ(PixelAt(*bitmap, x, y), frame && !inside ? clBlue : clWhite)
                << x << ", " << y;
        }
    }
}

TEST(DrawShapeTest, OutlinePenIsThreePixelsWide) {
    auto bitmap = MakeSolid(60, 50, clWhite);
    DrawShape(bitmap->Canvas(), baOutlinedRect, Bounds(10, 10, 40, 30), clBlue);
    int inked = 0;
    for (int x = 0; x < 30; ++x)
        inked += PixelAt(*bitmap, x, 25) == clBlue;
    EXPECT_EQ(inked, 3);
}

// Rows of the bitmap that hold at least one pixel of the colour.
std::vector<int> RowsWith(const TBitmap& bitmap, TColor color) {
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
    EXPECT_EQ(bitmap->Canvas().Font.Size(), 24);
    EXPECT_EQ(bitmap->Canvas().Brush.Style, bsClear);
}

TEST(DrawHaloTextTest, LinesBreakOnlyAtTheTextsLineBreaks) {
    const auto bands = [](const std::string& text) {
        auto bitmap = MakeSolid(120, 100, kGrey);
        DrawHaloText(bitmap->Canvas(), Bounds(2, 2, 20, 90), text, TextFont(12, clBlack));
        const auto rows = RowsWith(*bitmap, clBlack);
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
    EXPECT_GT(height(40), height(24) + 10);
}

}  // namespace
