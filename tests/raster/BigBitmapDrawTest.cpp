// The big bitmap's canvas (drawing into the strips) and Draw (drawing the strips elsewhere).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BigBitmap.h"
#include "BigBitmapRGB.h"
#include "TestPictures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 24-bit picture whose pixel (x, y) is red x, green y, blue x ^ y (mod 256).
void FillPattern(TBigBitmap& big, int width, int height) {
    // Scanline bytes go blue, green, red, so x ^ y is stored first, then y, then x.
    big.SetBitmaps(width, height, bbpf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = big.GetScanline(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(x ^ y);
            row[3 * x + 1] = static_cast<uint8_t>(y);
            row[3 * x + 2] = static_cast<uint8_t>(x);
        }
    }
}

TColor PatternColor(int x, int y) {
    return RGB(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y));
}

// RGBRowOf's bytes are read in red, green, blue order to match PatternColor.
TColor PixelOf(const TBigBitmap& big, int x, int y) {
    const Bytes row = RGBRowOf(big, y);
    return RGB(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
}

// A uniform fill makes any pixel that Draw leaves untouched recognizable.
void MakeTarget(TBitmap& target, int width, int height, TColor fill) {
    target.SetPixelFormat(pf24bit);
    target.SetSize(width, height);
    target.Canvas().Brush.Color = fill;
    target.Canvas().FillRect(Rect(0, 0, width, height));
}

// A source bitmap of one colour per column: red 10 × x.
void MakeSource(TBitmap& source, int width, int height) {
    source.SetPixelFormat(pf24bit);
    source.SetSize(width, height);
    for (int x = 0; x < width; ++x) {
        source.Canvas().Brush.Color = RGB(static_cast<uint8_t>(10 * x), 0, 0);
        source.Canvas().FillRect(Rect(x, 0, x + 1, height));
    }
}

}  // namespace

// Rows of 4,200,000 bytes: every strip holds one row, so four rows are four strips.
constexpr int kOneRowStripWidth = 1'400'000;

// Columns 100 to 102 cross all four one-row strips, while columns 99 and 103 stay white. The whole
// copy raises OnChange once, and every strip's window origin is back at 0, 0 afterwards.
TEST(BigBitmapCanvas, CopyRectReachesEveryStripItCrosses) {
    TBigBitmap big;
    big.SetBitmaps(kOneRowStripWidth, 4, bbpf24bit);
    ASSERT_EQ(big.Bitmaps().size(), 4u);
    int changes = 0;
    big.OnChange = [&](TObject*) { ++changes; };
    TBitmap source;
    MakeSource(source, 3, 4);

    big.Canvas().CopyRect(Rect(100, 0, 103, 4), source.Canvas(), Rect(0, 0, 3, 4));
    for (int y = 0; y < 4; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(PixelOf(big, 99, y), clWhite);
        EXPECT_EQ(PixelOf(big, 100, y), RGB(0, 0, 0));
        EXPECT_EQ(PixelOf(big, 102, y), RGB(20, 0, 0));
        EXPECT_EQ(PixelOf(big, 103, y), clWhite);
    }
    EXPECT_EQ(changes, 1);
    for (const auto& strip : big.Bitmaps())
        EXPECT_EQ(strip->Canvas().WindowOrg(), (TPoint{0, 0}));
}

// The copy scales up by two horizontally and by four vertically, and every strip gets its own rows
// of the result.
TEST(BigBitmapCanvas, CopyRectStretchesAcrossStrips) {
    TBigBitmap big;
    big.SetBitmaps(kOneRowStripWidth, 4, bbpf24bit);
    TBitmap source;
    MakeSource(source, 2, 1);
    // Two source pixels stretched to 4 × 4: columns 0 and 1 from pixel 0, 2 and 3 from 1.
    big.Canvas().CopyRect(Rect(0, 0, 4, 4), source.Canvas(), Rect(0, 0, 2, 1));
    for (int y = 0; y < 4; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(PixelOf(big, 1, y), RGB(0, 0, 0));
        EXPECT_EQ(PixelOf(big, 2, y), RGB(10, 0, 0));
    }
}

// The clip covers rows 1 to 2 and columns 0 to 49 of the whole picture, not of one strip. Column
// 46 gets source column 1 (red 10) only inside it. Column 50 stays white until the clip is
// removed.
TEST(BigBitmapCanvas, ClipRegionIsInBigBitmapCoordinates) {
    TBigBitmap big;
    big.SetBitmaps(kOneRowStripWidth, 4, bbpf24bit);
    big.Canvas().SetClipRgn(CreateRectRgn(0, 1, 50, 3));
    TBitmap source;
    MakeSource(source, 10, 4);
    big.Canvas().CopyRect(Rect(45, 0, 55, 4), source.Canvas(), Rect(0, 0, 10, 4));
    for (int y = 0; y < 4; ++y) {
        SCOPED_TRACE(y);
        const bool inside = y == 1 || y == 2;
        EXPECT_EQ(PixelOf(big, 46, y), inside ? RGB(10, 0, 0) : clWhite);
        EXPECT_EQ(PixelOf(big, 50, y), clWhite);
    }

    big.Canvas().SetClipRgn(nullptr);
    // Without the clip, column 50 receives source column 5, red 50.
    big.Canvas().CopyRect(Rect(45, 0, 55, 4), source.Canvas(), Rect(0, 0, 10, 4));
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(PixelOf(big, 50, y), RGB(50, 0, 0)) << y;
}

// The pen position is set in picture coordinates on every strip alike.
TEST(BigBitmapCanvas, MoveToMovesThePenOfEveryStrip) {
    TBigBitmap big;
    big.SetBitmaps(kOneRowStripWidth, 3, bbpf24bit);
    big.Canvas().MoveTo(7, 2);
    for (const auto& strip : big.Bitmaps())
        EXPECT_EQ(strip->Canvas().PenPos(), (TPoint{7, 2}));
}

// While a TStripCanvases exists, each strip has the big canvas's font, brush, pen width, copy mode
// and text flags. Its window origin is also moved to its first row, k here. Destroying the object
// puts the origins back to 0, 0.
TEST(BigBitmapCanvas, PreparedStripsTakeItsToolsAndTextFlagsInBigBitmapCoordinates) {
    TBigBitmap big;
    big.SetBitmaps(kOneRowStripWidth, 3, bbpf24bit);
    TBigBitmapCanvas& canvas = big.Canvas();
    canvas.Font.Color = clRed;
    canvas.Brush.Color = clBlue;
    canvas.Pen.Width = 3;
    canvas.CopyMode = cmSrcInvert;
    canvas.TextFlags = ETO_RTLREADING;
    {
        const TStripCanvases prepared(canvas);
        for (size_t k = 0; k < big.Bitmaps().size(); ++k) {
            SCOPED_TRACE(k);
            const TCanvas& strip = big.Bitmaps()[k]->Canvas();
            EXPECT_EQ(strip.Font.Color, clRed);
            EXPECT_EQ(strip.Brush.Color, clBlue);
            EXPECT_EQ(strip.Pen.Width, 3);
            EXPECT_EQ(strip.CopyMode, cmSrcInvert);
            EXPECT_EQ(strip.TextFlags, ETO_RTLREADING);
            EXPECT_EQ(strip.WindowOrg(), (TPoint{0, static_cast<int>(k)}));
        }
    }
    for (const auto& strip : big.Bitmaps())
        EXPECT_EQ(strip->Canvas().WindowOrg(), (TPoint{0, 0}));
}

// With no strips, Draw returns before DrawMode is checked, so the invalid mode 7 raises nothing
// and the target stays lime.
TEST(BigBitmapDraw, EmptyPictureDrawsNothing) {
    TBigBitmap big;
    big.DrawMode = 7;  // not even looked at
    TBitmap target;
    MakeTarget(target, 4, 4, clLime);
    big.Draw(target.Canvas(), Rect(0, 0, 4, 4));
    EXPECT_EQ(PixelAt(target, 2, 2), clLime);
}

// A DrawMode of 2 is rejected with an EBigBitmapError that carries this exact message.
TEST(BigBitmapDraw, UnknownModeIsRefused) {
    TBigBitmap big;
    FillPattern(big, 4, 4);
    big.DrawMode = 2;
    TBitmap target;
    MakeTarget(target, 4, 4, clLime);
    try {
        big.Draw(target.Canvas(), Rect(0, 0, 4, 4));
        ADD_FAILURE() << "drawn";
    } catch (const EBigBitmapError& e) {
        EXPECT_EQ(e.Message(), "TBigBitmap.Draw: Unknown Mode");
    }
}

// At 1:1 both modes give the picture itself, across strips and tiles.
TEST(BigBitmapDraw, BothModesDrawThePictureAtItsOwnSize) {
    TBigBitmap big;
    FillPattern(big, 1500, 3000);  // rows of 4,500 bytes: strips of 1,864 rows
    ASSERT_EQ(big.Bitmaps().size(), 2u);
    for (uint8_t mode : {0, 1}) {
        SCOPED_TRACE(int{mode});
        big.DrawMode = mode;
        TBitmap target;
        MakeTarget(target, 1500, 3000, clLime);
        big.Draw(target.Canvas(), Rect(0, 0, 1500, 3000));
        int mismatches = 0;
        for (int y = 0; y < 3000; ++y)
            mismatches += std::memcmp(target.ScanLine(y), big.GetScanline(y), 4500) != 0 ? 1 : 0;
        EXPECT_EQ(mismatches, 0);
    }
}

// DrawMode is left as constructed, and the picture is shrunk ten times. At column 75 every target
// row must be painted, so the two strips' bands leave no gap where the scaled strip border falls.
TEST(BigBitmapDraw, StretchModeBandsMeetAtTheScaledStripBorders) {
    TBigBitmap big;
    FillPattern(big, 1500, 3000);
    TBitmap target;
    MakeTarget(target, 150, 300, clLime);
    big.Draw(target.Canvas(), Rect(0, 0, 150, 300));
    // Nothing of the background is left between the bands.
    for (int y = 0; y < 300; ++y)
        EXPECT_NE(PixelAt(target, 75, y), clLime) << y;
}

TEST(BigBitmapDraw, TiledModeEnlargesByWholeSamples) {
    TBigBitmap big;
    FillPattern(big, 100, 80);
    big.DrawMode = 1;
    TBitmap target;
    MakeTarget(target, 400, 320, clLime);
    // Four times the size on both axes: one sample covers 4 × 4 target pixels.
    big.Draw(target.Canvas(), Rect(0, 0, 400, 320));
    // At a scale of four, target (201, 117) shows sample (50, 29), and (399, 319) shows the last
    // sample (99, 79).
    for (auto [x, y] : {std::pair{0, 0}, {3, 3}, {4, 0}, {399, 319}, {201, 117}})
        EXPECT_EQ(PixelAt(target, x, y), PatternColor(x / 4, y / 4)) << x << "," << y;
}

TEST(BigBitmapDraw, TiledModeMirrorsAReversedRectangle) {
    TBigBitmap big;
    FillPattern(big, 100, 80);
    big.DrawMode = 1;
    TBitmap target;
    MakeTarget(target, 100, 80, clLime);
    // A rectangle whose left is 100 and right is 0 flips the picture horizontally: target x shows
    // sample 99 − x.
    big.Draw(target.Canvas(), Rect(100, 0, 0, 80));
    for (auto [x, y] : {std::pair{0, 0}, {99, 5}, {40, 79}})
        EXPECT_EQ(PixelAt(target, x, y), PatternColor(99 - x, y)) << x << "," << y;
}

TEST(BigBitmapDraw, TiledModeShowsPalettePicturesThroughTheirPalette) {
    TBigBitmap big;
    big.SetBitmaps(300, 2, bbpf8bit);
    // Index 0 maps to red 200 and index 1 to blue 200. Columns from 150 on use index 1.
    big.SetPalette(CreatePalette({{200, 0, 0, 0}, {0, 0, 200, 0}}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 300; ++x)
            big.GetScanline(y)[x] = static_cast<uint8_t>(x >= 150 ? 1 : 0);
    big.DrawMode = 1;
    TBitmap target;
    MakeTarget(target, 300, 2, clLime);
    big.Draw(target.Canvas(), Rect(0, 0, 300, 2));
    EXPECT_EQ(PixelAt(target, 10, 1), RGB(200, 0, 0));
    EXPECT_EQ(PixelAt(target, 290, 0), RGB(0, 0, 200));
}

// While the tiles go to the target, the picture's palette is realized there; the target's own
// selection comes back afterwards. With the target's settings kept, it is left alone.
TEST(BigBitmapDraw, TiledModeRealizesThePicturesPaletteWhileDrawing) {
    TBigBitmap big;
    big.SetBitmaps(300, 2, bbpf8bit);
    big.SetPalette(CreatePalette({{200, 0, 0, 0}, {0, 0, 200, 0}}));
    big.DrawMode = 1;
    // OnChange records the target's selected palette during drawing. Without KeepCanvasSettings it
    // is the picture's palette; with it, the target's own. Either way the target's own palette is
    // selected afterwards.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        big.KeepCanvasSettings = keep;
        TBitmap target;
        MakeTarget(target, 300, 2, clLime);
        const HPALETTE own = CreatePalette({{1, 2, 3, 0}});
        target.Canvas().SelectPalette(own);
        std::vector<HPALETTE> whileDrawing;
        target.OnChange = [&](TObject*) {
            whileDrawing.push_back(target.Canvas().SelectedPalette());
        };
        big.Draw(target.Canvas(), Rect(0, 0, 300, 2));
        ASSERT_FALSE(whileDrawing.empty());
        for (const HPALETTE& selected : whileDrawing)
            EXPECT_EQ(selected, keep ? own : big.Palette());
        EXPECT_EQ(target.Canvas().SelectedPalette(), own);
    }
}

// With KeepCanvasSettings the target's cmSrcInvert is used. White XOR (0x0F, 0xF0, 0x33) gives
// (0xF0, 0x0F, 0xCC).
TEST(BigBitmapDraw, KeepCanvasSettingsUsesTheTargetsCopyMode) {
    TBigBitmap big;
    big.SetBitmaps(4, 4, bbpf24bit);  // white
    big.KeepCanvasSettings = true;
    TBitmap target;
    MakeTarget(target, 4, 4, RGB(0x0F, 0xF0, 0x33));
    target.Canvas().CopyMode = cmSrcInvert;
    big.Draw(target.Canvas(), Rect(0, 0, 4, 4));
    EXPECT_EQ(PixelAt(target, 1, 1), RGB(0xF0, 0x0F, 0xCC));
}
