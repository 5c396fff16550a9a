// TZdPNGWriteStream: files compared chunk by chunk with what is built here by hand, and checked
// by pngcheck.
#include <gtest/gtest.h>

#include <algorithm>

#include "PngCheck.h"
#include "PngTestSupport.h"
#include "ZdPNG.h"
#include "ZdPNGStream.h"

namespace {

// A fixed clock for every TWrite, so tIME never changes between runs. The year 2024 is written as
// the two bytes 0x07 0xE8.
const TZdPNGTimeStamp kNoon = {2024, 6, 1, 12, 0, 0};

// A bitmap of a format with rows given byte by byte (top row first).
std::unique_ptr<TBitmap> BitmapOf(TPixelFormat format, int width, const std::vector<TBytes>& rows,
                                  HPALETTE palette = nullptr) {
    // Each given row is copied from the start of its scan line. Bytes past it, such as the unused
    // bits of a one-bit row, are left as Allocate made them.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Allocate(width, static_cast<int>(rows.size()), format, std::move(palette));
    for (size_t y = 0; y < rows.size(); ++y)
        std::copy(rows[y].begin(), rows[y].end(), bitmap->ScanLine(static_cast<int>(y)));
    return bitmap;
}

// Wraps CreatePalette so that entries can be written inline.
HPALETTE Palette(std::vector<TPaletteEntry> entries) {
    return CreatePalette(std::move(entries));
}

// Pixels that do not compress much.
std::unique_ptr<TBitmap> Noise(int width, int height) {
    std::vector<TBytes> rows;
    // A fixed seed gives the same noise on every run, so chunk sizes are the same each time.
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        TBytes row(size_t(width) * 3);
        for (uint8_t& byte : row) {
            state = state * 1103515245 + 12345;
            // Takes bits 16 to 23 of the state for each byte.
            byte = static_cast<uint8_t>(state >> 16);
        }
        rows.push_back(row);
    }
    return BitmapOf(pf24bit, width, rows);
}

// A writer with the fixed clock, together with the bytes of its last save.
struct TWrite {
    TZdPNGWriteStream Writer;
    TBytes File;

    TWrite() {
        Writer.Clock = [] { return kNoon; };
    }
    // The reference stays valid while the TWrite lives and until the next Save overwrites File.
    const TBytes& Save(const TBitmap& bitmap) {
        TMemoryStream stream;
        Writer.SaveToStream(bitmap, stream);
        File = BytesOf(stream);
        return File;
    }
};

// The 13-byte IHDR body: width and height as PutLong writes them, then depth, colour type,
// compression 0, filter 0 and interlace. For example, Header(3, 1, 8, 2) is three by one pixels, 8
// bits, colour type 2.
TBytes Header(uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0) {
    TBytes body;
    PutLong(body, width);
    PutLong(body, height);
    body.insert(body.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colorType), 0, 0,
                             static_cast<uint8_t>(interlace)});
    return body;
}

// A tEXt body: the keyword, one zero byte, then the text with no terminator.
TBytes Text(const std::string& keyword, const std::string& text) {
    TBytes body(keyword.begin(), keyword.end());
    body.push_back(0);
    body.insert(body.end(), text.begin(), text.end());
    return body;
}

// The 100 × 100 palette picture as the save command writes it.
TEST(ZdPNGWriter, ThePictureOfTheSaveCommandHasItsChunksInOrder) {
    // Entry i is (i, 255 − i, i / 2), so entry 200 is (200, 55, 100), as checked below.
    std::vector<TPaletteEntry> entries;
    for (int i = 0; i < 256; ++i)
        entries.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0});
    // 100 rows of 100 bytes, every byte palette index 7.
    auto bitmap = BitmapOf(pf8bit, 100, std::vector<TBytes>(100, TBytes(100, 7)), Palette(entries));
    TWrite write;
    // FilterType 0 lets the writer choose a filter for each row, as the adaptive filtering test
    // shows.
    write.Writer.FilterType = 0;
    write.Writer.CompressionLevel = 9;
    // gAMA holds the gamma times 100000: 0.45455 gives 45455, which is 0xB18F.
    write.Writer.Gamma = 0.45455;
    const TBytes& file = write.Save(*bitmap);
    EXPECT_EQ(TBytes(file.begin(), file.begin() + 8), (TBytes{137, 80, 78, 71, 13, 10, 26, 10}));
    EXPECT_EQ(ChunkTypes(file), (std::vector<std::string>{"IHDR", "tIME", "tEXt", "tpNG", "gAMA",
                                                          "PLTE", "IDAT", "IEND"}));
    EXPECT_EQ(ChunkData(file, "IHDR"), Header(100, 100, 8, 3));
    EXPECT_EQ(ChunkData(file, "tIME"), (TBytes{0x07, 0xE8, 6, 1, 12, 0, 0}));
    EXPECT_EQ(ChunkData(file, "tEXt"), Text("Software", "ZdPNG ver 3.4"));
    // The fifth byte is 0 when no password is set; the row transform test shows it as 1.
    EXPECT_EQ(ChunkData(file, "tpNG"), (TBytes{'D', 'A', 'R', '3', 0, 0, 0, 0}));
    EXPECT_EQ(ChunkData(file, "gAMA"), (TBytes{0, 0, 0xB1, 0x8F}));
    const TBytes plte = ChunkData(file, "PLTE");
    // 256 entries of three bytes each; the fourth byte of each TPaletteEntry is not written.
    ASSERT_EQ(plte.size(), 768u);
    EXPECT_EQ(TBytes(plte.begin() + 3 * 200, plte.begin() + 3 * 201), (TBytes{200, 55, 100}));
    // A row of one value is written as it is.
    EXPECT_EQ(ImageDataOf(file), Unfiltered(std::vector<TBytes>(100, TBytes(100, 7))));
    EXPECT_EQ(PngCheckComplaint(file), "");
}

// One pixel format with its rows, palette and options, and the IHDR and image data the writer must
// produce for them.
struct TFormatCase {
    const char* Name;
    TPixelFormat Format;
    std::vector<TBytes> Rows;  // the bitmap's rows, 3 pixels wide
    // Null for the formats without a palette.
    HPALETTE Palette;
    // Passed to the writer's Grayscale.
    bool Gray;
    // Whether kMask is given to the writer as AlphaBitmap.
    bool Mask;
    TBytes Header;
    TBytes Image;  // the rows as written, each behind its filter byte 0
};

// Mask values for the three pixels. The alpha written is 255 minus each one, so 255, 127, 0, as
// every case with a mask shows.
const TBytes kMask = {0, 128, 255};

class ZdPNGWriterFormat : public testing::TestWithParam<TFormatCase> {};

// Builds a 3-pixel-wide bitmap and gives the mask only when Mask is set. It then compares IHDR and
// the uncompressed image data, and runs pngcheck on the file.
TEST_P(ZdPNGWriterFormat, WritesTheRowsAsWritten) {
    const TFormatCase& c = GetParam();
    auto bitmap = BitmapOf(c.Format, 3, c.Rows, c.Palette);
    auto mask = BitmapOf(pf8bit, 3, std::vector<TBytes>(c.Rows.size(), kMask));
    TWrite write;
    write.Writer.Grayscale = c.Gray;
    if (c.Mask)
        write.Writer.AlphaBitmap = mask.get();
    const TBytes& file = write.Save(*bitmap);
    EXPECT_EQ(ChunkData(file, "IHDR"), c.Header);
    EXPECT_EQ(ImageDataOf(file), c.Image);
    EXPECT_EQ(PngCheckComplaint(file), "");
}

// Palettes shared by the cases. kWhiteBlack holds the same two colours in reverse order.
const HPALETTE kBlackWhite = Palette({{0, 0, 0, 0}, {255, 255, 255, 0}});
const HPALETTE kWhiteBlack = Palette({{255, 255, 255, 0}, {0, 0, 0, 0}});
const HPALETTE kThreeColours = Palette({{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}});

// 24-bit rows are stored blue first and written red first (1, 2, 3 becomes 3, 2, 1). The device
// format drops its fourth byte. A 15-bit 0x001F becomes (0, 0, 255), and a 16-bit 0x0800 becomes a
// red of 8. A palette bitmap keeps its indices and ignores the mask. Gray cases turn red, green
// and blue into 76, 149 and 28, so four-bit indices 1, 2, 0 give 9, 1, 4, written 0x91 0x40. In
// the one-bit case, 0xA0 is written inverted as 0x5F.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZdPNGWriterFormat,
    testing::Values(
        TFormatCase{
            "OneBit", pf1bit, {{0xA0}}, kBlackWhite, false, false, Header(3, 1, 1, 3), {0, 0xA0}},
        TFormatCase{"FourBit",
                    pf4bit,
                    {{0x12, 0x30}},
                    kThreeColours,
                    false,
                    false,
                    Header(3, 1, 4, 3),
                    {0, 0x12, 0x30}},
        TFormatCase{"EightBitWithMaskIgnored",
                    pf8bit,
                    {{2, 1, 0}},
                    kThreeColours,
                    false,
                    true,
                    Header(3, 1, 8, 3),
                    {0, 2, 1, 0}},
        TFormatCase{"FifteenBit",
                    pf15bit,
                    {{0xFF, 0x7F, 0x1F, 0x00, 0x00, 0x7C}},
                    nullptr,
                    false,
                    false,
                    Header(3, 1, 8, 2),
                    {0, 255, 255, 255, 0, 0, 255, 255, 0, 0}},
        TFormatCase{"SixteenBit",
                    pf16bit,
                    {{0xFF, 0xFF, 0xE0, 0x07, 0x00, 0x08}},
                    nullptr,
                    false,
                    false,
                    Header(3, 1, 8, 2),
                    {0, 255, 255, 255, 0, 255, 0, 8, 0, 0}},
        TFormatCase{"TwentyFourBit",
                    pf24bit,
                    {{1, 2, 3, 4, 5, 6, 7, 8, 9}},
                    nullptr,
                    false,
                    false,
                    Header(3, 1, 8, 2),
                    {0, 3, 2, 1, 6, 5, 4, 9, 8, 7}},
        TFormatCase{"TwentyFourBitWithMask",
                    pf24bit,
                    {{1, 2, 3, 4, 5, 6, 7, 8, 9}},
                    nullptr,
                    false,
                    true,
                    Header(3, 1, 8, 6),
                    {0, 3, 2, 1, 255, 6, 5, 4, 127, 9, 8, 7, 0}},
        // The device format is held as 32 bits.
        TFormatCase{"DeviceFormat",
                    pfDevice,
                    {{1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99}},
                    nullptr,
                    false,
                    false,
                    Header(3, 1, 8, 2),
                    {0, 3, 2, 1, 6, 5, 4, 9, 8, 7}},
        TFormatCase{"GrayOneBitInverted",
                    pf1bit,
                    {{0xA0}},
                    kWhiteBlack,
                    true,
                    false,
                    Header(3, 1, 1, 0),
                    {0, 0x5F}},
        TFormatCase{"GrayFourBit",
                    pf4bit,
                    {{0x12, 0x00}},
                    kThreeColours,
                    true,
                    false,
                    Header(3, 1, 4, 0),
                    {0, 0x91, 0x40}},
        TFormatCase{"GrayEightBitWithMask",
                    pf8bit,
                    {{0, 1, 2}},
                    kThreeColours,
                    true,
                    true,
                    Header(3, 1, 8, 4),
                    {0, 76, 255, 149, 127, 28, 0}},
        TFormatCase{"GrayTwentyFourBit",
                    pf24bit,
                    {{0, 0, 255, 0, 255, 0, 255, 255, 255}},
                    nullptr,
                    true,
                    false,
                    Header(3, 1, 8, 0),
                    {0, 76, 149, 255}}),
    [](const testing::TestParamInfo<TFormatCase>& info) { return info.param.Name; });

// Every optional setting at once on a three-entry palette picture, which fixes the order of all
// the chunks from tIME to pHYs.
TEST(ZdPNGWriter, EveryDescriptiveChunkIsWrittenInItsPlace) {
    auto bitmap = BitmapOf(pf8bit, 3, {{0, 1, 2}}, kThreeColours);
    // A second of 60 is accepted; 61 is not, as the invalid settings test shows.
    const TZdPNGTimeStamp stamp = {1999, 12, 31, 23, 59, 60};
    TZdPNGChromaticity chromaticity = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    const TZdPNGGIFControl gif = {2, 1, 0, 50};
    TWrite write;
    write.Writer.AutoTime = false;
    write.Writer.TimeStamp = &stamp;
    write.Writer.Comment = "two\r\nlines";
    write.Writer.GIFControl = &gif;
    write.Writer.Gamma = 1.0;
    write.Writer.Chromaticity = &chromaticity;
    write.Writer.SignificantBits = 5 | 6 << 8 | 7 << 16;
    // High byte 0x01 marks palette index 1, written as the single bKGD byte 1.
    write.Writer.BackgroundColor = 0x1000001;
    // Not an entry of the palette; see the tRNS check below.
    write.Writer.TransparentColor = RGB(0, 0, 250);
    // Unit 2 with 96 and 300 comes out as 3779 and 11811 (0x0EC3 and 0x2E23) with unit byte 1.
    // That is each value divided by 0.0254 and truncated.
    write.Writer.PhysUnit = 2;
    write.Writer.PhysX = 96;
    write.Writer.PhysY = 300;
    const TBytes& file = write.Save(*bitmap);
    EXPECT_EQ(ChunkTypes(file), (std::vector<std::string>{"IHDR", "tIME", "tEXt", "tEXt", "tpNG",
                                                          "gIFg", "gAMA", "cHRM", "sBIT", "PLTE",
                                                          "bKGD", "tRNS", "pHYs", "IDAT", "IEND"}));
    EXPECT_EQ(ChunkData(file, "tIME"), (TBytes{0x07, 0xCF, 12, 31, 23, 59, 60}));
    // Index 2 is the first tEXt. The comment comes before the Software text and keeps its CR LF.
    EXPECT_EQ(ChunksOf(file)[2].Data, Text("Comment", "two\r\nlines"));
    EXPECT_EQ(ChunkData(file, "gIFg"), (TBytes{2, 1, 0, 50}));
    // 1.0 times 100000 is 100000, or 0x0186A0.
    EXPECT_EQ(ChunkData(file, "gAMA"), (TBytes{0, 1, 0x86, 0xA0}));
    TBytes chrm;
    // cHRM is the eight values in order, four bytes each.
    for (uint32_t value : chromaticity)
        PutLong(chrm, value);
    EXPECT_EQ(ChunkData(file, "cHRM"), chrm);
    EXPECT_EQ(ChunkData(file, "sBIT"), (TBytes{5, 6, 7}));
    EXPECT_EQ(ChunkData(file, "bKGD"), (TBytes{1}));
    // The nearest entry to the colour is the blue one, index 2.
    EXPECT_EQ(ChunkData(file, "tRNS"), (TBytes{255, 255, 0}));
    EXPECT_EQ(ChunkData(file, "pHYs"), (TBytes{0, 0, 0x0E, 0xC3, 0, 0, 0x2E, 0x23, 1}));
    EXPECT_EQ(PngCheckComplaint(file), "");
}

// Shows how bKGD and tRNS are written for each kind of picture and colour. An empty expectation
// means the chunk is left out, while the file still passes pngcheck.
TEST(ZdPNGWriter, ColoursAreWrittenInThePicturesOwnTerms) {
    struct TCase {
        const char* Name;
        TPixelFormat Format;
        bool Gray;
        int32_t Colour;
        TBytes Background;  // empty: no chunk
        TBytes Transparent;
    };
    // A colour on a colour picture is written as three 16-bit samples: 1, 2, 3 become 0 1 0 2 0 3.
    // An index is dropped on a picture with no palette. On gray pictures a colour becomes its gray
    // level, and an index becomes the gray of its entry (here blue, 28), each as one 16-bit
    // sample.
    const TCase cases[] = {
        {"colour", pf24bit, false, RGB(1, 2, 3), {0, 1, 0, 2, 0, 3}, {0, 1, 0, 2, 0, 3}},
        {"index of a colour picture", pf24bit, false, 0x1000001, {}, {}},
        {"gray level", pf24bit, true, RGB(255, 255, 255), {0, 255}, {0, 255}},
        {"gray index", pf8bit, true, 0x1000002, {0, 28}, {0, 28}},
        // A palette index the palette does not have names no colour.
        {"index past the palette", pf8bit, false, 0x1000003, {}, {}},
        {"gray index past the palette", pf8bit, true, 0x1000003, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Palette cases use kThreeColours with indices 0, 1, 2; the others use one all-black
        // 24-bit row.
        auto bitmap = c.Format == pf8bit ? BitmapOf(pf8bit, 3, {{0, 1, 2}}, kThreeColours)
                                         : BitmapOf(pf24bit, 3, {TBytes(9, 0)});
        TWrite write;
        write.Writer.Grayscale = c.Gray;
        write.Writer.BackgroundColor = c.Colour;
        write.Writer.TransparentColor = c.Colour;
        const TBytes& file = write.Save(*bitmap);
        EXPECT_EQ(ChunkData(file, "bKGD"), c.Background);
        EXPECT_EQ(ChunkData(file, "tRNS"), c.Transparent);
        EXPECT_EQ(PngCheckComplaint(file), "");
    }
}

// Interlace 2 is written as 1. A second of 61 leaves tIME out, while the rest of the file is still
// written and valid.
TEST(ZdPNGWriter, InvalidSettingsAreMendedOrLeftOut) {
    auto bitmap = BitmapOf(pf24bit, 3, {TBytes(9, 0)});
    const TZdPNGTimeStamp leapSecondTooMany = {2024, 1, 1, 0, 0, 61};
    TWrite write;
    write.Writer.Interlace = 2;
    write.Writer.AutoTime = false;
    write.Writer.TimeStamp = &leapSecondTooMany;
    const TBytes& file = write.Save(*bitmap);
    EXPECT_EQ(ChunkData(file, "IHDR"), Header(3, 1, 8, 2, 1));
    EXPECT_EQ(ChunkData(file, "tIME"), TBytes());
    EXPECT_EQ(PngCheckComplaint(file), "");
}

// An empty bitmap is refused with kWriteError before any byte reaches the stream.
TEST(ZdPNGWriter, AnEmptyBitmapIsAWriteError) {
    TBitmap empty;
    TMemoryStream stream;
    TZdPNGWriteStream writer;
    try {
        writer.SaveToStream(empty, stream);
        ADD_FAILURE() << "written";
    } catch (const EZdPNG& e) {
        EXPECT_EQ(e.Message(), ZdPNGMessage::kWriteError);
    }
    EXPECT_EQ(stream.Size(), 0);
}

TEST(ZdPNGWriter, TheIDATSizeIsCheckedAndSplitsTheImageData) {
    TZdPNGWriteStream writer;
    // Accepted sizes run from 256 to 100000; anything outside that range throws EZdPNG.
    for (int size : {255, 100001, -1})
        EXPECT_THROW(writer.SetIDATSize(size), EZdPNG) << size;
    for (int size : {256, 100000})
        EXPECT_NO_THROW(writer.SetIDATSize(size)) << size;

    // 80 × 20 × 3 = 4800 bytes of noise. The compressed data needs at least three chunks of 256.
    auto bitmap = Noise(80, 20);
    TWrite write;
    write.Writer.SetIDATSize(256);
    const TBytes& file = write.Save(*bitmap);
    std::vector<size_t> sizes;
    for (const TPngChunk& chunk : ChunksOf(file))
        if (chunk.Type == "IDAT")
            sizes.push_back(chunk.Data.size());
    ASSERT_GE(sizes.size(), 3u);
    // Every IDAT chunk but the last is full; the last holds the 1 to 256 bytes that are left.
    EXPECT_EQ(std::vector<size_t>(sizes.begin(), sizes.end() - 1),
              std::vector<size_t>(sizes.size() - 1, 256));
    EXPECT_GE(sizes.back(), 1u);
    EXPECT_LE(sizes.back(), 256u);
}

TEST(ZdPNGWriter, RowScoresAreAsWritten) {
    // 100 bytes, 20 values: 30, 20 and 10 of three, 3 of six others and 2 of eleven more.
    TBytes row;
    // 30 ones, 20 twos and 10 threes.
    for (auto [value, count] : {std::pair{1, 30}, std::pair{2, 20}, std::pair{3, 10}})
        row.insert(row.end(), size_t(count), uint8_t(value));
    // Values 10 to 15 three times each and 16 to 26 twice each: 18 + 22 bytes.
    for (uint8_t v = 10; v < 27; ++v)
        row.insert(row.end(), v < 16 ? 3 : 2, v);
    ASSERT_EQ(row.size(), 100u);
    // The same row scores 3933 at depth 8 and 5500 at depth 4. These are the exact results the
    // writer's scoring must keep.
    EXPECT_EQ(RowScore(row.data(), 100, 8), 3933);
    EXPECT_EQ(RowScore(row.data(), 100, 4), 5500);
    TBytes flat(90, 0);
    for (uint8_t v = 1; v <= 10; ++v)
        flat.push_back(v);
    // A row that is 90 zeros and ten other values scores -1.
    EXPECT_EQ(RowScore(flat.data(), 100, 8), -1);
    // 64-bit products: a very long row of many values scores without overflow.
    TBytes wide(50000000);
    // Each byte value appears about 195000 times.
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<uint8_t>(i);
    EXPECT_GT(RowScore(wide.data(), int64_t(wide.size()), 8), 0);
}

// Rows of a smooth gradient: every filter has something to do.
std::unique_ptr<TBitmap> Gradient(int width, int height) {
    std::vector<TBytes> rows;
    for (int y = 0; y < height; ++y) {
        TBytes row;
        for (int x = 0; x < width; ++x)
            row.insert(row.end(), {uint8_t(x * 3 + y), uint8_t(x * y), uint8_t(200 - y * 2)});
        rows.push_back(row);
    }
    return BitmapOf(pf24bit, width, rows);
}

TEST(ZdPNGWriter, EachFilterTypeIsUsedForEveryRowAndReadsBack) {
    auto bitmap = Gradient(17, 9);
    // FilterType 2 to 5 put filter bytes 1 to 4 on every row, while 1 and 6 put 0. Each file must
    // decode to the original pixels.
    for (int type = 1; type <= 6; ++type) {
        SCOPED_TRACE(type);
        TWrite write;
        write.Writer.FilterType = type;
        const TBytes data = ImageDataOf(write.Save(*bitmap));
        const uint8_t expected = type >= 2 && type <= 5 ? uint8_t(type - 1) : 0;
        for (size_t row = 0; row < 9; ++row)
            EXPECT_EQ(data[row * (1 + 17 * 3)], expected) << row;
        TZdPNG png;
        TMemoryStream stream;
        LoadBytes(stream, write.File);
        png.LoadFromStream(stream);
        EXPECT_EQ(PixelsOf(png.Bitmap()), PixelsOf(*bitmap));
    }
}

// With adaptive filtering, rows of few distinct values and 4-bit rows keep filter byte 0, while a
// gradient gets a filter.
TEST(ZdPNGWriter, AdaptiveFilteringTakesRowsOfFewValuesAndFourBitRowsAsTheyAre) {
    struct TCase {
        const char* Name;
        std::unique_ptr<TBitmap> Bitmap;
    };
    TCase cases[] = {
        {"eight values",
         BitmapOf(pf24bit, 4, std::vector<TBytes>(6, {1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5}))},
        {"four bits", BitmapOf(pf4bit, 40,
                               std::vector<TBytes>(6,
                                                   [] {
                                                       TBytes row(20);
                                                       for (size_t i = 0; i < row.size(); ++i)
                                                           row[i] = uint8_t(i * 37);
                                                       return row;
                                                   }()))},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWrite write;
        write.Writer.FilterType = 0;
        const TBytes data = ImageDataOf(write.Save(*c.Bitmap));
        // Six rows of equal length, so each row is a sixth of the data.
        const size_t rowBytes = data.size() / 6;
        for (size_t row = 0; row < 6; ++row)
            EXPECT_EQ(data[row * rowBytes], 0) << row;
    }
    // A gradient is filtered.
    TWrite write;
    write.Writer.FilterType = 0;
    const TBytes data = ImageDataOf(write.Save(*Gradient(40, 6)));
    // The filter byte of the second row, at 1 + 40 × 3 = 121.
    EXPECT_NE(data[1 + 40 * 3 + 1 + 0], 0);
}

TEST(ZdPNGWriter, RowTransformsRoundTripWithTheKey) {
    auto bitmap = Gradient(13, 11);
    // XOR with a password byte and the row index. Applying it twice gives the row back, so the
    // same function both encodes and decodes.
    const auto transform = [](TObject*, uint8_t* row, const std::string& password, int index,
                              int bytes) {
        for (int i = 0; i < bytes; ++i)
            row[i] = static_cast<uint8_t>(row[i] ^ password[size_t(i) % password.size()] ^ index);
    };
    for (const int interlace : {0, 1}) {
        TWrite write;
        write.Writer.Password = "key";
        write.Writer.OnRowEncode = transform;
        write.Writer.FilterType = 0;
        write.Writer.Interlace = interlace;
        write.Save(*bitmap);
        // The fifth byte of tpNG is 1 once a password and transform are used, against 0 in the
        // plain save.
        EXPECT_EQ(ChunkData(write.File, "tpNG"), (TBytes{'D', 'A', 'R', '3', 1, 0, 0, 0}));

        // Reads the saved file with the given password. It answers the password request with "key"
        // only when answer is true.
        const auto read = [&](const std::string& password, bool answer) {
            TZdPNGReadStream reader;
            reader.Password = password;
            reader.OnRowDecode = transform;
            bool asked = false;
            reader.OnPassword = [&](TObject*, std::string& key) {
                asked = true;
                if (answer)
                    key = "key";
            };
            TBitmap decoded;
            TMemoryStream stream;
            LoadBytes(stream, write.File);
            reader.LoadFromStream(&decoded, stream, 0);
            // The request comes in every case, even when the password given beforehand is already
            // right.
            EXPECT_TRUE(asked);
            return PixelsOf(decoded);
        };
        // The right key given beforehand, the right key given only on request, and a wrong key,
        // which decodes without an error but to other pixels.
        EXPECT_EQ(read("key", false), PixelsOf(*bitmap));
        EXPECT_EQ(read("", true), PixelsOf(*bitmap));
        EXPECT_NE(read("kez", false), PixelsOf(*bitmap));
    }
}

// A picture of several megabytes is compressed in blocks on every core: still one valid
// stream, split as IDATSize says.
TEST(ZdPNGWriter, ALargePictureIsWrittenAsOneStreamAndReadsBack) {
    // 1500 × 1000 × 3 = 4.5 million bytes that hardly compress.
    auto bitmap = Noise(1500, 1000);
    TWrite write;
    write.Writer.FilterType = 0;
    const TBytes& file = write.Save(*bitmap);
    EXPECT_EQ(PngCheckComplaint(file), "");
    std::vector<size_t> sizes;
    for (const TPngChunk& chunk : ChunksOf(file))
        if (chunk.Type == "IDAT")
            sizes.push_back(chunk.Data.size());
    // Every IDAT chunk but the last holds 32768 bytes, the size used when IDATSize is left unset.
    EXPECT_EQ(std::count(sizes.begin(), sizes.end() - 1, 32768u), long(sizes.size() - 1));
    TZdPNG png;
    TMemoryStream stream;
    LoadBytes(stream, file);
    png.LoadFromStream(stream);
    EXPECT_EQ(PixelsOf(png.Bitmap()), PixelsOf(*bitmap));
}

// A stream that takes only so many bytes.
class TFullDisk : public TMemoryStream {
  public:
    // room is the total the stream will hold. Each write stores at most what is left and returns 0
    // once it is full.
    explicit TFullDisk(int64_t room) : room_(room) {}
    int64_t Write(const void* buffer, int64_t count) override {
        const int64_t n = std::min(count, room_ - Size());
        return n > 0 ? TMemoryStream::Write(buffer, n) : 0;
    }

  private:
    int64_t room_;
};

TEST(ZdPNGWriter, WriteErrorsOfTheStreamPassThrough) {
    auto bitmap = Noise(300, 300);
    // The stream fills at once, during the first chunks, and after 70000 bytes within the image
    // data. Each time, EWriteError reaches the caller as it is.
    for (int64_t room : {0, 100, 70000}) {
        TFullDisk disk(room);
        TZdPNGWriteStream writer;
        EXPECT_THROW(writer.SaveToStream(*bitmap, disk), EWriteError) << room;
    }
}

}  // namespace
