/*
 * Tests drawing on TCanvas against exact pixel expectations: shapes, lines, fills, raster copies,
 * palettes, transparency and text. Most tests build a small white bitmap, draw on its canvas and
 * compare the whole picture through Art, so a single stray pixel fails. Several tests repeat
 * across pixel formats and expect the same picture from each. Pen, brush, copy mode, window origin
 * and clip region are canvas state that persists between calls, and the tests change one setting
 * between draws and rely on the rest staying as it was.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include "Bitmap.h"
#include "Canvas.h"
#include "QtCanvas.h"
#include "TestFiles.h"
#include "TestPictures.h"

namespace {

// A picture whose neighbouring pixels differ, so that a shifted or skipped pixel shows.
void PaintPattern(TBitmap& bitmap) {
    // Each channel grows at its own rate with x, y or x + y.
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.Canvas().SetPixel(x, y, RGB(x * 37, y * 53, (x + y) * 29));
}

struct InkBox {
    // The box starts inverted, with left and top huge and right and bottom at -1. An all-white
    // bitmap therefore yields right < left, and a single inked pixel sets all four edges. Right
    // and bottom are exclusive.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// The bounds of every pixel that is not white.
InkBox Ink(const TBitmap& bitmap) {
    InkBox box;
    TCanvas& canvas = const_cast<TBitmap&>(bitmap).Canvas();
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (canvas.Pixel(x, y) != clWhite) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

void UsePen(TCanvas& canvas, int width, TBrushStyle brush) {
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = width;
    canvas.Brush.Color = clRed;
    canvas.Brush.Style = brush;
}

}  // namespace

// Each case pairs pen width, pen style and brush style with the art expected from Rectangle(2, 2,
// 9, 7) on a 12 × 9 bitmap.
TEST(Canvas, RectanglesCoverTheirAreaWithTheOutlineCentredOnItsBorder) {
    struct Case {
        int width;
        TPenStyle style;
        TBrushStyle brush;
        std::string art;
    } cases[] = {
        {1, psSolid, bsSolid,
         ArtRows("............", "............", "..#######...", "..#ooooo#...", "..#ooooo#...",
                 "..#ooooo#...", "..#######...", "............", "............")},
        {1, psSolid, bsClear,
         ArtRows("............", "............", "..#######...", "..#.....#...", "..#.....#...",
                 "..#.....#...", "..#######...", "............", "............")},
        {2, psSolid, bsSolid,
         ArtRows("............", ".#########..", ".#########..", ".##ooooo##..", ".##ooooo##..",
                 ".##ooooo##..", ".#########..", ".#########..", "............")},
        {3, psSolid, bsSolid,
         ArtRows("............", ".#########..", ".#########..", ".#########..", ".###ooo###..",
                 ".#########..", ".#########..", ".#########..", "............")},
        {3, psSolid, bsClear,
         ArtRows("............", ".#########..", ".#########..", ".#########..", ".###...###..",
                 ".#########..", ".#########..", ".#########..", "............")},
        {1, psClear, bsSolid,
         ArtRows("............", "............", "..ooooooo...", "..ooooooo...", "..ooooooo...",
                 "..ooooooo...", "..ooooooo...", "............", "............")},
        {1, psDot, bsClear,
         ArtRows("............", "............", "...#.#.#....", "..#.....#...", "............",
                 "..#.....#...", "...#.#.#....", "............", "............")},
    };
    // The same art is expected from every format, down to 4 bits per pixel, so black, white and
    // red must come out exactly in each.
    for (const TPixelFormat format : {pf24bit, pf32bit, pf16bit, pf15bit, pf8bit, pf4bit}) {
        for (const Case& c : cases) {
            auto bitmap = WhiteBitmap(format, 12, 9);
            UsePen(bitmap->Canvas(), c.width, c.brush);
            bitmap->Canvas().Pen.Style = c.style;
            // At width 1 the rectangle covers columns 2..8 and rows 2..6. Wider pens grow outward
            // by width / 2, so widths 2 and 3 both reach columns 1..9 and rows 1..7, and the brush
            // fills only inside the pen: columns 3..7 for width 2 and 4..6 for width 3. With psDot
            // the outline alternates ink and gap, and the four corners stay white.
            bitmap->Canvas().Rectangle(2, 2, 9, 7);
            EXPECT_EQ(Art(*bitmap), c.art) << "width " << c.width << " style " << c.style
                                           << " brush " << c.brush << " format " << format;
        }
    }
}

TEST(Canvas, EllipsesAndRoundRectsAreInscribedAndSymmetric) {
    struct Case {
        const char* figure;
        TRect area;
    } cases[] = {{"ellipse", Rect(3, 2, 17, 12)},
                 {"ellipse", Rect(3, 3, 18, 10)},
                 {"round", Rect(3, 2, 17, 12)},
                 {"round", Rect(2, 3, 19, 14)}};
    for (const TPixelFormat format : {pf24bit, pf8bit}) {
        for (const Case& c : cases) {
            for (const int width : {1, 2, 3}) {
                for (const TBrushStyle brush : {bsSolid, bsClear}) {
                    auto bitmap = WhiteBitmap(format, 22, 17);
                    TCanvas& canvas = bitmap->Canvas();
                    UsePen(canvas, width, brush);
                    const TRect& a = c.area;
                    if (std::string(c.figure) == "ellipse")
                        canvas.Ellipse(a.Left, a.Top, a.Right, a.Bottom);
                    else
                        canvas.RoundRect(a.Left, a.Top, a.Right, a.Bottom, 6, 8);
                    const std::string what =
                        std::string(c.figure) + " width " + std::to_string(width) + " brush " +
                        std::to_string(brush) + " format " + std::to_string(format);
                    // The ink must reach exactly width / 2 past the area on each side: 0 for width
                    // 1, and 1 for widths 2 and 3.
                    const int grow = width / 2;
                    const InkBox ink = Ink(*bitmap);
                    EXPECT_EQ(ink.left, a.Left - grow) << what;
                    EXPECT_EQ(ink.top, a.Top - grow) << what;
                    EXPECT_EQ(ink.right, a.Right + grow) << what;
                    EXPECT_EQ(ink.bottom, a.Bottom + grow) << what;
                    for (int y = 0; y < 17; ++y)
                        for (int x = 0; x < 22; ++x) {
                            const TColor here = canvas.Pixel(x, y);
                            // Mirrors across the centre of the half-open area. For Left 3 and
                            // Right 17, x = 3 pairs with 16, the last column inside, so an
                            // off-by-one shift breaks the symmetry. Pairs that fall outside the
                            // bitmap are skipped.
                            const int mx = a.Left + a.Right - 1 - x;
                            const int my = a.Top + a.Bottom - 1 - y;
                            if (mx >= 0 && mx < 22) {
                                EXPECT_EQ(here, canvas.Pixel(mx, y)) << what << " at " << x;
                            }
                            if (my >= 0 && my < 17) {
                                EXPECT_EQ(here, canvas.Pixel(x, my)) << what << " at " << y;
                            }
                        }
                    // A thick round rectangle may ink its corner pixel, so the empty corner is
                    // checked only for ellipses and for width 1.
                    if (std::string(c.figure) == "ellipse" || width == 1) {
                        EXPECT_EQ(canvas.Pixel(a.Left, a.Top), clWhite) << what;
                    }
                    // The midpoints of the left and top edges must lie on the outline. The centre
                    // shows the brush colour, or stays white when the brush is clear.
                    EXPECT_EQ(canvas.Pixel(a.Left, (a.Top + a.Bottom) / 2), clBlack) << what;
                    EXPECT_EQ(canvas.Pixel((a.Left + a.Right) / 2, a.Top), clBlack) << what;
                    EXPECT_EQ(canvas.Pixel((a.Left + a.Right) / 2, (a.Top + a.Bottom) / 2),
                              brush == bsSolid ? clRed : clWhite)
                        << what;
                }
            }
        }
    }
}

TEST(Canvas, FillRectFillsExactlyItsAreaWithTheBrush) {
    auto bitmap = WhiteBitmap(pf24bit, 6, 4);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Brush.Color = clBlack;
    canvas.Pen.Mode = pmXor;  // FillRect takes no notice of the pen
    canvas.FillRect(Rect(1, 1, 4, 3));
    canvas.FillRect(Rect(5, 3, 4, 4));  // inverted: empty
    canvas.Brush.Style = bsClear;
    // A clear brush makes FillRect draw nothing, so only the first rectangle remains. Its right
    // and bottom edges are exclusive, which gives columns 1..3 and rows 1..2.
    canvas.FillRect(Rect(0, 0, 6, 4));
    EXPECT_EQ(Art(*bitmap), ArtRows("......", ".###..", ".###..", "......"));
}

TEST(Canvas, LinesLeaveOutTheirEndPoint) {
    auto bitmap = WhiteBitmap(pf24bit, 7, 6);
    TCanvas& canvas = bitmap->Canvas();
    // From (1, 1) to (5, 1) inks columns 1..4. The diagonal from (1, 2) to (4, 5) inks (1, 2), (2,
    // 3) and (3, 4) but not (4, 5), yet the pen position still ends at (4, 5).
    canvas.MoveTo(1, 1);
    canvas.LineTo(5, 1);
    canvas.MoveTo(1, 2);
    canvas.LineTo(4, 5);
    EXPECT_EQ(canvas.PenPos(), (TPoint{4, 5}));
    EXPECT_EQ(Art(*bitmap),
              ArtRows(".......", ".####..", ".#.....", "..#....", "...#...", "......."));
}

TEST(Canvas, XorTwiceRestoresThePictureExactly) {
    for (const TPixelFormat format : {pf24bit, pf32bit, pf16bit, pf15bit}) {
        auto bitmap = WhiteBitmap(format, 40, 30);
        PaintPattern(*bitmap);
        const std::vector<uint8_t> before = BlockOf(*bitmap);
        TCanvas& canvas = bitmap->Canvas();
        // XOR with white inverts the pixels under the pen, and a second identical pass inverts
        // them back. The dotted style at width 2 also requires both passes to choose the same
        // dots.
        canvas.Pen = {clWhite, 2, psDot, pmXor};
        canvas.Brush.Style = bsClear;
        const auto draw = [&] {
            canvas.Rectangle(3, 4, 31, 25);
            canvas.MoveTo(0, 29);
            canvas.LineTo(39, 2);
        };
        draw();
        // The first pass must change something, or the equality check after the second pass would
        // prove nothing.
        EXPECT_NE(BlockOf(*bitmap), before) << format;
        draw();
        EXPECT_EQ(BlockOf(*bitmap), before) << format;

        canvas.Pen = {clRed, 3, psSolid, pmXor};
        canvas.Brush = {clBlue, bsSolid};
        canvas.Ellipse(5, 5, 35, 28);
        // The shapes are drawn again in reverse order. The bytes still come back because XOR
        // commutes, as long as each call inks the same pixels both times, fill and outline
        // included.
        canvas.RoundRect(1, 1, 20, 20, 7, 7);
        canvas.RoundRect(1, 1, 20, 20, 7, 7);
        canvas.Ellipse(5, 5, 35, 28);
        EXPECT_EQ(BlockOf(*bitmap), before) << format;
    }
}

TEST(Canvas, WindowOriginShiftsLogicalCoordinates) {
    auto bitmap = WhiteBitmap(pf24bit, 6, 4);
    TCanvas& canvas = bitmap->Canvas();
    // Logical (10, 20) now maps to device (0, 0). The filled rectangle lands on device columns
    // 0..1 of row 0, and the red outline on device columns 3..5 and rows 1..3.
    canvas.SetWindowOrg(10, 20);
    canvas.Brush.Color = clBlack;
    canvas.FillRect(Rect(10, 20, 12, 21));
    canvas.Pen.Color = clRed;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(13, 21, 16, 24);
    EXPECT_EQ(canvas.Pixel(10, 20), clBlack);
    // Logical (0, 0) is device (-10, -20), outside the bitmap, and reads as clNone.
    EXPECT_EQ(canvas.Pixel(0, 0), clNone);
    // ClipRect reports the bitmap's device bounds, 0..6 × 0..4, in logical terms, shifted by the
    // origin.
    EXPECT_EQ(canvas.ClipRect(), Rect(10, 20, 16, 24));
    canvas.SetWindowOrg(0, 0);
    EXPECT_EQ(Art(*bitmap), ArtRows("##....", "...ooo", "...o.o", "...ooo"));
}

TEST(Canvas, ClipRegionsAreCopiedInDeviceCoordinates) {
    auto bitmap = WhiteBitmap(pf24bit, 6, 4);
    TCanvas& canvas = bitmap->Canvas();
    // The region is given in logical coordinates. With the origin at (0, 10), (1, 11)-(3, 13)
    // becomes device (1, 1)-(3, 3), and that device rectangle stays fixed after the origin is
    // reset.
    canvas.SetWindowOrg(0, 10);
    const HRGN region = CreateRectRgn(1, 11, 3, 13);
    canvas.SetClipRegion(region);
    OffsetRgn(region, 2, 0);  // the caller's region moves, the canvas keeps its copy
    canvas.SetWindowOrg(0, 0);
    EXPECT_EQ(canvas.ClipRect(), Rect(1, 1, 3, 3));
    canvas.Brush.Color = clBlack;
    // Every later draw is clipped, including SetPixel at (4, 0) and the ellipse's outline, so only
    // the 2 × 2 clip area turns black.
    canvas.FillRect(Rect(0, 0, 6, 4));
    canvas.SetPixel(4, 0, clRed);
    canvas.Brush.Color = clBlack;
    canvas.Ellipse(0, 0, 6, 4);
    EXPECT_EQ(Art(*bitmap), ArtRows("......", ".##...", ".##...", "......"));
    // A null region removes the clip, and ClipRect covers the whole bitmap again.
    canvas.SetClipRegion(nullptr);
    EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 6, 4));
    // A region lying wholly outside the bitmap leaves an empty clip rectangle.
    canvas.SetClipRegion(CreateRectRgn(10, 10, 20, 20));
    EXPECT_EQ(canvas.ClipRect(), TRect{});
}

TEST(Canvas, CopyRectCopiesStretchesAndMirrors) {
    auto source = WhiteBitmap(pf8bit, 3, 2);
    source->Canvas().SetPixel(0, 0, clBlack);
    source->Canvas().SetPixel(1, 0, clRed);
    source->Canvas().SetPixel(2, 1, clBlack);
    // A destination whose left exceeds its right mirrors horizontally: Rect(4, 0, 1, 2) covers
    // columns 1..3, and source row '#o.' becomes '.o#'. A top below the bottom flips the rows. In
    // "outside", the source columns beyond the 3-pixel source leave the target white.
    struct Case {
        const char* what;
        TRect dest;
        TRect from;
        std::string art;
    } cases[] = {
        {"copy", Rect(1, 1, 4, 3), Rect(0, 0, 3, 2),
         ArtRows("......", ".#o...", "...#..", "......")},
        {"stretch", Rect(0, 0, 6, 4), Rect(0, 0, 3, 2),
         ArtRows("##oo..", "##oo..", "....##", "....##")},
        {"mirror", Rect(4, 0, 1, 2), Rect(0, 0, 3, 2),
         ArtRows("..o#..", ".#....", "......", "......")},
        {"flip", Rect(0, 2, 3, 0), Rect(0, 0, 3, 2),
         ArtRows("..#...", "#o....", "......", "......")},
        {"outside", Rect(0, 0, 4, 2), Rect(1, 0, 5, 2),
         ArtRows("o.....", ".#....", "......", "......")},
    };
    // The 4-bit target also has to produce exactly the same art, going through its palette.
    for (const TPixelFormat format : {pf24bit, pf8bit, pf4bit}) {
        for (const Case& c : cases) {
            auto target = WhiteBitmap(format, 6, 4);
            target->Canvas().CopyRect(c.dest, source->Canvas(), c.from);
            EXPECT_EQ(Art(*target), c.art) << c.what << " format " << format;
        }
    }
}

TEST(Canvas, CopyRectHonoursCopyModeAndOrigins) {
    auto source = WhiteBitmap(pf24bit, 8, 6);
    PaintPattern(*source);
    auto target = WhiteBitmap(pf24bit, 8, 6);
    PaintPattern(*target);
    const std::vector<uint8_t> before = BlockOf(*target);
    TCanvas& canvas = target->Canvas();
    canvas.CopyMode = cmSrcInvert;
    // cmSrcInvert XORs the source into the target, so the same copy done twice restores the target
    // bytes.
    canvas.CopyRect(Rect(1, 1, 7, 5), source->Canvas(), Rect(2, 0, 8, 4));
    EXPECT_NE(BlockOf(*target), before);
    canvas.CopyRect(Rect(1, 1, 7, 5), source->Canvas(), Rect(2, 0, 8, 4));
    EXPECT_EQ(BlockOf(*target), before);

    canvas.CopyMode = cmSrcCopy;
    // Each canvas applies its own origin. Logical (50, 0) on the target is device (0, 0), and
    // logical (3, 102) on the source is device (3, 2).
    source->Canvas().SetWindowOrg(0, 100);
    canvas.SetWindowOrg(50, 0);
    canvas.CopyRect(Rect(50, 0, 51, 1), source->Canvas(), Rect(3, 102, 4, 103));
    EXPECT_EQ(canvas.Pixel(50, 0), source->Canvas().Pixel(3, 102));

    canvas.SetWindowOrg(0, 0);
    // cmBlackness writes black whatever the source pixel holds.
    canvas.CopyMode = cmBlackness;
    canvas.CopyRect(Rect(0, 0, 1, 1), source->Canvas(), Rect(0, 100, 1, 101));
    EXPECT_EQ(canvas.Pixel(0, 0), clBlack);
    // A copy mode the canvas does not know is refused with EInvalidGraphic.
    canvas.CopyMode = 0x123456;
    EXPECT_THROW(canvas.CopyRect(Rect(0, 0, 1, 1), source->Canvas(), Rect(0, 100, 1, 101)),
                 EInvalidGraphic);
}

TEST(Canvas, CopyRectWithinOneBitmapReadsTheRowsBeforeWritingThem) {
    auto bitmap = WhiteBitmap(pf24bit, 4, 4);
    bitmap->Canvas().SetPixel(0, 0, clBlack);
    bitmap->Canvas().SetPixel(1, 1, clRed);
    // Source and destination overlap, offset by (1, 1). Reading before writing sends black (0, 0)
    // to (1, 1), red (1, 1) to (2, 2) and white (2, 2) to (3, 3). Writing each row before reading
    // the next would turn (2, 2) black instead of red.
    bitmap->Canvas().CopyRect(Rect(1, 1, 4, 4), bitmap->Canvas(), Rect(0, 0, 3, 3));
    EXPECT_EQ(Art(*bitmap), ArtRows("#...", ".#..", "..o.", "...."));
}

TEST(Canvas, HalftoneAveragesWhereColorOnColorPicksPixels) {
    auto checker = WhiteBitmap(pf24bit, 2, 2);
    checker->Canvas().SetPixel(0, 0, clBlack);
    checker->Canvas().SetPixel(1, 1, clBlack);
    auto target = WhiteBitmap(pf24bit, 1, 1);
    // HALFTONE averages the checker's two black and two white pixels into one grey near 128.
    // COLORONCOLOR keeps a single source pixel, so its result is pure black or pure white.
    target->Canvas().StretchBltMode = HALFTONE;
    target->Canvas().CopyRect(Rect(0, 0, 1, 1), checker->Canvas(), Rect(0, 0, 2, 2));
    const TColor grey = target->Canvas().Pixel(0, 0);
    EXPECT_NEAR(GetRValue(grey), 128, 2);
    target->Canvas().StretchBltMode = COLORONCOLOR;
    target->Canvas().CopyRect(Rect(0, 0, 1, 1), checker->Canvas(), Rect(0, 0, 2, 2));
    const TColor picked = target->Canvas().Pixel(0, 0);
    EXPECT_TRUE(picked == clBlack || picked == clWhite);
}

TEST(Canvas, StretchDIBitsCountsSourceRowsFromTheFirstStoredRow) {
    // The top two rows of a 4 × 4 tile are used: in a bottom-up DIB they are stored last.
    auto tile = WhiteBitmap(pf24bit, 4, 4);
    tile->Canvas().SetPixel(0, 0, clBlack);
    tile->Canvas().SetPixel(3, 1, clRed);
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = 4;
    header.biHeight = 4;
    header.biPlanes = 1;
    header.biBitCount = 24;
    auto target = WhiteBitmap(pf24bit, 4, 2);
    // The source rectangle Rect(0, 2, 4, 4) counts from the first stored row. The header's
    // positive height marks the tile's bits as bottom-up, so stored rows 2 and 3 are image rows 1
    // and 0.
    target->Canvas().StretchDIBits(Rect(0, 0, 4, 2), Rect(0, 2, 4, 4), header, nullptr,
                                   tile->Bits(), cmSrcCopy);
    EXPECT_EQ(Art(*target), ArtRows("#...", "...o"));

    // A top-down 8-bit DIB with its colour table, scaled up twice.
    const uint8_t rows[2][4] = {{1, 0, 0, 0}, {0, 2, 0, 0}};
    // RGBQUAD lists blue, green, red, so index 0 is white, 1 is black and 2 is red. Each row of
    // two one-byte pixels occupies 4 bytes.
    const RGBQUAD colors[3] = {{255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 255, 0}};
    header.biBitCount = 8;
    header.biWidth = 2;
    // A negative height makes the DIB top-down, so the first array row is the top row.
    header.biHeight = -2;
    header.biClrUsed = 3;
    auto scaled = WhiteBitmap(pf24bit, 4, 4);
    scaled->Canvas().StretchDIBits(Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), header, colors, rows,
                                   cmSrcCopy);
    EXPECT_EQ(Art(*scaled), ArtRows("##..", "##..", "..oo", "..oo"));

    // Compressed bits are refused with EInvalidGraphic.
    header.biCompression = BI_RLE8;
    EXPECT_THROW(scaled->Canvas().StretchDIBits(Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), header, colors,
                                                rows, cmSrcCopy),
                 EInvalidGraphic);
}

TEST(Canvas, DrawingAGraphicHonoursTransparencyAndAlpha) {
    auto sprite = WhiteBitmap(pf24bit, 2, 2);
    sprite->Canvas().SetPixel(0, 0, clRed);
    sprite->Canvas().SetPixel(1, 0, clBlack);
    sprite->Canvas().SetPixel(0, 1, clBlack);  // bottom-left: the automatic key colour
    auto target = WhiteBitmap(pf24bit, 4, 2);
    target->Canvas().Brush.Color = clBlack;
    target->Canvas().FillRect(Rect(0, 0, 4, 2));
    // Transparent is not yet set, so the whole sprite is copied, its white pixel included.
    target->Canvas().Draw(2, 0, *sprite);
    EXPECT_EQ(Art(*target), ArtRows("##o#", "###."));
    sprite->Transparent = true;
    sprite->TransparentColor = clRed;
    // Only the red pixel is skipped, so (0, 0) keeps the black background and the rest of the
    // sprite lands as drawn.
    target->Canvas().Draw(0, 0, *sprite);
    EXPECT_EQ(Art(*target), ArtRows("##o#", "#.#.")) << "red left out";
    // clNone makes the key the sprite's bottom-left pixel, black here. Stretched to twice the
    // width, red covers columns 0..1 of row 0 and white covers columns 2..3 of row 1, while the
    // two black pixels leave what was already there.
    sprite->TransparentColor = clNone;
    target->Canvas().StretchDraw(Rect(0, 0, 4, 2), *sprite);
    EXPECT_EQ(Art(*target), ArtRows("ooo#", "#...")) << "black (bottom-left) left out";

    auto icon = WhiteBitmap(pf32bit, 3, 1);
    uint8_t* p = icon->ScanLine(0);
    // Each pixel takes four bytes with alpha last. Alpha 0 leaves the white background, 255 gives
    // black, and 128 gives 255 × (255 − 128) / 255 = 127 per channel.
    const uint8_t pixels[12] = {0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 128};  // clear, black, half
    std::copy(pixels, pixels + 12, p);
    auto back = WhiteBitmap(pf24bit, 3, 1);
    back->Canvas().AlphaBlend(Rect(0, 0, 3, 1), icon->View());
    EXPECT_EQ(back->Canvas().Pixel(0, 0), clWhite);
    EXPECT_EQ(back->Canvas().Pixel(1, 0), clBlack);
    EXPECT_EQ(back->Canvas().Pixel(2, 0), RGB(127, 127, 127));
}

TEST(Canvas, PixelsReadAndWriteThroughThePalette) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf8bit);
    // The palette is set before SetSize. A write goes through it, so RGB(190, 10, 10) is stored as
    // index 2, the entry (200, 0, 0) closest to it.
    bitmap->SetPalette(CreatePalette({{255, 255, 255, 0}, {10, 20, 30, 0}, {200, 0, 0, 0}}));
    bitmap->SetSize(3, 1);
    TCanvas& canvas = bitmap->Canvas();
    canvas.SetPixel(0, 0, RGB(190, 10, 10));
    canvas.SetPixel(1, 0, 0x01000001);  // palette index 1
    canvas.SetPixel(5, 0, clBlack);     // outside: nothing
    EXPECT_EQ(bitmap->ScanLine(0)[0], 2);
    EXPECT_EQ(canvas.Pixel(1, 0), RGB(10, 20, 30));
    // The pixel never written reads as white.
    EXPECT_EQ(canvas.Pixel(2, 0), clWhite);
    // Reads outside the bitmap, past its right edge or above its top, return clNone.
    EXPECT_EQ(canvas.Pixel(3, 0), clNone);
    EXPECT_EQ(canvas.Pixel(0, -1), clNone);
}

// A palette selected into the canvas names the colours of palette indices, until the one
// before is selected back.
TEST(Canvas, PaletteIndicesNameTheSelectedPalettesColours) {
    auto bitmap = WhiteBitmap(pf24bit, 3, 1);
    TCanvas& canvas = bitmap->Canvas();
    const HPALETTE picture = CreatePalette({{0, 0, 0, 0}, {10, 20, 30, 0}});
    EXPECT_EQ(canvas.SelectedPalette(), nullptr);
    {
        // The selection lasts until the end of this block, where the previous palette, none, is
        // selected back.
        const TPaletteSelection selected(canvas, picture);
        EXPECT_EQ(canvas.SelectedPalette(), picture);
        // Index 1 resolves against the selected palette at the moment of writing. The stored
        // colour therefore stays (10, 20, 30) after the palette is deselected, for SetPixel and
        // for the brush alike.
        canvas.SetPixel(0, 0, 0x01000001);
        canvas.Brush.Color = 0x01000001;
        canvas.FillRect(Rect(1, 0, 2, 1));
    }
    EXPECT_EQ(canvas.SelectedPalette(), nullptr);
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(canvas.Pixel(1, 0), RGB(10, 20, 30));
    // SelectPalette returns the palette it replaces.
    EXPECT_EQ(canvas.SelectPalette(picture), nullptr);
    EXPECT_EQ(canvas.SelectPalette(nullptr), picture);
}

TEST(Canvas, FontSizesConvertBetweenPointsAndPixels) {
    TFont font;
    EXPECT_EQ(font.Name, "ＭＳ Ｐゴシック");
    // Points and pixels convert at 4 pixels to 3 points: 9 pt gives 12 px, stored negative as a
    // character height, −16 gives 12 pt, and 24 pt gives 32 px.
    font.SetSize(9);
    EXPECT_EQ(font.Height(), -12);
    font.SetHeight(-16);
    EXPECT_EQ(font.Size(), 12);
    font.SetSize(24);
    EXPECT_EQ(font.Height(), -32);
    EXPECT_EQ(QFontInfo(QtFont(font)).family(), "IPAPGothic");

    auto bitmap = WhiteBitmap(pf24bit, 10, 10);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Font.SetHeight(30);  // a cell height
    EXPECT_NEAR(canvas.TextHeight("A"), 30, 1);
    canvas.Font.SetHeight(-30);  // a character height: the cell is at least as tall
    EXPECT_GE(canvas.TextHeight("A"), 30);
}

TEST(Canvas, DrawTextMeasuresAndDrawsLinesInsideTheMeasuredRectangle) {
    for (const TPixelFormat format : {pf24bit, pf8bit}) {
        auto bitmap = WhiteBitmap(format, 120, 80);
        TCanvas& canvas = bitmap->Canvas();
        canvas.Font.SetSize(12);
        canvas.Font.Color = clBlack;
        canvas.Brush.Style = bsClear;
        const std::string text = "文字Ag\r\nxy";
        TRect measured = Rect(7, 5, 7, 5);
        // DT_CALCRECT only measures. It widens the rectangle from its top-left corner to the
        // widest line and two line heights, returns that height, and draws nothing.
        const int height = canvas.DrawText(text, measured, DT_CALCRECT | DT_NOPREFIX);
        const int line = canvas.TextHeight(text);
        EXPECT_EQ(height, 2 * line);
        EXPECT_EQ(measured, Rect(7, 5, 7 + canvas.TextWidth("文字Ag"), 5 + 2 * line));
        EXPECT_EQ(Art(*bitmap).find_first_not_of(".\n"), std::string::npos) << "measuring drew";

        // Drawing the same text must keep all of its ink inside the rectangle just measured.
        canvas.DrawText(text, measured, DT_NOPREFIX);
        const InkBox ink = Ink(*bitmap);
        EXPECT_GE(ink.left, measured.Left);
        EXPECT_GE(ink.top, measured.Top);
        EXPECT_LE(ink.right, measured.Right);
        EXPECT_LE(ink.bottom, measured.Bottom);
        // Ink in both lines' bands, all of it black: nothing is antialiased.
        bool first = false;
        bool second = false;
        for (int y = measured.Top; y < measured.Bottom; ++y)
            for (int x = measured.Left; x < measured.Right; ++x) {
                const TColor c = canvas.Pixel(x, y);
                EXPECT_TRUE(c == clBlack || c == clWhite) << x << "," << y;
                // A black pixel above Top + line counts for the first line's band, and any other
                // for the second.
                if (c == clBlack)
                    (y < measured.Top + line ? first : second) = true;
            }
        EXPECT_TRUE(first && second) << format;
    }
}

TEST(Canvas, TextOutFillsTheCellWithASolidBrush) {
    auto bitmap = WhiteBitmap(pf24bit, 60, 30);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Brush.Color = clRed;
    // With the brush left solid, TextOut fills the whole text cell with red. The ink box therefore
    // equals the cell, TextWidth by TextHeight, starting at (4, 3).
    canvas.TextOut(4, 3, "Hi");
    const InkBox ink = Ink(*bitmap);
    EXPECT_EQ(ink.left, 4);
    EXPECT_EQ(ink.top, 3);
    EXPECT_EQ(ink.right, 4 + canvas.TextWidth("Hi"));
    EXPECT_EQ(ink.bottom, 3 + canvas.TextHeight("Hi"));
}

// Read right to left, the text's closing mark stands at its left, as "!a" read left to right.
TEST(Canvas, TextOutReadsRightToLeftWithTheTextFlag) {
    const auto drawn = [](const char* text, unsigned flags) {
        auto bitmap = WhiteBitmap(pf24bit, 40, 20);
        bitmap->Canvas().Font.Color = clBlack;
        bitmap->Canvas().TextFlags = flags;
        bitmap->Canvas().TextOut(4, 2, text);
        return Art(*bitmap);
    };
    // The RTL flag must change the drawing, and the result must match the reversed string drawn
    // left to right.
    EXPECT_EQ(drawn("a!", ETO_RTLREADING), drawn("!a", 0));
    EXPECT_NE(drawn("a!", ETO_RTLREADING), drawn("a!", 0));
}

TEST(Canvas, DrawTextHandlesPrefixesTabsAndWordBreaks) {
    auto bitmap = WhiteBitmap(pf24bit, 10, 10);
    TCanvas& canvas = bitmap->Canvas();
    TRect r = Rect(0, 0, 0, 0);
    // '&&' draws one '&' and '&b' marks b as a prefix, so the measured width is that of '&ab'.
    canvas.DrawText("&&a&b", r, DT_CALCRECT);
    EXPECT_EQ(r.Right, canvas.TextWidth("&ab"));
    // The expected width puts the tab after 'a' as seven spaces, so b starts at character column
    // 8.
    canvas.DrawText("a\tb", r, DT_CALCRECT | DT_EXPANDTABS);
    EXPECT_EQ(r.Right, canvas.TextWidth("a       b"));
    const int word = canvas.TextWidth("word");
    // A box one and a half words wide fits one 'word' per line, so the three words measure three
    // line heights.
    r = Rect(0, 0, word + word / 2, 0);
    EXPECT_EQ(canvas.DrawText("word word word", r, DT_CALCRECT | DT_WORDBREAK),
              3 * canvas.TextHeight("w"));
}
