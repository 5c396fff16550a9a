/*
 * Checks the zoom arithmetic: ClampByte, ZoomedSize and ResampleBilinear. Random24 fills a
 * TBigBitmap with seeded random bytes. ReferenceRow recomputes each output byte by the bilinear
 * formula in doubles, one pixel at a time. ResampleBilinear's bytes are compared with it at every
 * zoom step in ZoomFactors, at arbitrary sizes, on a picture stored as two strips, for palette
 * formats and for extreme values. Further tests pin down the edge columns, rounding of halves,
 * empty results and the errors for bad input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Zoom.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 24-bit picture of random pixels.
std::unique_ptr<TBigBitmap> Random24(int width, int height, unsigned seed) {
    // Three bytes per pixel. The seed makes each picture the same on every run.
    auto big = std::make_unique<TBigBitmap>();
    big->SetBitmaps(width, height, bbpf24bit);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = big->GetScanline(y);
        for (int i = 0; i < 3 * width; ++i)
            row[i] = static_cast<uint8_t>(random());
    }
    return big;
}

// Every pixel's bytes as stored, row by row from the top.
Bytes Pixels(const TBigBitmap& big) {
    // Only 3 × Width bytes are taken from each row, so any padding at a row's end stays out of the
    // comparisons.
    Bytes all;
    for (int y = 0; y < big.Height(); ++y) {
        const uint8_t* row = big.GetScanline(y);
        all.insert(all.end(), row, row + 3 * big.Width());
    }
    return all;
}

// Row j of the resampling written out pixel by pixel, each byte computed on its own.
Bytes ReferenceRow(const TBigBitmap& source, int width, int height, int j) {
    const int sw = source.Width();
    const int sh = source.Height();
    // Result pixel i samples source x = i × sw / width. For example, 2 → 6 samples at 0, 1/3, 2/3,
    // 1 and so on.
    const double rx = static_cast<double>(sw) / width;
    const double ry = static_cast<double>(sh) / height;
    Bytes out;
    for (int i = 0; i < width; ++i) {
        const double sx = i * rx;
        const double sy = j * ry;
        int x0 = static_cast<int>(std::trunc(sx));
        if (x0 < 0)
            x0 = 0;
        // The second neighbour is held at the last column, so a sample past the edge reuses the
        // edge pixel instead of reading beyond it.
        const int x1 = x0 + 1 > sw - 1 ? x0 : x0 + 1;
        int y0 = static_cast<int>(std::trunc(sy));
        if (y0 < 0)
            y0 = 0;
        const int y1 = y0 + 1 > sh - 1 ? y0 : y0 + 1;
        // fx and fy are the weights of the right and lower neighbours; the near neighbours get 1 −
        // fx and 1 − fy.
        const double fx = sx - x0;
        const double fy = sy - y0;
        for (int k = 0; k < 3; ++k) {
            const auto p = [&](int x, int y) { return source.GetScanline(y)[3 * x + k]; };
            const double top = p(x0, y0) * (1 - fx) + p(x1, y0) * fx;
            const double bottom = p(x0, y1) * (1 - fx) + p(x1, y1) * fx;
            const double value = top * (1 - fy) + bottom * fy;
            // std::nearbyint rounds halves to even under the default rounding mode; the result is
            // then clamped to 0..255.
            out.push_back(static_cast<uint8_t>(std::clamp(std::nearbyint(value), 0.0, 255.0)));
        }
    }
    return out;
}

Bytes Reference(const TBigBitmap& source, int width, int height) {
    Bytes out;
    for (int j = 0; j < height; ++j) {
        const Bytes row = ReferenceRow(source, width, height, j);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Bytes RowOf(const TBigBitmap& big, int j) {
    const uint8_t* row = big.GetScanline(j);
    return Bytes(row, row + 3 * big.Width());
}

// Halves go to the even neighbour, so 127.5 → 128 and 126.5 → 126. Values out of range and
// infinity saturate, and NaN is expected to give 0.
TEST(ClampByte, RoundsToTheNearestWithTiesToEvenWithinAByte) {
    const struct {
        double value;
        int expected;
    } cases[] = {
        {127.5, 128},
        {126.5, 126},
        {0.5, 0},
        {1.5, 2},
        {254.5, 254},
        {126.49999, 126},
        {126.5001, 127},
        {-0.4, 0},
        {-3, 0},
        {255.4, 255},
        {255.5, 255},
        {300, 255},
        {-1e300, 0},
        {1e300, 255},
        {std::numeric_limits<double>::infinity(), 255},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampByte(c.value), c.expected) << c.value;
}

// The product is truncated: 7 × 0.75 = 5.25 gives 5, and 3 × 0.25 = 0.75 gives 0.
TEST(ZoomedSize, TruncatesTheProduct) {
    EXPECT_EQ(ZoomedSize(3, 0.25), 0);
    EXPECT_EQ(ZoomedSize(7, 0.75), 5);
    EXPECT_EQ(ZoomedSize(7, 1.5), 10);
    EXPECT_EQ(ZoomedSize(6000, 3), 18000);
    EXPECT_EQ(ZoomedSize(0, 2), 0);
}

// Every zoom step, on sizes that give whole and broken ratios.
TEST(ResampleBilinear, GivesTheFormulasResultForEveryPixel) {
    // A 1 × 1 source has no neighbour in either direction. 17 × 9 and 101 × 37 give ratios that
    // are not whole at most factors.
    const struct {
        int width;
        int height;
    } sizes[] = {{1, 1}, {2, 3}, {3, 1}, {17, 9}, {101, 37}};
    unsigned seed = 1;
    for (const auto& size : sizes) {
        const auto source = Random24(size.width, size.height, seed++);
        for (const double factor : ZoomFactors) {
            const int w = ZoomedSize(size.width, factor);
            const int h = ZoomedSize(size.height, factor);
            const auto result = ResampleBilinear(*source, w, h);
            ASSERT_EQ(result->PixelFormat(), bbpf24bit);
            ASSERT_EQ(result->Width(), w);
            ASSERT_EQ(result->Height(), h);
            EXPECT_TRUE(Pixels(*result) == Reference(*source, w, h))
                << size.width << " x " << size.height << " at " << factor;
        }
    }
}

// A picture of two strips at every zoom step: in full up to 75 %; above, the reference being
// slow, every row that samples the last rows of the first strip or the first rows of the second,
// the first and last rows, and every 97th row.
TEST(ResampleBilinear, GivesTheFormulasResultAcrossStrips) {
    // At 640 × 4500 the bitmap is expected to split into two strips, as the next line asserts.
    // boundary is the index of the second strip's first row.
    const auto source = Random24(640, 4500, 99);
    ASSERT_EQ(source->Bitmaps().size(), 2u);
    const int boundary = source->Bitmaps().front()->Height();
    for (const double factor : ZoomFactors) {
        SCOPED_TRACE(factor);
        const int w = ZoomedSize(source->Width(), factor);
        const int h = ZoomedSize(source->Height(), factor);
        const auto result = ResampleBilinear(*source, w, h);
        ASSERT_EQ(result->Width(), w);
        ASSERT_EQ(result->Height(), h);
        if (factor <= 0.75) {
            EXPECT_TRUE(Pixels(*result) == Reference(*source, w, h));
            continue;
        }
        int acrossBoundary = 0;
        for (int j = 0; j < h; ++j) {
            // This is the source row that result row j samples, found by the same truncation the
            // reference uses.
            const int sourceRow = static_cast<int>(j * (static_cast<double>(source->Height()) / h));
            // Rows sampling from two rows before the boundary to one after it read source rows at
            // or across the join of the strips.
            const bool nearBoundary = sourceRow >= boundary - 2 && sourceRow <= boundary + 1;
            if (!nearBoundary && j % 97 != 0 && j != h - 1)
                continue;
            acrossBoundary += nearBoundary;
            ASSERT_TRUE(RowOf(*result, j) == ReferenceRow(*source, w, h, j)) << "row " << j;
        }
        // At least four such rows per factor makes sure the join was really checked, not skipped
        // by the sampling.
        EXPECT_GE(acrossBoundary, 4);
    }
}

// Pixels of 0 and 255 side by side give values at the ends of the byte's range, where
// rounding errors of the interpolation must not carry a value over 255.
TEST(ResampleBilinear, ExtremePixelsGiveTheFormulasResult) {
    // A fill of −1 turns each random byte into 0 or 255, putting both extremes side by side. 0 and
    // 255 fill the whole picture with one value.
    for (const int fill : {0, 255, -1}) {
        auto source = Random24(23, 19, 11);
        for (int y = 0; y < 19; ++y) {
            uint8_t* row = source->GetScanline(y);
            for (int i = 0; i < 3 * 23; ++i)
                row[i] = fill >= 0 ? static_cast<uint8_t>(fill) : row[i] < 128 ? 0 : 255;
        }
        // Each height is half as much again as its width, so x and y use different ratios.
        for (const int size : {7, 29, 61, 70})
            EXPECT_TRUE(Pixels(*ResampleBilinear(*source, size, 3 * size / 2)) ==
                        Reference(*source, size, 3 * size / 2))
                << fill << " to " << size;
    }
}

TEST(ResampleBilinear, ToAnySizeGivesTheFormulasResult) {
    const auto source = Random24(13, 11, 7);
    const struct {
        int width;
        int height;
    } targets[] = {{1, 1}, {5, 29}, {40, 2}, {13, 11}, {1, 40}, {97, 3}};
    for (const auto& t : targets)
        EXPECT_TRUE(Pixels(*ResampleBilinear(*source, t.width, t.height)) ==
                    Reference(*source, t.width, t.height))
            << t.width << " x " << t.height;
}

TEST(ResampleBilinear, AtTheSameSizeCopiesThePicture) {
    const auto source = Random24(31, 23, 3);
    // At equal size every sample falls on a whole source pixel with zero weight on the neighbour,
    // so the result must match the source byte for byte.
    EXPECT_TRUE(Pixels(*ResampleBilinear(*source, 31, 23)) == Pixels(*source));
}

// At 300 % the last result columns sample past the last source column; the value there must
// come from the last column itself, whatever lies beyond it in memory.
TEST(ResampleBilinear, TheLastColumnsRepeatTheLastSourceColumn) {
    TBigBitmap source;
    source.SetBitmaps(2, 1, bbpf24bit);
    const uint8_t pixels[] = {0, 0, 0, 90, 150, 210};
    std::memcpy(source.GetScanline(0), pixels, sizeof pixels);
    const Bytes result = Pixels(*ResampleBilinear(source, 6, 3));
    // Columns sample at 0, 1/3, 2/3, 1, 4/3, 5/3; from x = 1 on there is only the last column.
    const Bytes firstRow = {0,  0,   0,   30, 50,  70,  60, 100, 140,
                            90, 150, 210, 90, 150, 210, 90, 150, 210};
    EXPECT_TRUE(Bytes(result.begin(), result.begin() + 18) == firstRow);
    // With one source row, every result row repeats it, so the third row (bytes 36 on) must equal
    // the first.
    EXPECT_TRUE(Bytes(result.begin() + 36, result.end()) == firstRow);
}

// Between two pixels 255 and 0 half way across, the value is 127.5, stored as 128; between
// 253 and 0 it is 126.5, stored as 126.
TEST(ResampleBilinear, HalfwayValuesRoundToEven) {
    TBigBitmap source;
    source.SetBitmaps(2, 1, bbpf24bit);
    // Blue goes from 255 to 0, green from 253 to 0 and red from 1 to 0. Result pixel 1 samples at
    // x = 0.5, so its red byte is 0.5, rounded to 0.
    const uint8_t pixels[] = {255, 253, 1, 0, 0, 0};
    std::memcpy(source.GetScanline(0), pixels, sizeof pixels);
    const Bytes result = Pixels(*ResampleBilinear(source, 4, 1));
    EXPECT_EQ(result[3], 128);
    EXPECT_EQ(result[4], 126);
    EXPECT_EQ(result[5], 0);  // 0.5
}

// Palette pictures are sampled through their palette: the result equals the resampling of
// the same picture in 24 bits.
TEST(ResampleBilinear, SamplesPalettePicturesThroughTheirColours) {
    const struct {
        TBBPixelFormat format;
        int colors;
    } cases[] = {{bbpf1bit, 2}, {bbpf4bit, 16}, {bbpf8bit, 256}, {bbpf8bit, 5}};
    for (const auto& c : cases) {
        std::mt19937 random(static_cast<unsigned>(c.colors));
        // Random palette colours. With 5 colours in 8 bits, most indices lie past the palette's
        // end.
        std::vector<TPaletteEntry> entries(static_cast<size_t>(c.colors));
        for (auto& e : entries)
            e = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                 static_cast<uint8_t>(random()), 0};
        const int width = 21;
        const int height = 9;
        TBigBitmap indexed;
        indexed.SetBitmaps(width, height, c.format);
        indexed.SetPalette(CreatePalette(entries));
        TBigBitmap rgb;
        rgb.SetBitmaps(width, height, bbpf24bit);
        const int bits = GetPixelBits(c.format);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = indexed.GetScanline(y);
            // Each row is cleared first because the indices are ORed into it.
            std::memset(row, 0, static_cast<size_t>((width * bits + 7) / 8));
            for (int x = 0; x < width; ++x) {
                // An index beyond a short palette shows black.
                const int index = static_cast<int>(random() % (1u << bits));
                const int bit = x * bits;
                // Indices are packed from the high bit. In 4 bits, x = 1 lands in the low nibble
                // of byte 0, shifted by 8 − 4 − 4 = 0.
                row[bit / 8] |= static_cast<uint8_t>(index << (8 - bits - bit % 8));
                const TPaletteEntry e =
                    index < c.colors ? entries[static_cast<size_t>(index)] : TPaletteEntry{};
                // The same colour goes into the 24-bit copy in blue, green, red order, and that
                // copy is the reference's input.
                uint8_t* pixel = rgb.GetScanline(y) + 3 * x;
                pixel[0] = e.peBlue;
                pixel[1] = e.peGreen;
                pixel[2] = e.peRed;
            }
        }
        for (const double factor : ZoomFactors) {
            const int w = ZoomedSize(width, factor);
            const int h = ZoomedSize(height, factor);
            const auto result = ResampleBilinear(indexed, w, h);
            EXPECT_EQ(result->PixelFormat(), bbpf24bit);
            EXPECT_TRUE(Pixels(*result) == Reference(rgb, w, h)) << c.colors << " at " << factor;
        }
    }
}

TEST(ResampleBilinear, AnEmptyResultNeedsNoPixels) {
    const auto source = Random24(3, 2, 5);
    // 3 × 0.25 and 2 × 0.25 both truncate to 0, which gives an empty result that is still 24-bit.
    const auto result = ResampleBilinear(*source, ZoomedSize(3, 0.25), ZoomedSize(2, 0.25));
    EXPECT_EQ(result->Width(), 0);
    EXPECT_EQ(result->Height(), 0);
    EXPECT_EQ(result->PixelFormat(), bbpf24bit);
    EXPECT_EQ(ResampleBilinear(TBigBitmap(), 0, 0)->Width(), 0);
}

// Negative sizes and an empty source with a non-empty target are expected to raise EResampleError
// with a fixed message. An empty source resampled to 0 × 0 is accepted, as the test above shows.
TEST(ResampleBilinear, RefusesWhatCannotBeResampled) {
    const auto source = Random24(3, 2, 5);
    const struct {
        const TBigBitmap* source;
        int width;
        int height;
        const char* message;
    } cases[] = {
        {source.get(), -1, 2, "ResampleBilinear: Invalid Size"},
        {source.get(), 2, -1, "ResampleBilinear: Invalid Size"},
    };
    for (const auto& c : cases) {
        try {
            ResampleBilinear(*c.source, c.width, c.height);
            ADD_FAILURE() << c.width << " x " << c.height << " was taken";
        } catch (const EResampleError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    try {
        ResampleBilinear(TBigBitmap(), 4, 4);
        ADD_FAILURE() << "an empty source was resampled";
    } catch (const EResampleError& e) {
        EXPECT_EQ(e.Message(), "ResampleBilinear: Empty Source");
    }
}

}  // namespace
