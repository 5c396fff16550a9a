/*
 * Tests the bitmap class and its BMP codec: palettes that follow the pixel format, bottom-up
 * padded rows, resizing, conversion between every pair of formats, saving and loading BMP bytes,
 * reading the bmpsuite files as Qt reads them, clipboard and Assign exchange, OnChange
 * notifications, sections over a file mapping and ReadBmp/WriteBmp without a bitmap. Pictures are
 * built with WhiteBitmap and PatternBitmap and compared through BlockOf and Art renderings, where
 * '.' is white and '#' black. Failure cases spoil saved bytes or cut real files and require every
 * refused load to raise a graphic, read or resource exception while the target bitmap stays as it
 * was.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <cstring>
#include <filesystem>
#include <functional>

#include "Bitmap.h"
#include "BmpFile.h"
#include "Canvas.h"
#include "Clipboard.h"
#include "TestFiles.h"
#include "TestPictures.h"

namespace {

// The suite's folders g, q, b and x are read below.
const std::string kBmpSuite = std::string(ZD_TESTDATA) + "/bmpsuite/";

// pfCustom is left out because SetPixelFormat refuses it.
const TPixelFormat kAllFormats[] = {pf1bit,  pf4bit,  pf8bit,  pf15bit,
                                    pf16bit, pf24bit, pf32bit, pfDevice};

// Indexes the array by the enum's value, so the names must stay in its declaration order, pfDevice
// first.
std::string Name(TPixelFormat format) {
    const char* names[] = {"pfDevice", "pf1bit",  "pf4bit",  "pf8bit",  "pf15bit",
                           "pf16bit",  "pf24bit", "pf32bit", "pfCustom"};
    return names[format];
}

// Green runs 255 down by one per entry, so any count up to 256 gives distinct entries; entry 2 is
// (10, 253, 6).
HPALETTE DistinctPalette(int count) {
    std::vector<TPaletteEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({static_cast<uint8_t>(i * 5), static_cast<uint8_t>(255 - i),
                           static_cast<uint8_t>(i * 3), 0});
    return CreatePalette(std::move(entries));
}

// A bitmap of the format whose pixels differ from their neighbours: palette formats index
// every entry of a palette of paletteSize distinct colours.
std::unique_ptr<TBitmap> PatternBitmap(TPixelFormat format, int paletteSize, int width = 13,
                                       int height = 5) {
    auto bitmap = WhiteBitmap(format, width, height);
    // The palette is set before drawing, so every colour drawn below is one of its entries.
    if (paletteSize > 0)
        bitmap->SetPalette(DistinctPalette(paletteSize));
    TCanvas& canvas = bitmap->Canvas();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Horizontal neighbours differ by 7 and vertical ones by 3; both are odd, so even a
            // 2-entry palette alternates. For x 2, y 1, i is 17 and the pixel takes entry 17 %
            // paletteSize.
            const int i = x * 7 + y * 3;
            if (paletteSize > 0) {
                const TPaletteEntry& e = bitmap->Palette()->palPalEntry[i % paletteSize];
                canvas.SetPixel(x, y, RGB(e.peRed, e.peGreen, e.peBlue));
            } else {
                // For x 1, y 0, i is 7, giving RGB(56, 227, 112).
                canvas.SetPixel(x, y, RGB(i * 8, 255 - i * 4, i * 16));
            }
        }
    }
    return bitmap;
}

// Copies the four bytes at a header offset into a uint32_t; PutU32 writes one back the same way.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
}

void ExpectSamePicture(const TBitmap& a, const TBitmap& b) {
    EXPECT_EQ(a.PixelFormat(), b.PixelFormat());
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_EQ(BlockOf(a), BlockOf(b));
    // Palettes are compared entry by entry only when both exist; otherwise both must lack one.
    if (a.Palette() && b.Palette()) {
        EXPECT_EQ(a.Palette()->palPalEntry, b.Palette()->palPalEntry);
    } else {
        EXPECT_EQ(a.Palette() == nullptr, b.Palette() == nullptr);
    }
}

}  // namespace

TEST(Bitmap, StartsEmptyAndPaletteFormatsAlwaysHaveAFittingPalette) {
    TBitmap bitmap;
    EXPECT_EQ(bitmap.PixelFormat(), pfDevice);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Palette(), nullptr);

    bitmap.SetPixelFormat(pf8bit);
    EXPECT_EQ(PaletteSize(bitmap.Palette()), 256);
    bitmap.SetPalette(DistinctPalette(3));
    EXPECT_EQ(bitmap.ColorTableCount(), 3);
    bitmap.SetPalette(nullptr);
    // Clearing the palette of an 8-bit bitmap restores the default 8-bit palette rather than
    // leaving none.
    EXPECT_EQ(bitmap.Palette()->palPalEntry, DefaultPalette(8)->palPalEntry);

    bitmap.SetPixelFormat(pf4bit);  // the 256 entries do not fit: the 16 defaults come
    EXPECT_EQ(bitmap.Palette()->palPalEntry, DefaultPalette(4)->palPalEntry);
    bitmap.SetPalette(DistinctPalette(40));
    // 40 entries are cut to the 16 a 4-bit table can hold.
    EXPECT_EQ(bitmap.ColorTableCount(), 16);
    bitmap.SetPixelFormat(pf24bit);
    EXPECT_EQ(bitmap.ColorTableCount(), 0);
}

// Rows are padded to 4 bytes: 33 pixels of pf1bit take 5 bytes, padded to 8; 5 pixels of pf24bit
// take 15, padded to 16. Bits() holds the bottom row, so with 3 rows ScanLine(2) is Bits() and
// ScanLine(0) starts two rows later.
TEST(Bitmap, RowsArePaddedBlocksStoredBottomUpAndCountedFromTheTop) {
    struct Case {
        TPixelFormat format;
        int width;
        int rowSize;
    } cases[] = {{pf1bit, 1, 4},   {pf1bit, 33, 8},  {pf4bit, 9, 8},
                 {pf8bit, 5, 8},   {pf15bit, 3, 8},  {pf16bit, 2, 4},
                 {pf24bit, 5, 16}, {pf32bit, 3, 12}, {pfDevice, 1, 4}};
    for (const Case& c : cases) {
        auto bitmap = WhiteBitmap(c.format, c.width, 3);
        EXPECT_EQ(bitmap->RowSize(), c.rowSize) << Name(c.format) << " " << c.width;
        EXPECT_EQ(bitmap->ScanLine(2), bitmap->Bits());
        EXPECT_EQ(bitmap->ScanLine(0), bitmap->Bits() + 2 * c.rowSize);
    }
    auto bitmap = WhiteBitmap(pf24bit, 2, 2);
    EXPECT_THROW(bitmap->ScanLine(2), EInvalidGraphic);
    EXPECT_THROW(bitmap->ScanLine(-1), EInvalidGraphic);
}

TEST(Bitmap, SetSizeKeepsTheTopLeftAndWhitensTheRest) {
    for (TPixelFormat format : kAllFormats) {
        auto bitmap = WhiteBitmap(format, 5, 3);
        bitmap->Canvas().SetPixel(0, 0, clBlack);
        bitmap->Canvas().SetPixel(4, 2, clBlack);
        bitmap->Canvas().SetPixel(1, 1, clBlack);
        // Growing to 7 by 4 keeps the three black pixels where they were and fills the new columns
        // and row with white; shrinking to 2 by 2 keeps the top-left corner.
        bitmap->SetSize(7, 4);
        EXPECT_EQ(Art(*bitmap), ArtRows("#......", ".#.....", "....#..", "......."))
            << Name(format);
        bitmap->SetSize(2, 2);
        EXPECT_EQ(Art(*bitmap), ArtRows("#.", ".#")) << Name(format);
    }
}

TEST(Bitmap, AbsurdSizesAreRefusedAndChangeNothing) {
    auto bitmap = WhiteBitmap(pf24bit, 3, 2);
    EXPECT_THROW(bitmap->SetSize(-1, 5), EInvalidGraphic);
    // 2^25 by 1 and 10^10 pixels are refused as out of resources; the width and the white pixels
    // stay as before.
    EXPECT_THROW(bitmap->SetSize(1 << 25, 1), EOutOfResources);
    EXPECT_THROW(bitmap->SetSize(100000, 100000), EOutOfResources);
    EXPECT_EQ(bitmap->Width(), 3);
    EXPECT_EQ(Art(*bitmap), ArtRows("...", "..."));
    EXPECT_THROW(bitmap->SetPixelFormat(pfCustom), EInvalidGraphic);
}

TEST(Bitmap, ConversionBetweenEveryPairKeepsWhatBothFormatsHold) {
    const TColor colors[] = {clBlack, clWhite, clRed, clLime, clBlue};
    for (TPixelFormat from : kAllFormats) {
        for (TPixelFormat to : kAllFormats) {
            auto bitmap = WhiteBitmap(pf24bit, 5, 2);
            for (int x = 0; x < 5; ++x)
                bitmap->Canvas().SetPixel(x, 1, colors[x]);
            bitmap->SetPixelFormat(from);
            bitmap->SetPixelFormat(to);
            ASSERT_EQ(bitmap->PixelFormat(), to);
            for (int x = 0; x < 5; ++x) {
                // Every format but pf1bit holds the five colours exactly; through pf1bit all of
                // them but white become black, and row 0 stays white in every case.
                const bool twoColours = from == pf1bit || to == pf1bit;
                const TColor expected = !twoColours || colors[x] == clWhite ? colors[x] : clBlack;
                EXPECT_EQ(bitmap->Canvas().Pixel(x, 1), expected)
                    << Name(from) << " -> " << Name(to) << " colour " << x;
                EXPECT_EQ(bitmap->Canvas().Pixel(x, 0), clWhite);
            }
        }
    }
}

TEST(Bitmap, ConversionApproximatesColoursTheTargetLacks) {
    const HPALETTE threeColours = CreatePalette({{255, 0, 0, 0}, {0, 128, 0, 0}, {0, 0, 255, 0}});
    struct Case {
        TPixelFormat to;
        HPALETTE palette;  // the 24-bit bitmap's palette before converting
        TColor color;
        TColor expected;
    } cases[] = {
        {pf15bit, nullptr, RGB(0x12, 0x34, 0x56), RGB(0x10, 0x31, 0x52)},
        {pf16bit, nullptr, RGB(0x12, 0x34, 0x56), RGB(0x10, 0x34, 0x52)},
        {pf8bit, nullptr, RGB(200, 100, 50), RGB(204, 102, 51)},
        {pf4bit, nullptr, RGB(200, 100, 50), RGB(128, 128, 0)},
        {pf1bit, nullptr, RGB(200, 100, 50), clBlack},
        {pf1bit, nullptr, RGB(140, 140, 140), clWhite},
        {pf8bit, threeColours, RGB(200, 30, 30), clRed},
        {pf4bit, threeColours, RGB(10, 100, 10), RGB(0, 128, 0)},
        {pf4bit, DefaultPalette(8), RGB(200, 100, 50), RGB(128, 128, 0)},
    };
    // Each colour is converted to the target and back to pf24bit, and the approximation must
    // survive the way back.
    for (const Case& c : cases) {
        auto bitmap = WhiteBitmap(pf24bit, 1, 1);
        bitmap->SetPalette(c.palette);
        bitmap->Canvas().SetPixel(0, 0, c.color);
        bitmap->SetPixelFormat(c.to);
        EXPECT_EQ(bitmap->Canvas().Pixel(0, 0), c.expected) << Name(c.to);
        bitmap->SetPixelFormat(pf24bit);
        EXPECT_EQ(bitmap->Canvas().Pixel(0, 0), c.expected) << Name(c.to) << " and back";
    }
}

TEST(Bitmap, BmpRoundTripKeepsFormatPaletteAndEveryByte) {
    struct Case {
        TPixelFormat format;
        int paletteSize;
        TPixelFormat readBack;
        uint32_t compression;
    } cases[] = {{pf1bit, 2, pf1bit, 0},   {pf4bit, 11, pf4bit, 0},  {pf8bit, 200, pf8bit, 0},
                 {pf15bit, 0, pf15bit, 0}, {pf16bit, 0, pf16bit, 3}, {pf24bit, 0, pf24bit, 0},
                 {pf32bit, 0, pf32bit, 0}, {pfDevice, 0, pf32bit, 0}};
    for (const Case& c : cases) {
        const auto original = PatternBitmap(c.format, c.paletteSize);
        const std::vector<uint8_t> bytes = Saved(*original);
        // BMP offsets: 14 is the info header size, 30 the compression (3 for the 16-bit masks), 46
        // the colours used, and 54 to 62 the red, green and blue masks after a 40-byte header.
        EXPECT_EQ(U32At(bytes, 14), 40u) << Name(c.format);
        EXPECT_EQ(U32At(bytes, 30), c.compression) << Name(c.format);
        EXPECT_EQ(U32At(bytes, 46), static_cast<uint32_t>(c.paletteSize)) << Name(c.format);
        if (c.format == pf16bit) {
            EXPECT_EQ(U32At(bytes, 54), 0xF800u);
            EXPECT_EQ(U32At(bytes, 58), 0x07E0u);
            EXPECT_EQ(U32At(bytes, 62), 0x001Fu);
        }
        TBitmap loaded;
        LoadBytes(loaded, bytes);
        // pfDevice has no BMP form of its own and is read back as pf32bit with the same bytes.
        EXPECT_EQ(loaded.PixelFormat(), c.readBack) << Name(c.format);
        EXPECT_EQ(loaded.Width(), 13);
        EXPECT_EQ(loaded.Height(), 5);
        EXPECT_EQ(BlockOf(loaded), BlockOf(*original)) << Name(c.format);
        EXPECT_EQ(loaded.ColorTableCount(), c.paletteSize);
        if (c.paletteSize > 0) {
            EXPECT_EQ(loaded.Palette()->palPalEntry, original->Palette()->palPalEntry);
        }
    }
}

TEST(Bitmap, AnEmptyBitmapRoundTripsAsEmpty) {
    // A 0 by 0 bitmap survives saving and loading and keeps pf8bit.
    auto empty = WhiteBitmap(pf8bit, 0, 0);
    TBitmap loaded;
    LoadBytes(loaded, Saved(*empty));
    EXPECT_TRUE(loaded.Empty());
    EXPECT_EQ(loaded.PixelFormat(), pf8bit);
}

// Qt widens 5- and 6-bit channels by shifting alone (31 becomes 248), where we repeat the high
// bits (31 becomes 255): 16-bit files are compared in their top 5 bits.
TEST(Bitmap, ReadsTheGoodBmpSuiteFilesAsQtDoes) {
    struct Case {
        const char* file;
        TPixelFormat format;
    } cases[] = {
        {"pal1.bmp", pf1bit},          {"pal1bg.bmp", pf1bit},        {"pal1wb.bmp", pf1bit},
        {"pal4.bmp", pf4bit},          {"pal4gs.bmp", pf4bit},        {"pal4rle.bmp", pf4bit},
        {"pal8-0.bmp", pf8bit},        {"pal8.bmp", pf8bit},          {"pal8gs.bmp", pf8bit},
        {"pal8nonsquare.bmp", pf8bit}, {"pal8os2.bmp", pf8bit},       {"pal8rle.bmp", pf8bit},
        {"pal8topdown.bmp", pf8bit},   {"pal8v4.bmp", pf8bit},        {"pal8v5.bmp", pf8bit},
        {"pal8w124.bmp", pf8bit},      {"pal8w125.bmp", pf8bit},      {"pal8w126.bmp", pf8bit},
        {"rgb16-565.bmp", pf16bit},    {"rgb16-565pal.bmp", pf16bit}, {"rgb16.bmp", pf15bit},
        {"rgb16bfdef.bmp", pf15bit},   {"rgb24.bmp", pf24bit},        {"rgb24pal.bmp", pf24bit},
        {"rgb32.bmp", pf32bit},        {"rgb32bf.bmp", pf32bit},      {"rgb32bfdef.bmp", pf32bit},
    };
    for (const Case& c : cases) {
        const std::string path = kBmpSuite + "g/" + c.file;
        TBitmap bitmap;
        bitmap.LoadFromFile(path);
        EXPECT_EQ(bitmap.PixelFormat(), c.format) << c.file;
        QImageReader reader(QString::fromStdString(path));
        const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull()) << c.file;
        ASSERT_EQ(bitmap.Width(), expected.width()) << c.file;
        ASSERT_EQ(bitmap.Height(), expected.height()) << c.file;
        // Green has 6 bits in pf16bit, but comparing its top 5 bits is still exact for both
        // readers.
        const int shift = c.format == pf15bit || c.format == pf16bit ? 3 : 0;
        int differences = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const TColor ours = bitmap.Canvas().Pixel(x, y);
                const QRgb theirs = expected.pixel(x, y);
                differences += (GetRValue(ours) >> shift) != (qRed(theirs) >> shift) ||
                               (GetGValue(ours) >> shift) != (qGreen(theirs) >> shift) ||
                               (GetBValue(ours) >> shift) != (qBlue(theirs) >> shift);
            }
        }
        EXPECT_EQ(differences, 0) << c.file;
    }
}

TEST(Bitmap, QuestionableAndBadBmpFilesLoadOrFailCleanly) {
    for (const char* folder : {"q", "b", "x"}) {
        // A file may load or fail; a failure of one of these three kinds must leave the 2 by 2
        // white bitmap unchanged, and any other exception fails the test.
        for (const auto& entry : std::filesystem::directory_iterator(kBmpSuite + folder)) {
            auto bitmap = WhiteBitmap(pf24bit, 2, 2);
            try {
                bitmap->LoadFromFile(entry.path().string());
            } catch (const EInvalidGraphic&) {
                EXPECT_EQ(Art(*bitmap), ArtRows("..", "..")) << entry.path();
            } catch (const EReadError&) {
                EXPECT_EQ(Art(*bitmap), ArtRows("..", "..")) << entry.path();
            } catch (const EOutOfResources&) {
                EXPECT_EQ(Art(*bitmap), ArtRows("..", "..")) << entry.path();
            }
        }
    }
}

TEST(Bitmap, CorruptHeadersRaiseInvalidGraphicAndChangeNothing) {
    // Each case spoils one field of a valid 3 by 2 file and expects EInvalidGraphic with a message
    // containing the given text.
    const std::vector<uint8_t> valid = Saved(*PatternBitmap(pf8bit, 4, 3, 2));
    const std::vector<uint8_t> valid16 = Saved(*PatternBitmap(pf16bit, 0, 3, 2));
    struct Case {
        const char* what;
        const std::vector<uint8_t>& base;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* message;
    } cases[] = {
        {"magic", valid, [](auto& b) { b[1] = 'X'; }, "not a BMP file"},
        {"header size", valid, [](auto& b) { PutU32(b, 14, 7); }, "unknown header size 7"},
        {"planes", valid, [](auto& b) { b[26] = 2; }, "2 planes"},
        {"depth", valid, [](auto& b) { b[28] = 7; }, "7 bits per pixel"},
        {"compression", valid, [](auto& b) { PutU32(b, 30, 9); }, "compression 9"},
        {"rle depth", valid16, [](auto& b) { PutU32(b, 30, 1); }, "RLE compression"},
        {"top-down rle", valid,
         [](auto& b) {
             PutU32(b, 22, static_cast<uint32_t>(-2));
             PutU32(b, 30, 1);
         },
         "top-down"},
        {"zero mask", valid16, [](auto& b) { PutU32(b, 58, 0); }, "colour mask 0"},
        {"broken mask", valid16, [](auto& b) { PutU32(b, 58, 0x0505); }, "one run of bits"},
        {"width", valid, [](auto& b) { PutU32(b, 18, static_cast<uint32_t>(-3)); }, "size -3"},
        {"offset", valid, [](auto& b) { PutU32(b, 10, 20); }, "inside the headers"},
        {"pixels", valid, [](auto& b) { b.resize(b.size() - 1); }, "truncated"},
        {"height", valid, [](auto& b) { PutU32(b, 22, 9); }, "truncated"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.base;
        c.spoil(bytes);
        auto bitmap = WhiteBitmap(pf24bit, 2, 1);
        try {
            LoadBytes(*bitmap, bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
        // Whatever happened, the target keeps its format and its one row of two white pixels.
        EXPECT_EQ(bitmap->PixelFormat(), pf24bit) << c.what;
        EXPECT_EQ(Art(*bitmap), ArtRows("..")) << c.what;
    }
}

TEST(Bitmap, HugeClaimedSizesAreRefusedBeforeAllocating) {
    std::vector<uint8_t> bytes = Saved(*PatternBitmap(pf24bit, 0, 2, 2));
    // At 100000 by 100000 the claim alone raises EOutOfResources; 5000 by 5000 passes that limit
    // but the file holds only 2 by 2 pixels, so it fails as invalid.
    PutU32(bytes, 18, 100000);
    PutU32(bytes, 22, 100000);
    TBitmap bitmap;
    EXPECT_THROW(LoadBytes(bitmap, bytes), EOutOfResources);
    PutU32(bytes, 18, 5000);
    PutU32(bytes, 22, 5000);
    EXPECT_THROW(LoadBytes(bitmap, bytes), EInvalidGraphic);
}

TEST(Bitmap, TruncatedFilesNeverLoadHalfway) {
    for (const std::string& path :
         {kBmpSuite + "g/pal8rle.bmp", kBmpSuite + "g/rgb24.bmp", kBmpSuite + "g/pal4rle.bmp"}) {
        TMemoryStream file;
        file.LoadFromFile(path);
        const std::vector<uint8_t> bytes = BytesOf(file);
        // Every cut is tried for the first 64 bytes, then the step grows with the position: after
        // a cut at 640 comes 651.
        for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 64) {
            auto bitmap = WhiteBitmap(pf24bit, 2, 1);
            try {
                LoadBytes(*bitmap, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
            } catch (const EInvalidGraphic&) {
                EXPECT_EQ(Art(*bitmap), ArtRows("..")) << path << " cut at " << cut;
            } catch (const EReadError&) {
                EXPECT_EQ(Art(*bitmap), ArtRows("..")) << path << " cut at " << cut;
            }
        }
    }
}

TEST(Bitmap, ClipboardCarriesAPackedDib) {
    const auto original = PatternBitmap(pf8bit, 7, 5, 3);
    uint16_t format = 0;
    HGLOBAL data;
    HPALETTE palette;
    original->SaveToClipboardFormat(format, data, palette);
    // The format says CF_BITMAP, but the data is a packed DIB that loads as CF_DIB: 40 header
    // bytes, 7 palette entries of 4 bytes and 3 rows of 5 pixels padded to 8.
    EXPECT_EQ(format, CF_BITMAP);
    ASSERT_TRUE(data);
    EXPECT_EQ(GlobalSize(data), 40u + 7 * 4 + 8 * 3);
    EXPECT_EQ(PaletteSize(palette), 7);
    EXPECT_EQ(original->SavePackedDIB(), data->bytes_);

    TBitmap pasted;
    pasted.LoadFromClipboardFormat(CF_DIB, data, nullptr);
    ExpectSamePicture(pasted, *original);

    EXPECT_THROW(pasted.LoadFromClipboardFormat(CF_TEXT, data, nullptr), EInvalidGraphic);
    EXPECT_THROW(pasted.LoadFromClipboardFormat(CF_BITMAP, nullptr, nullptr), EInvalidGraphic);
    // Cuts fall before the header's end, at its end, inside the palette (which ends at 68) and
    // inside the pixels; each must fail and leave the pasted picture as it was.
    for (size_t cut : {0, 3, 39, 40, 60, 70}) {
        try {
            pasted.LoadPackedDIB(data->bytes_.data(), cut);
            ADD_FAILURE() << "a packed DIB cut at " << cut << " was accepted";
        } catch (const EInvalidGraphic&) {
        } catch (const EReadError&) {
        }
        ExpectSamePicture(pasted, *original);
    }

    TBitmap empty;
    // An empty bitmap hands out no data.
    empty.SaveToClipboardFormat(format, data, palette);
    EXPECT_FALSE(data);
}

TEST(Bitmap, ClipboardAssignmentGoesBothWays) {
    const auto original = PatternBitmap(pf24bit, 0, 4, 3);
    // The bitmap goes onto the shared clipboard and comes back through Assign; Clear leaves it
    // empty for later tests.
    Clipboard().Assign(original.get());
    EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
    TBitmap pasted;
    pasted.Assign(&Clipboard());
    ExpectSamePicture(pasted, *original);
    Clipboard().Clear();
}

namespace {

// A graphic that knows nothing of bitmaps: a red square with a black pixel in its corner.
class TRedSquare : public TGraphic {
  public:
    std::string ClassName() const override { return "TRedSquare"; }
    void Draw(TCanvas& canvas, const TRect& rect) const override {
        canvas.Brush.Color = clRed;
        canvas.FillRect(rect);
        canvas.SetPixel(rect.Left, rect.Top, clBlack);
    }
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) const override {}
    void LoadFromClipboardFormat(uint16_t, const HGLOBAL&, const HPALETTE&) override {}
    void SaveToClipboardFormat(uint16_t&, HGLOBAL&, HPALETTE&) const override {}

  protected:
    bool GetEmpty() const override { return false; }
    // Assign takes these 3 by 2 dimensions and lets Draw fill the bitmap.
    int GetWidth() const override { return 3; }
    int GetHeight() const override { return 2; }
    void SetWidthValue(int) override {}
    void SetHeightValue(int) override {}
};

}  // namespace

TEST(Bitmap, AssignCopiesDeeplyDrawsOtherGraphicsAndNotifies) {
    const auto original = PatternBitmap(pf4bit, 16, 6, 4);
    TBitmap copy;
    int changes = 0;
    copy.OnChange = [&](TObject*) { ++changes; };
    // Assign raises OnChange once and copies the pixels: a pixel changed in the copy leaves the
    // original's block as it was.
    copy.Assign(original.get());
    EXPECT_EQ(changes, 1);
    ExpectSamePicture(copy, *original);
    copy.Canvas().SetPixel(0, 0, clWhite);
    EXPECT_NE(BlockOf(copy), BlockOf(*original));

    TBitmap drawn;
    drawn.SetPixelFormat(pf24bit);
    TRedSquare square;
    drawn.Assign(&square);
    // A graphic that is not a bitmap is drawn into the target, which keeps its pf24bit; red shows
    // as 'o' in Art.
    EXPECT_EQ(drawn.PixelFormat(), pf24bit);
    EXPECT_EQ(Art(drawn), ArtRows("#oo", "ooo"));

    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    // Assigning nullptr empties the bitmap, while assigning an empty clipboard throws.
    EXPECT_THROW(copy.Assign(&Clipboard()), EInvalidGraphic);  // nothing on the clipboard
}

TEST(Bitmap, ContentChangesRaiseOnChange) {
    TBitmap bitmap;
    int changes = 0;
    bitmap.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &bitmap);
        ++changes;
    };
    // The order matters: the size comes first so the pixel and figure steps have pixels to change,
    // and the last step reloads the bitmap's own saved bytes.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"size", [&] { bitmap.SetSize(4, 4); }},
        {"format", [&] { bitmap.SetPixelFormat(pf8bit); }},
        {"palette", [&] { bitmap.SetPalette(DistinctPalette(5)); }},
        {"pixel", [&] { bitmap.Canvas().SetPixel(1, 1, clBlack); }},
        {"fill", [&] { bitmap.Canvas().FillRect(Rect(0, 0, 2, 2)); }},
        {"figure", [&] { bitmap.Canvas().Ellipse(0, 0, 4, 4); }},
        {"load", [&] { LoadBytes(bitmap, Saved(bitmap)); }},
    };
    for (const auto& [what, step] : steps) {
        const int before = changes;
        step();
        EXPECT_EQ(changes, before + 1) << what;
    }
}

TEST(Bitmap, ASectionDrawsIntoTheBytesOfItsFileMapping) {
    // Two rows of one 24-bit pixel, 4 bytes each, the bottom row first.
    const TFileMapping mapping(8);
    const TMappedView own(mapping);
    TBitmap section;
    section.AllocateSection(1, 2, pf24bit, nullptr, mapping);
    section.Canvas().SetPixel(0, 0, RGB(1, 2, 3));
    EXPECT_EQ(std::vector<uint8_t>(own.Data(), own.Data() + 8),
              (std::vector<uint8_t>{0, 0, 0, 0, 3, 2, 1, 0}));
    // Byte 0 is the blue of the bottom row, so a write through the other view shows in the section
    // as RGB(0, 0, 9).
    own.Data()[0] = 9;
    EXPECT_EQ(section.Canvas().Pixel(0, 1), RGB(0, 0, 9));

    TBitmap tooBig;
    // Three rows need 12 bytes and the mapping has 8, and pfDevice is refused for a section;
    // neither attempt leaves the bitmap with pixels.
    EXPECT_THROW(tooBig.AllocateSection(1, 3, pf24bit, nullptr, mapping), EInvalidGraphic);
    EXPECT_THROW(tooBig.AllocateSection(1, 1, pfDevice, nullptr, mapping), EInvalidGraphic);
    EXPECT_TRUE(tooBig.Empty());
}

// The BMP codec needs no bitmap object: it reads into pixels anyone provides and writes from a
// plain view, byte for byte as the bitmap's own loading and saving do.
TEST(BmpFile, ReadsIntoAndWritesFromPlainPixels) {
    for (const TPixelFormat format : {pf4bit, pf16bit, pf24bit}) {
        SCOPED_TRACE(Name(format));
        const auto bitmap = PatternBitmap(format, format == pf4bit ? 11 : 0);
        const std::vector<uint8_t> file = Saved(*bitmap);

        std::vector<uint8_t> block;
        TPixelView plain;
        TMemoryStream stream;
        stream.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
        stream.SetPosition(0);
        // ReadBmp asks the callback for a view of the size, format and palette it read and then
        // fills that view's Bits, here the block vector this test owns.
        ReadBmp(stream, [&](int width, int height, TPixelFormat f, HPALETTE palette) {
            plain = {nullptr, width, height, f, std::move(palette)};
            block.assign(plain.Size(), 0);
            plain.Bits = block.data();
            return plain;
        });
        EXPECT_EQ(plain.Width, bitmap->Width());
        EXPECT_EQ(plain.Height, bitmap->Height());
        EXPECT_EQ(plain.Format, format);
        EXPECT_EQ(PaletteSize(plain.Palette), bitmap->ColorTableCount());
        EXPECT_EQ(block, BlockOf(*bitmap));

        TMemoryStream written;
        // Writing from the same plain view must reproduce the bitmap's saved file exactly.
        WriteBmp(plain, written);
        EXPECT_EQ(BytesOf(written), file);
    }
}
