/*
 * Checks TBigBitmap, which holds one picture as a list of platform bitmap strips, each cut so that
 * its rows fit within 8 MiB. Most tests build a BMP file in memory with TBmpBuilder and read it
 * through LoadFromStream. They then compare the pixels, read top row first as red, green and blue,
 * with hand-worked values. Other tests compare the bytes from Saved with a second load, or with
 * the header fields read back. Further tests cover strip layout, scanline lookup, refused loads
 * that must leave the old picture in place, clipboard blocks and Assign with platform bitmaps. The
 * helpers in the anonymous namespace serve all tests and share no state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BigBitmap.h"
#include "BigBitmapRGB.h"
#include "BmpBuilder.h"
#include "Clipboard.h"
#include "ExpectError.h"
#include "RLECases.h"
#include "TestPictures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 24-bit picture whose pixel (x, y) has blue x, green y and red x + y (all mod 256).
TBmpBuilder Gradient24(int width, int height) {
    TBmpBuilder bmp;
    bmp.Width = width;
    bmp.Height = height;
    // Rows are padded to a multiple of 4 bytes, so a width of 3 gives 9 bytes of pixels in a
    // 12-byte row.
    const int64_t rowSize = BytesPerRow(width, 24);
    bmp.Pixels.assign(static_cast<size_t>(rowSize * height), 0);
    for (int y = 0; y < height; ++y) {
        // Bottom-up: stored row 0 is the picture's last row.
        uint8_t* row = bmp.Pixels.data() + (height - 1 - y) * rowSize;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(x);
            row[3 * x + 1] = static_cast<uint8_t>(y);
            row[3 * x + 2] = static_cast<uint8_t>(x + y);
        }
    }
    return bmp;
}

// The same picture stored top-down.
TBmpBuilder TopDown(TBmpBuilder bmp) {
    // A negative height marks a top-down BMP, so rows are copied in reverse order and the height
    // sign is flipped; the pixel values stay the same.
    const int64_t rowSize = BytesPerRow(bmp.Width, bmp.BitCount);
    Bytes flipped(bmp.Pixels.size());
    for (int y = 0; y < bmp.Height; ++y)
        std::memcpy(flipped.data() + y * rowSize,
                    bmp.Pixels.data() + (bmp.Height - 1 - y) * rowSize,
                    static_cast<size_t>(rowSize));
    bmp.Pixels = std::move(flipped);
    bmp.Height = -bmp.Height;
    return bmp;
}

void Load(TBigBitmap& big, const TBmpBuilder& bmp) {
    // The builder serialises a whole BMP file, file header included, into a fresh stream, so each
    // call loads from position 0.
    TMemoryStream stream = bmp.Stream();
    big.LoadFromStream(stream);
}

// Every pixel as red, green, blue, row by row from the top.
Bytes Pixels(const TBigBitmap& big) {
    // RGBRowOf gives red, green, blue per pixel whatever the strip's own format, so pictures of
    // different bit counts compare as plain bytes.
    Bytes all;
    for (int y = 0; y < big.Height(); ++y) {
        const Bytes row = RGBRowOf(big, y);
        all.insert(all.end(), row.begin(), row.end());
    }
    return all;
}

// A copy of a field of a packed header, which cannot be bound to a reference.
template <typename T>
T Field(T value) {
    return value;
}

// A persistent type that is neither kind of bitmap, used to make Assign and AssignTo fail with
// EConvertError.
struct TUnrelated : TPersistent {
    std::string ClassName() const override { return "TUnrelated"; }
};

// Counts change notifications.
struct ChangeCounter {
    int changes = 0;
    // Replaces the graphic's OnChange handler, and the lambda captures this, so the counter must
    // outlive any change to that graphic.
    explicit ChangeCounter(TGraphic& graphic) {
        graphic.OnChange = [this](TObject*) { ++changes; };
    }
};

}  // namespace

TEST(BigBitmap, StartsEmpty) {
    TBigBitmap big;
    EXPECT_TRUE(big.Empty());
    EXPECT_EQ(big.Width(), 0);
    EXPECT_EQ(big.Height(), 0);
    EXPECT_EQ(big.PixelFormat(), bbpf8bit);
    EXPECT_EQ(big.DrawMode, 0);
    EXPECT_FALSE(big.CoarseDraw);
    EXPECT_FALSE(big.KeepCanvasSettings);
    EXPECT_EQ(big.Palette(), nullptr);
    EXPECT_TRUE(big.Bitmaps().empty());
    EXPECT_EQ(&big.Canvas().Bitmap(), &big);
    EXPECT_TRUE(Saved(big).empty());

    // The block is allocated first so that a null result shows that SaveToClipboardFormat wrote
    // data rather than leaving it as it was.
    uint16_t format = 0;
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, 4);
    HPALETTE palette;
    big.SaveToClipboardFormat(format, data, palette);
    EXPECT_EQ(format, CF_DIB);
    EXPECT_EQ(data, nullptr);
}

TEST(BigBitmap, PixelFormatMapping) {
    const struct {
        TBBPixelFormat big;
        int bits;
        TPixelFormat platform;
    } cases[] = {{bbpf1bit, 1, pf1bit},
                 {bbpf4bit, 4, pf4bit},
                 {bbpf8bit, 8, pf8bit},
                 {bbpf24bit, 24, pf24bit}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetPixelBits(c.big), c.bits);
        EXPECT_EQ(BBPixelFormatToPixelFormat(c.big), c.platform);
        EXPECT_EQ(PixelFormatToBBPixelFormat(c.platform), c.big);
    }
    // A value outside the four formats listed in cases, used to reach the error branch of each
    // mapping function.
    const auto invalid = static_cast<TBBPixelFormat>(4);
    ExpectError<EBigBitmapError>([&] { GetPixelBits(invalid); },
                                 "TBigBitmap.GetPixelBits: Invalid Pixel Format");
    ExpectError<EBigBitmapError>([&] { BBPixelFormatToPixelFormat(invalid); },
                                 "BBPixelFormatToPixelFormat: Invalid Pixel Format");
    // Only the 1-, 4-, 8- and 24-bit platform formats have a big-bitmap counterpart; every other
    // listed platform format is refused.
    for (TPixelFormat refused : {pfDevice, pf15bit, pf16bit, pf32bit, pfCustom})
        ExpectError<EBigBitmapError>([&] { PixelFormatToBBPixelFormat(refused); },
                                     "PixelFormatToBBPixelFormat: Invalid Pixel Format");
    TBigBitmap big;
    // SetPixelFormat reports the GetPixelBits message, which shows that it validates through
    // GetPixelBits.
    ExpectError<EBigBitmapError>([&] { big.SetPixelFormat(invalid); },
                                 "TBigBitmap.GetPixelBits: Invalid Pixel Format");
}

TEST(BigBitmap, StripsAreCutAt8MiB) {
    TBigBitmap big;
    // A 24-bit row of 1000 pixels is 3000 bytes, and 8,388,608 / 3000 = 2796 whole rows per strip,
    // so 6000 rows give 2796 + 2796 + 408.
    big.SetBitmaps(1000, 6000, bbpf24bit);
    ASSERT_EQ(big.Bitmaps().size(), 3u);
    EXPECT_EQ(big.Bitmaps()[0]->Height(), 2796);
    EXPECT_EQ(big.Bitmaps()[1]->Height(), 2796);
    EXPECT_EQ(big.Bitmaps()[2]->Height(), 408);
    for (const auto& strip : big.Bitmaps()) {
        EXPECT_EQ(strip->Width(), 1000);
        EXPECT_EQ(strip->PixelFormat(), pf24bit);
    }
    // GetScanline maps a picture row to strip row / 2796 and line row % 2796; row 2796 is the
    // first line of the second strip.
    EXPECT_EQ(big.GetScanline(2796), big.Bitmaps()[1]->ScanLine(0));
    EXPECT_EQ(big.GetScanline(2795), big.Bitmaps()[0]->ScanLine(2795));
    EXPECT_EQ(big.GetScanline(5999), big.Bitmaps()[2]->ScanLine(407));
}

TEST(BigBitmap, GetScanlineErrors) {
    TBigBitmap big;
    ExpectError<EBigBitmapError>([&] { big.GetScanline(0); },
                                 "TBigBitmap.GetScanline: No Bitomaps");
    big.SetBitmaps(4, 3, bbpf8bit);
    // Valid rows run from 0 to Height - 1, so both -1 and 3 lie just outside a 3-row picture.
    for (int row : {-1, 3})
        ExpectError<EBigBitmapError>([&] { big.GetScanline(row); },
                                     "TBigBitmap.GetScanline: Index is out of Range");
}

TEST(BigBitmap, SizeAndFormatSettersRebuildWhiteStrips) {
    TBigBitmap big;
    ChangeCounter counter(big);
    // Setting only the width leaves no strips, because the height is still 0, yet it counts as one
    // change and marks the palette modified.
    big.SetWidth(5);
    EXPECT_TRUE(big.Bitmaps().empty());
    EXPECT_EQ(big.Width(), 5);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_TRUE(big.PaletteModified);
    big.SetHeight(3);
    ASSERT_EQ(big.Bitmaps().size(), 1u);
    EXPECT_EQ(big.PixelFormat(), bbpf8bit);

    // Each format change rebuilds the strips filled white, which reads 255 in every channel at
    // every bit count.
    for (TBBPixelFormat format : {bbpf1bit, bbpf4bit, bbpf8bit, bbpf24bit}) {
        SCOPED_TRACE(GetPixelBits(format));
        big.SetPixelFormat(format);
        EXPECT_EQ(big.PixelFormat(), format);
        EXPECT_EQ(big.Bitmaps().front()->PixelFormat(), BBPixelFormatToPixelFormat(format));
        EXPECT_EQ(Pixels(big), Bytes(5 * 3 * 3, 255));
    }
    // One change each for the width and the height, plus four format changes, gives 6.
    EXPECT_EQ(counter.changes, 6);
}

TEST(BigBitmap, SetBitmapsRefusesNegativeSizesAndKeepsThePicture) {
    TBigBitmap big;
    Load(big, Gradient24(3, 2));
    const Bytes before = Saved(big);
    ExpectError<EBigBitmapError>([&] { big.SetBitmaps(-1, 2, bbpf24bit); },
                                 "TBigBitmap.SetBitmaps: Negative Width");
    ExpectError<EBigBitmapError>([&] { big.SetBitmaps(2, -1, bbpf24bit); },
                                 "TBigBitmap.SetBitmaps: Negative Height");
    // A row of more than 8 MiB would give strips of no rows.
    ExpectError<EBigBitmapError>([&] { big.SetBitmaps(2'796'300, 1, bbpf24bit); },
                                 "TBigBitmap.SetBitmaps: Too Big Width or Too Many Pixel Bits");
    // Each refusal is raised before anything is replaced, so the loaded 3 × 2 picture saves
    // unchanged.
    EXPECT_EQ(Saved(big), before);
}

TEST(BigBitmap, LoadsEachBitCount) {
    struct Case {
        const char* name;
        TBmpBuilder bmp;
        TBBPixelFormat format;
        Bytes rgb;  // top row first
    };
    std::vector<Case> cases;
    {
        TBmpBuilder b;
        b.BitCount = 1;
        b.Width = 3;
        b.ColorsUsed = 2;
        // Quad takes red, green, blue, as the expected bytes show: index 0 reads 10, 20, 30.
        b.Colors = {Quad(10, 20, 30), Quad(200, 210, 220)};
        // Each 1-bit row pads to 4 bytes; 0xA0 is bits 1 0 1 and 0x40 is 0 1 0, read from the high
        // bit, and the first stored row is the bottom one.
        b.Pixels = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};  // bottom row 1 0 1, top row 0 1 0
        cases.push_back(
            {"1 bit",
             b,
             bbpf1bit,
             {10, 20, 30, 200, 210, 220, 10, 20, 30, 200, 210, 220, 10, 20, 30, 200, 210, 220}});
    }
    {
        TBmpBuilder b;
        b.BitCount = 4;
        b.Width = 3;
        b.Height = 1;
        b.ColorsUsed = 3;
        b.Colors = {Quad(1, 1, 1), Quad(2, 2, 2), Quad(3, 3, 3)};
        // Nibbles are read high first: 0x21 gives indices 2 and 1, and the next byte's high nibble
        // gives index 0.
        b.Pixels = {0x21, 0x00, 0, 0};
        cases.push_back({"4 bit", b, bbpf4bit, {3, 3, 3, 2, 2, 2, 1, 1, 1}});
    }
    {
        TBmpBuilder b;
        b.BitCount = 8;
        b.Width = 2;
        b.Height = 1;
        b.ColorsUsed = 2;
        b.Colors = {Quad(5, 6, 7), Quad(8, 9, 10)};
        b.Pixels = {1, 0, 0, 0};
        cases.push_back({"8 bit", b, bbpf8bit, {8, 9, 10, 5, 6, 7}});
    }
    {
        TBmpBuilder b;
        b.BitCount = 16;
        b.Width = 1;
        b.Height = 1;
        // Little-endian 0x7C00 sets all five red bits of the default 5-5-5 layout; the full
        // channel widens to 255, and the picture becomes 24-bit.
        b.Pixels = {0x00, 0x7C, 0, 0};  // 5-5-5 red
        cases.push_back({"16 bit", b, bbpf24bit, {255, 0, 0}});
    }
    {
        TBmpBuilder b;
        b.BitCount = 32;
        b.Width = 1;
        b.Height = 1;
        b.Compression = BI_BITFIELDS;
        // With these masks the little-endian pixel 0x01020300 gives red 1, green 2 and blue 3.
        b.Masks = {0xFF000000, 0xFF0000, 0xFF00};
        b.Pixels = {0, 3, 2, 1};
        cases.push_back({"32 bit fields", b, bbpf24bit, {1, 2, 3}});
    }
    {
        TBmpBuilder b;
        b.BitCount = 8;
        b.Compression = BI_RLE8;
        b.Width = 2;
        b.Height = 2;
        b.ColorsUsed = 2;
        b.Colors = {Quad(0, 0, 0), Quad(9, 9, 9)};
        // Run of 2 with index 1, end of line (0, 0), runs of 1 with index 0 and index 1, then end
        // of bitmap (0, 1).
        b.Pixels = {2, 1, 0, 0, 1, 0, 1, 1, 0, 1};  // bottom row 1 1, top row 0 1
        cases.push_back({"RLE8", b, bbpf8bit, {0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9}});
    }
    {
        TBmpBuilder b;
        b.BitCount = 4;
        b.Compression = BI_RLE4;
        b.Width = 3;
        b.Height = 1;
        b.ColorsUsed = 2;
        b.Colors = {Quad(0, 0, 0), Quad(7, 7, 7)};
        // One run of 3 pixels alternates the nibbles of 0x10, giving indices 1, 0, 1; the 0, 1
        // pair ends the bitmap.
        b.Pixels = {3, 0x10, 0, 1};
        cases.push_back({"RLE4", b, bbpf4bit, {7, 7, 7, 0, 0, 0, 7, 7, 7}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBigBitmap big;
        Load(big, c.bmp);
        EXPECT_EQ(big.Width(), c.bmp.Width);
        // A top-down file has a negative header height, but the loaded picture height is always
        // positive.
        EXPECT_EQ(big.Height(), std::abs(c.bmp.Height));
        EXPECT_EQ(big.PixelFormat(), c.format);
        EXPECT_EQ(Pixels(big), c.rgb);
    }
}

TEST(BigBitmap, TopDownAndBottomUpGiveTheSamePictureAcrossStrips) {
    // Rows of 3,000,000 bytes: strips of 2 rows, so 5 rows make 3 strips.
    const TBmpBuilder bottomUp = Gradient24(1'000'000, 5);
    TBigBitmap a;
    Load(a, bottomUp);
    TBigBitmap b;
    Load(b, TopDown(bottomUp));
    ASSERT_EQ(a.Bitmaps().size(), 3u);
    ASSERT_EQ(b.Bitmaps().size(), 3u);
    for (int y = 0; y < 5; ++y) {
        SCOPED_TRACE(y);
        const uint8_t* row = a.GetScanline(y);
        // GetScanline exposes the stored blue, green, red order, so byte 0 of pixel 777 is its
        // blue, 777 mod 256.
        EXPECT_EQ(row[3 * 777 + 0], uint8_t(777));
        EXPECT_EQ(row[3 * 777 + 1], y);
        EXPECT_EQ(std::memcmp(row, b.GetScanline(y), 3'000'000), 0);
    }
    // Both storage orders save the same bytes, since saving always writes bottom-up.
    EXPECT_EQ(Saved(a), Saved(b));
}

TEST(BigBitmap, ReadsAnotherProgramsRLERowsThatCodeTheirPadding) {
    for (const int width : kForeignRLEWidths) {
        SCOPED_TRACE(width);
        TMemoryStream stream;
        stream.LoadFromFile(ForeignRLEFile(width));
        TBigBitmap big;
        big.LoadFromStream(stream);
        ASSERT_EQ(big.Width(), width);
        ASSERT_EQ(big.Height(), kForeignRLEHeight);
        EXPECT_EQ(big.PixelFormat(), bbpf8bit);
        for (int y = 0; y < kForeignRLEHeight; ++y) {
            const std::vector<uint8_t> rgb = RGBRowOf(big, y);
            for (int x = 0; x < width; ++x) {
                // The expected colour packs red in bits 0 to 7, green in bits 8 to 15 and blue in
                // bits 16 to 23, matching the shifts below.
                const uint32_t color = ForeignRLEColor(x, y);
                const uint8_t* p = &rgb[static_cast<size_t>(3 * x)];
                ASSERT_EQ(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16, color)
                    << x << ", " << y;
            }
        }
    }
}

TEST(BigBitmap, ZeroSizedImagesLoadEmpty) {
    // Either dimension being 0 gives an empty picture with no strips, but the header's width and
    // height are still reported.
    for (auto [width, height] : {std::pair{0, 3}, std::pair{3, 0}}) {
        TBmpBuilder bmp;
        bmp.Width = width;
        bmp.Height = height;
        TBigBitmap big;
        Load(big, bmp);
        EXPECT_TRUE(big.Empty());
        EXPECT_TRUE(big.Bitmaps().empty());
        EXPECT_EQ(big.Width(), width);
        EXPECT_EQ(big.Height(), height);
        EXPECT_EQ(big.PixelFormat(), bbpf24bit);
    }
}

TEST(BigBitmap, LoadRefusals) {
    struct Case {
        const char* name;
        std::function<void(TBmpBuilder&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"pixels shorter than the rows", [](TBmpBuilder& b) { b.Pixels.resize(20); },
         "TBigBitmap.LoadFromStream: Pixel Data is Too Short"},
        {"file size ends before the pixels", [](TBmpBuilder& b) { b.FileSizeAdjust = -30; },
         "TBigBitmap.LoadFromStream: Pixel Data is Too Short"},
        {"JPEG compression", [](TBmpBuilder& b) { b.Compression = 4; },
         "TBigBitmap.LoadFromStream: Unsupported Compression"},
        {"RLE8 with 32 bits",
         [](TBmpBuilder& b) {
             b.BitCount = 32;
             b.Compression = BI_RLE8;
         },
         "TBigBitmap.LoadFromStream: Unsupported Compression"},
        {"RLE4 with 8 bits",
         [](TBmpBuilder& b) {
             b.BitCount = 8;
             b.Compression = BI_RLE4;
             b.ColorsUsed = 1;
             b.Colors = {Quad(1, 2, 3)};
         },
         "Convert4BitRLETo4BitRGB: Invalid Bitcount & Compression Combination"},
        {"row over 8 MiB",
         [](TBmpBuilder& b) {
             b.Width = 2'796'300;
             b.Height = 1;
             b.Pixels.assign(static_cast<size_t>(BytesPerRow(b.Width, 24)), 0);
         },
         "TBigBitmap.LoadFromStream: Too Big Width or Too Many Pixel Bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case changes the same valid 4 × 2 picture, so each failure comes from that one
        // change alone.
        TBmpBuilder bmp = Gradient24(4, 2);
        c.change(bmp);
        TBigBitmap big;
        TMemoryStream stream = bmp.Stream();
        try {
            big.LoadFromStream(stream);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // A load into a fresh bitmap that fails leaves it empty rather than partly filled.
        EXPECT_TRUE(big.Empty());
    }
}

TEST(BigBitmap, FailedLoadKeepsThePreviousPicture) {
    TBigBitmap big;
    Load(big, Gradient24(7, 5));
    ChangeCounter counter(big);
    const Bytes before = Saved(big);
    const Bytes file = Gradient24(9, 9).Bytes();
    // The cut points fall in the file header, the info header and the pixels; the last one drops
    // only the final byte.
    for (size_t size : {size_t{0}, size_t{10}, size_t{40}, size_t{60}, file.size() - 1}) {
        TMemoryStream truncated = StreamOf(Bytes(file.begin(), file.begin() + size));
        EXPECT_THROW(big.LoadFromStream(truncated), EReadError) << size;
    }
    EXPECT_EQ(Saved(big), before);
    EXPECT_EQ(big.Width(), 7);
    // A failed load sends no change notification, and it leaves the 7 × 5 picture and its saved
    // bytes as they were.
    EXPECT_EQ(counter.changes, 0);
}

TEST(BigBitmap, LoadLeavesTheStreamBehindTheImage) {
    TBmpBuilder bmp = Gradient24(2, 2);
    Bytes bytes = bmp.Bytes();
    bytes.push_back(0x5A);
    TMemoryStream stream = StreamOf(bytes);
    TBigBitmap big;
    big.LoadFromStream(stream);
    // The stream stops right after the image, before the one extra byte, so data that follows can
    // still be read.
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(bytes.size()) - 1);
}

TEST(BigBitmap, SaveToStreamWritesABottomUpBmp) {
    TBmpBuilder bmp;
    bmp.BitCount = 4;
    bmp.Width = 3;
    bmp.Height = -2;  // top-down in, bottom-up out
    bmp.ColorsUsed = 2;
    bmp.Colors = {Quad(1, 2, 3), Quad(4, 5, 6)};
    // Top row indices 0 1 0 from 0x01, 0x00; bottom row 1 0 1 from 0x10, 0x10; each row is padded
    // to 4 bytes.
    bmp.Pixels = {0x01, 0x00, 0, 0, 0x10, 0x10, 0, 0};
    TBigBitmap big;
    Load(big, bmp);
    const Bytes saved = Saved(big);

    const int n = big.Bitmaps().front()->ColorTableCount();
    ASSERT_GE(n, 2);
    // 14 bytes of file header, 40 of info header, n four-byte colours, then two 4-byte rows.
    ASSERT_EQ(saved.size(), static_cast<size_t>(54 + 4 * n + 8));
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    std::memcpy(&file, saved.data(), 14);
    std::memcpy(&info, saved.data() + 14, 40);
    EXPECT_EQ(Field(file.bfType), kBitmapFileType);
    EXPECT_EQ(Field(file.bfSize), saved.size());
    EXPECT_EQ(Field(file.bfOffBits), static_cast<uint32_t>(54 + 4 * n));
    EXPECT_EQ(Field(info.biSize), 40u);
    EXPECT_EQ(Field(info.biWidth), 3);
    EXPECT_EQ(Field(info.biHeight), 2);
    EXPECT_EQ(Field(info.biPlanes), 1);
    EXPECT_EQ(Field(info.biBitCount), 4);
    EXPECT_EQ(Field(info.biCompression), BI_RGB);
    EXPECT_EQ(Field(info.biClrUsed), static_cast<uint32_t>(n));
    // Palette entries are stored as blue, green, red and a zero byte, so Quad(1, 2, 3) becomes 3,
    // 2, 1, 0.
    EXPECT_EQ(Bytes(saved.begin() + 54, saved.begin() + 62), (Bytes{3, 2, 1, 0, 6, 5, 4, 0}));
    // The rows come out bottom-up: the bottom row (0x10, 0x10) first, then the top row.
    EXPECT_EQ(Bytes(saved.end() - 8, saved.end()), (Bytes{0x10, 0x10, 0, 0, 0x01, 0x00, 0, 0}));

    TBigBitmap again;
    TMemoryStream stream = StreamOf(saved);
    again.LoadFromStream(stream);
    EXPECT_EQ(Pixels(again), Pixels(big));
}

TEST(BigBitmap, SaveAndLoadRoundTripAcrossStrips) {
    const TBmpBuilder bmp = Gradient24(1'000'000, 5);
    TBigBitmap big;
    Load(big, bmp);
    const Bytes saved = Saved(big);
    const Bytes original = bmp.Bytes();
    ASSERT_EQ(saved.size(), original.size());
    // Only the bytes after the 54 header bytes must match the builder's file; the reload must then
    // save the very same bytes.
    EXPECT_TRUE(std::equal(saved.begin() + 54, saved.end(), original.begin() + 54));
    TBigBitmap again;
    TMemoryStream stream = StreamOf(saved);
    again.LoadFromStream(stream);
    EXPECT_EQ(Saved(again), saved);
}

TEST(BigBitmap, PackedDIBFileHeader) {
    struct Case {
        const char* name;
        uint32_t headerSize;
        uint16_t planes;
        uint16_t bits;
        uint32_t compression;
        uint32_t colorsUsed;
        uint32_t offset;
    };
    const std::vector<Case> cases = {
        {"4 bit, colours used 0", 40, 1, 4, BI_RGB, 0, 40 + 64 + 14},
        {"1 bit", 40, 1, 1, BI_RGB, 0, 40 + 8 + 14},
        {"8 bit", 40, 1, 8, BI_RGB, 0, 40 + 1024 + 14},
        {"8 bit, 3 colours", 40, 1, 8, BI_RGB, 3, 40 + 12 + 14},
        {"24 bit", 40, 1, 24, BI_RGB, 0, 40 + 14},
        {"16 bit fields", 40, 1, 16, BI_BITFIELDS, 0, 40 + 12 + 14},
        {"32 bit fields, long header", 124, 1, 32, BI_BITFIELDS, 0, 124 + 14},
        {"core 8 bit", 12, 1, 8, 0, 0, 12 + 768 + 14},
        {"core 4 bit", 12, 1, 4, 0, 0, 12 + 48 + 14},
        {"core 24 bit", 12, 1, 24, 0, 0, 12 + 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes block(2000, 0);
        std::memcpy(block.data(), &c.headerSize, 4);
        if (c.headerSize == 12) {
            std::memcpy(block.data() + 8, &c.planes, 2);
            std::memcpy(block.data() + 10, &c.bits, 2);
        } else {
            std::memcpy(block.data() + 12, &c.planes, 2);
            std::memcpy(block.data() + 14, &c.bits, 2);
            std::memcpy(block.data() + 16, &c.compression, 4);
            std::memcpy(block.data() + 32, &c.colorsUsed, 4);
        }
        const BITMAPFILEHEADER file = MakePackedDIBFileHeader(block.data(), block.size());
        EXPECT_EQ(Field(file.bfType), kBitmapFileType);
        // The file size is always the block size plus the 14-byte file header: 2000 + 14.
        EXPECT_EQ(Field(file.bfSize), 2014u);
        EXPECT_EQ(Field(file.bfOffBits), c.offset);
    }
}

TEST(BigBitmap, ClipboardDataErrors) {
    TBigBitmap big;
    Load(big, Gradient24(2, 2));
    const Bytes before = Saved(big);
    auto blockOf = [](const Bytes& bytes) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        return block;
    };
    Bytes header(40, 0);
    header[0] = 40;
    // Byte 12 is the plane count and byte 14 the bit count of a 40-byte info header.
    header[14] = 2;  // 2 bits per pixel
    header[12] = 1;
    // A 12-byte core header: width 1, height 1, 1 plane and 16 bits per pixel.
    const Bytes coreHeader = {12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 16, 0};
    const struct {
        const char* name;
        uint16_t format;
        HGLOBAL data;
        const char* message;
    } cases[] = {
        {"bitmap format", CF_BITMAP, blockOf(Bytes(100)), "Invalid Clipbboard Data"},
        {"11 bytes", CF_DIB, blockOf(Bytes(11)), "Invalid Clipbboard data"},
        {"no block", CF_DIB, nullptr, "Invalid Clipbboard data"},
        {"info header in 20 bytes", CF_DIB, blockOf(Bytes(header.begin(), header.begin() + 20)),
         "Invalid Clipbboard data"},
        {"2 bits", CF_DIB, blockOf(header), "Invalid Clipbboard Data"},
        {"core 16 bits", CF_DIB, blockOf(coreHeader), "Invalid Clipbboard Data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectError<EInvalidGraphic>(
            [&] { big.LoadFromClipboardFormat(c.format, c.data, nullptr); }, c.message);
        if (c.data) {
            // Each refused block must be left unlocked, whichever check refused it.
            EXPECT_EQ(c.data->lockCount_, 0);
        }
    }
    EXPECT_EQ(Saved(big), before);
}

TEST(BigBitmap, ClipboardRoundTrip) {
    TBmpBuilder bmp;
    bmp.BitCount = 8;
    bmp.Width = 3;
    bmp.Height = 2;
    bmp.ColorsUsed = 3;
    bmp.Colors = {Quad(1, 2, 3), Quad(4, 5, 6), Quad(7, 8, 9)};
    bmp.Pixels = {0, 1, 2, 0, 2, 1, 0, 0};
    TBigBitmap big;
    Load(big, bmp);

    uint16_t format = 0;
    HGLOBAL data;
    HPALETTE palette;
    big.SaveToClipboardFormat(format, data, palette);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->lockCount_, 0);
    const Bytes saved = Saved(big);
    // The block is the BMP image without its file header.
    EXPECT_EQ(GlobalSize(data), saved.size() - 14);
    EXPECT_EQ(Bytes(data->bytes_.begin(), data->bytes_.end()),
              Bytes(saved.begin() + 14, saved.end()));

    TBigBitmap pasted;
    pasted.LoadFromClipboardFormat(format, data, nullptr);
    EXPECT_EQ(data->lockCount_, 0);
    EXPECT_EQ(Pixels(pasted), Pixels(big));
    EXPECT_EQ(Saved(pasted), saved);

    // Routing the shared clipboard through an in-memory backend lets Assign go both ways without a
    // system clipboard.
    Clipboard().SetBackend(std::make_unique<TMemoryClipboardBackend>());
    Clipboard().Assign(&big);
    TBigBitmap fromClipboard;
    fromClipboard.Assign(&Clipboard());
    EXPECT_EQ(Saved(fromClipboard), saved);
}

TEST(BigBitmap, AssignFromBigBitmapCopiesStripsAndDrawMode) {
    TBigBitmap source;
    // Three 3,000,000-byte rows make strips of 2 and 1 rows, hence two strips in the copy.
    Load(source, Gradient24(1'000'000, 3));
    source.DrawMode = 1;
    source.CoarseDraw = true;
    TBigBitmap copy;
    ChangeCounter counter(copy);
    copy.Assign(&source);
    EXPECT_EQ(copy.Width(), 1'000'000);
    EXPECT_EQ(copy.Height(), 3);
    EXPECT_EQ(copy.PixelFormat(), bbpf24bit);
    EXPECT_EQ(copy.DrawMode, 1);
    // DrawMode is copied but CoarseDraw is not, and the copy owns separate strip memory.
    EXPECT_FALSE(copy.CoarseDraw);
    EXPECT_EQ(copy.Bitmaps().size(), 2u);
    EXPECT_NE(copy.GetScanline(0), source.GetScanline(0));
    EXPECT_EQ(Saved(copy), Saved(source));
    EXPECT_EQ(counter.changes, 1);
    EXPECT_TRUE(copy.PaletteModified);
}

TEST(BigBitmap, AssignNothingEmptiesAndUnrelatedIsRefused) {
    TBigBitmap big;
    Load(big, Gradient24(3, 3));
    big.Assign(nullptr);
    EXPECT_TRUE(big.Empty());
    EXPECT_TRUE(big.Bitmaps().empty());

    Load(big, Gradient24(3, 3));
    const Bytes before = Saved(big);
    TUnrelated unrelated;
    // Both directions refuse the unrelated type, and the picture survives both attempts.
    EXPECT_THROW(big.Assign(&unrelated), EConvertError);
    EXPECT_THROW(big.AssignTo(&unrelated), EConvertError);
    EXPECT_EQ(Saved(big), before);
}

TEST(BigBitmap, AssignWithPlatformBitmap) {
    TBigBitmap big;
    Load(big, Gradient24(5, 4));
    TBitmap bitmap;
    bitmap.Assign(&big);
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 4);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(bitmap.ScanLine(y), big.GetScanline(y), 15), 0) << y;

    TBigBitmap back;
    back.Assign(&bitmap);
    EXPECT_EQ(Saved(back), Saved(big));

    TBitmap thirtyTwo;
    thirtyTwo.SetPixelFormat(pf32bit);
    thirtyTwo.SetSize(2, 1);
    thirtyTwo.ScanLine(0)[0] = 10;  // blue of the first pixel
    back.Assign(&thirtyTwo);
    EXPECT_EQ(back.PixelFormat(), bbpf24bit);
    // A 32-bit bitmap arrives as 24-bit; only the first pixel's blue was set, and every other
    // channel reads 255.
    EXPECT_EQ(RGBRowOf(back, 0), (Bytes{255, 255, 10, 255, 255, 255}));
}

TEST(BigBitmap, EmptyPicturesAssignBothWays) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetSize(3, 3);
    TBigBitmap empty;
    // Assigning an empty big bitmap empties a platform bitmap that already had a size.
    bitmap.Assign(&empty);
    EXPECT_TRUE(bitmap.Empty());

    TBigBitmap big;
    Load(big, Gradient24(3, 3));
    big.Assign(&bitmap);
    EXPECT_TRUE(big.Empty());
    EXPECT_TRUE(big.Bitmaps().empty());
}

TEST(BigBitmap, SetPaletteGivesEveryStripThePalette) {
    TBigBitmap big;
    // A 2,500,000-byte row fits 3 times into 8 MiB, so 10 rows take strips of 3, 3, 3 and 1.
    big.SetBitmaps(2'500'000, 10, bbpf8bit);  // strips of 3 rows
    ASSERT_EQ(big.Bitmaps().size(), 4u);
    ChangeCounter counter(big);
    // The flag is cleared first so that the check below shows SetPalette setting it.
    big.PaletteModified = false;
    const HPALETTE palette = CreatePalette({{1, 2, 3, 0}, {4, 5, 6, 0}});
    big.SetPalette(palette);
    for (const auto& strip : big.Bitmaps())
        EXPECT_EQ(strip->Palette()->palPalEntry, palette->palPalEntry);
    EXPECT_EQ(big.Palette()->palPalEntry, palette->palPalEntry);
    EXPECT_TRUE(big.PaletteModified);
    EXPECT_EQ(counter.changes, 1);
}
