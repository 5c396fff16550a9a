/*
 * Tests the DIB loader and its conversion steps. LoadDIBFromStream reads a bitmap file built by
 * TBmpBuilder into a TDIBData record: a 40-byte info header, a colour area holding masks and
 * colour entries, and the pixel bytes. ConvertBitFieldsTo24BitRGB and the two RLE expanders turn
 * such a record into an uncompressed one, and CreateDIBPalette builds a palette from its colour
 * entries. Load runs the loader on a builder's stream, while Record builds a loaded record by hand
 * so the conversions can be tested without a file. Failures are checked by exception type and
 * exact message text through ExpectError.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "DIBUtils.h"
#include "ExpectError.h"
#include "RLECases.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the loader on a memory stream made from the builder's bytes.
TDIBData Load(const TBmpBuilder& bmp) {
    TMemoryStream stream = bmp.Stream();
    return LoadDIBFromStream(stream);
}

// A record as LoadDIBFromStream leaves it, for the conversion steps.
TDIBData Record(int width, int height, int bits, uint32_t compression, Bytes bits_) {
    // Only the fields set below differ from a default TDIBData, so biClrUsed and the colour area
    // keep their defaults unless a test writes them.
    TDIBData dib;
    dib.Header.biSize = 40;
    dib.Header.biWidth = width;
    dib.Header.biHeight = height;
    dib.Header.biPlanes = 1;
    dib.Header.biBitCount = static_cast<uint16_t>(bits);
    dib.Header.biCompression = compression;
    dib.Bits = std::move(bits_);
    return dib;
}

}  // namespace

TEST(DIBUtils, ColorCountOfBits) {
    // Only 1, 4 and 8 bits have a colour table (2 to the power of the depth); every other depth,
    // including the unused 2, gives 0.
    const std::vector<std::pair<int, int>> cases = {{1, 2},  {4, 16}, {8, 256}, {2, 0},
                                                    {16, 0}, {24, 0}, {32, 0}};
    for (auto [bits, count] : cases)
        EXPECT_EQ(ColorCountOfBits(bits), count) << bits;
}

TEST(DIBUtils, MaskShiftBringsTheMaskIntoTheTopByteRange) {
    // The shift moves the mask's top bit onto bit 7. For example, 0x7C00 has its top bit at 14,
    // giving 14 − 7 = 7, and 0x001F tops at bit 4, giving −3, a left shift. A zero mask has no top
    // bit, and the call must still return 0.
    const std::vector<std::pair<uint32_t, int>> cases = {
        {0x7C00, 7}, {0x03E0, 2}, {0x001F, -3},     {0xFF0000, 16}, {0xFF, 0}, {0x1, -7},
        {0x80, 0},   {0x100, 1},  {0xFFE00000, 24}, {0x0, 0},  // no shift exists; must not hang
    };
    for (auto [mask, shift] : cases)
        EXPECT_EQ(MaskShift(mask), shift) << std::hex << mask;
}

// A 12-byte core header is widened to the 40-byte info header with 3780 pixels per metre, and its
// three-byte colours become RGBQUADs with reserved 0. Rows of 3 one-byte pixels are padded to 4
// bytes.
TEST(DIBUtils, CoreHeaderGetsInfoHeaderAndFourByteColours) {
    TBmpBuilder bmp;
    bmp.HeaderSize = 12;
    bmp.BitCount = 8;
    bmp.Width = 3;
    bmp.Height = 2;
    for (int i = 0; i < 256; ++i)
        bmp.Colors.push_back(Quad(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7));
    bmp.Pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    const TDIBData dib = Load(bmp);

    EXPECT_EQ(dib.Header.biSize, 40u);
    EXPECT_EQ(dib.Header.biWidth, 3);
    EXPECT_EQ(dib.Header.biHeight, 2);
    EXPECT_EQ(dib.Header.biBitCount, 8);
    EXPECT_EQ(dib.Header.biCompression, BI_RGB);
    EXPECT_EQ(dib.Header.biXPelsPerMeter, 3780);
    EXPECT_EQ(dib.Header.biYPelsPerMeter, 3780);
    EXPECT_EQ(dib.Header.biClrUsed, 256u);
    for (int i : {0, 1, 128, 255}) {
        const RGBQUAD c = dib.ColorEntry(i);
        EXPECT_EQ(c.rgbRed, i);
        EXPECT_EQ(c.rgbGreen, 255 - i);
        EXPECT_EQ(c.rgbBlue, 7);
        EXPECT_EQ(c.rgbReserved, 0);
    }
    EXPECT_EQ(dib.Bits, bmp.Pixels);
}

// The core header stores height as an unsigned 16-bit word, so 0xFFFF means 65535 bottom-up rows,
// not −1. Each row is 3 bytes padded to 4.
TEST(DIBUtils, CoreHeightIsUnsignedSoCoreImagesAreBottomUp) {
    TBmpBuilder bmp;
    bmp.HeaderSize = 12;
    bmp.BitCount = 24;
    bmp.Width = 1;
    bmp.Height = 0xFFFF;  // -1 as a signed 16-bit value
    bmp.Pixels.assign(4 * 0xFFFF, 0);
    EXPECT_EQ(Load(bmp).Header.biHeight, 0xFFFF);
}

// Each case starts from a default builder with 8 pixel bytes and changes one field. An info header
// of depth 2 and a core header of depth 16 are refused by different checks with different texts.
TEST(DIBUtils, HeaderErrors) {
    struct Case {
        const char* name;
        std::function<void(TBmpBuilder&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"header size 20", [](TBmpBuilder& b) { b.HeaderSize = 20; },
         "LoadDIBFromStream: Invalid Bitmap Header Size"},
        {"info bit count 2", [](TBmpBuilder& b) { b.BitCount = 2; },
         "LoadDIBFromStream: Invalid BitCout"},
        {"info bit count 0", [](TBmpBuilder& b) { b.BitCount = 0; },
         "LoadDIBFromStream: Invalid BitCout"},
        {"core bit count 16",
         [](TBmpBuilder& b) {
             b.HeaderSize = 12;
             b.BitCount = 16;
         },
         "TBigBitmap.LoadFromStream: Invalid BitCount"},
        {"negative width", [](TBmpBuilder& b) { b.Width = -4; },
         "LoadDIBFromStream: Invalid Width"},
        {"height without a magnitude", [](TBmpBuilder& b) { b.Height = INT32_MIN; },
         "LoadDIBFromStream: Invalid Height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBmpBuilder bmp;
        bmp.Pixels.assign(8, 0);
        c.change(bmp);
        ExpectError<EDIBUtilsError>([&] { Load(bmp); }, c.message);
    }
}

TEST(DIBUtils, FileTypeMustBeBM) {
    TBmpBuilder bmp;
    Bytes bytes = bmp.Bytes();
    // Only the two leading type bytes are altered; the rest of the file stays valid.
    bytes[0] = 'B';
    bytes[1] = 'A';
    TMemoryStream stream = StreamOf(bytes);
    ExpectError<EDIBUtilsError>([&] { LoadDIBFromStream(stream); },
                                "LoadDIBFromStream: File type is invalid");
}

// With BI_BITFIELDS and a plain 40-byte header, the three masks still follow the header even
// though no colours are used.
TEST(DIBUtils, BitFieldMasksFollowA40ByteHeaderEvenWithoutColours) {
    TBmpBuilder bmp;
    bmp.BitCount = 32;
    bmp.Compression = BI_BITFIELDS;
    bmp.Masks = {0xFF0000, 0xFF00, 0xFF};
    bmp.Pixels.assign(4 * 4 * 2, 0x11);
    const TDIBData dib = Load(bmp);
    EXPECT_EQ(dib.Mask(0), 0xFF0000u);
    EXPECT_EQ(dib.Mask(1), 0xFF00u);
    EXPECT_EQ(dib.Mask(2), 0xFFu);
    EXPECT_EQ(dib.Header.biClrUsed, 0u);
    EXPECT_EQ(dib.Bits, bmp.Pixels);
}

// Headers of 52 bytes and more carry the masks inside themselves. The record's header is cut back
// to 40 bytes, the masks are kept, and the colour table after the full header is still found.
TEST(DIBUtils, LongerHeadersGiveTheirMasksAndSkipTheRest) {
    for (uint32_t headerSize : {52u, 56u, 108u, 124u}) {
        SCOPED_TRACE(headerSize);
        TBmpBuilder bmp;
        bmp.HeaderSize = headerSize;
        bmp.BitCount = 16;
        bmp.Compression = BI_BITFIELDS;
        bmp.ColorsUsed = 2;
        bmp.Masks = {0xF800, 0x07E0, 0x001F};
        bmp.Colors = {Quad(1, 2, 3), Quad(4, 5, 6)};
        bmp.Pixels.assign(8 * 2, 0);
        const TDIBData dib = Load(bmp);
        EXPECT_EQ(dib.Header.biSize, 40u);
        EXPECT_EQ(dib.Mask(0), 0xF800u);
        EXPECT_EQ(dib.Mask(1), 0x07E0u);
        EXPECT_EQ(dib.Mask(2), 0x001Fu);
        EXPECT_EQ(dib.ColorEntry(1).rgbRed, 4);
        EXPECT_EQ(dib.ColorEntry(1).rgbBlue, 6);
    }
}

// The 300 entries are cut to 256, and the pixels are still taken from the file's pixel offset
// rather than from right after 256 entries.
TEST(DIBUtils, OversizedColourTableIsCutTo256) {
    TBmpBuilder bmp;
    bmp.BitCount = 8;
    bmp.ColorsUsed = 300;
    for (int i = 0; i < 300; ++i)
        bmp.Colors.push_back(Quad(static_cast<uint8_t>(i), 0, 0));
    bmp.Pixels = {9, 8, 7, 6, 5, 4, 3, 2};
    const TDIBData dib = Load(bmp);
    EXPECT_EQ(dib.Header.biClrUsed, 256u);
    EXPECT_EQ(dib.ColorEntry(255).rgbRed, 255);
    EXPECT_EQ(dib.Bits, bmp.Pixels);  // read from the pixel offset, past the long table
    EXPECT_EQ(PaletteSize(CreateDIBPalette(dib)), 256);
}

// The pixel byte count is the file-size field minus the pixel offset. With the size 3 short, 5 of
// the 8 bytes remain. A size that ends before the offset gives none.
TEST(DIBUtils, FileSizeDecidesThePixelBytes) {
    TBmpBuilder bmp;
    bmp.Gap = 6;
    bmp.Pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    bmp.FileSizeAdjust = -3;
    EXPECT_EQ(Load(bmp).Bits, (Bytes{1, 2, 3, 4, 5}));

    bmp.FileSizeAdjust = -20;  // ends before the pixels: none
    EXPECT_TRUE(Load(bmp).Bits.empty());

    // More than the stream holds: the stream's read error, before anything is allocated.
    bmp.FileSizeAdjust = 2'000'000'000;
    EXPECT_THROW(Load(bmp), EReadError);
}

// Offsets in the file count from where the file starts in the stream, not from the stream's
// beginning.
TEST(DIBUtils, LoadStartsAtTheStreamPosition) {
    TBmpBuilder bmp;
    bmp.Pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes bytes = {0xAA, 0xBB, 0xCC};
    const Bytes image = bmp.Bytes();
    bytes.insert(bytes.end(), image.begin(), image.end());
    TMemoryStream stream = StreamOf(bytes);
    stream.SetPosition(3);
    EXPECT_EQ(LoadDIBFromStream(stream).Bits, bmp.Pixels);
}

// The cuts fall inside the 14-byte file header, inside the info header, right after both at 54
// bytes, and inside the 64-byte table of 16 colours. Each one raises the stream's read error.
TEST(DIBUtils, ShortStreamRaisesReadError) {
    TBmpBuilder bmp;
    bmp.BitCount = 4;
    bmp.ColorsUsed = 16;
    bmp.Colors.assign(16, Quad(1, 1, 1));
    const Bytes whole = bmp.Bytes();
    for (size_t size : {size_t{0}, size_t{10}, size_t{20}, size_t{54}, size_t{60}}) {
        TMemoryStream stream = StreamOf(Bytes(whole.begin(), whole.begin() + size));
        EXPECT_THROW(LoadDIBFromStream(stream), EReadError) << size;
    }
}

// A 16-bit BI_RGB picture uses the 5-5-5 masks. Red 0x0400 shifted by MaskShift(0x7C00) = 7 gives
// 8, and 8 × 255 div 248 = 8.
TEST(DIBUtils, SixteenBitWithoutCompressionIsFiveFiveFive) {
    // Two pixels: 0x7FFF (white) and 0x0400 (red 1 of 31); the row is padded to 4 bytes.
    const TDIBData out =
        ConvertBitFieldsTo24BitRGB(Record(2, 1, 16, BI_RGB, {0xFF, 0x7F, 0x00, 0x04}));
    EXPECT_EQ(out.Header.biBitCount, 24);
    EXPECT_EQ(out.Header.biCompression, BI_RGB);
    // Each pixel becomes blue, green, red. The 6 bytes of the row are padded with two zeros to 8.
    EXPECT_EQ(out.Bits, (Bytes{255, 255, 255, 0, 0, 8, 0, 0}));
}

// Each channel is taken as (value >> shift) × 255 div (mask >> shift). In the 10-bit case, blue
// mask 0x3FF shifts by 2 to 255, and pixel 0x3FF gives 255 × 255 div 255 = 255 blue. With BI_RGB
// and 32 bits, the bytes are read as blue, green, red, and the fourth is dropped.
TEST(DIBUtils, BitFieldsWidenEachChannelBy255DivD) {
    struct Case {
        const char* name;
        int bits;
        uint32_t compression;
        std::vector<uint32_t> masks;
        Bytes pixel;
        Bytes bgr;
    };
    const std::vector<Case> cases = {
        {"565 full green", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07}, {0, 255, 0}},
        // green 1 of 63: (1 << 2) × 255 div 252 = 4
        {"565 green 1", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0x20, 0x00}, {0, 4, 0}},
        {"32 bit default", 32, BI_RGB, {}, {0x10, 0x20, 0x30, 0x99}, {0x10, 0x20, 0x30}},
        {"32 bit xbgr", 32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000}, {1, 2, 3, 4}, {3, 2, 1}},
        // 2-bit red (3 × 64) × 255 div 192 = 255, 1-bit blue 128 × 255 div 128 = 255
        {"2-3-1", 16, BI_BITFIELDS, {0x30, 0x0E, 0x01}, {0x3F, 0x00}, {255, 255, 255}},
        {"10-bit channels",
         32,
         BI_BITFIELDS,
         {0x3FF00000, 0xFFC00, 0x3FF},
         {0xFF, 0x03, 0x00, 0x00},
         {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDIBData dib = Record(1, 1, c.bits, c.compression, c.pixel);
        // Pads the one-pixel row to 4 bytes, the row length a 16-bit pixel needs.
        dib.Bits.resize(4);
        // The masks go into the first 12 bytes of the colour area, where the loader leaves
        // BI_BITFIELDS masks.
        for (size_t i = 0; i < c.masks.size(); ++i)
            std::memcpy(dib.ColorArea.data() + 4 * i, &c.masks[i], 4);
        const TDIBData out = ConvertBitFieldsTo24BitRGB(dib);
        // Only the one pixel's three bytes are compared; the rest is row padding.
        EXPECT_EQ(Bytes(out.Bits.begin(), out.Bits.begin() + 3), c.bgr);
    }
}

// Two top-down rows of one pixel each: 0x00FF0000 is red 255 and 0x000000FF is blue 255, each
// padded by a zero byte. The negative height must survive, and the colour entry after the masks
// must survive too.
TEST(DIBUtils, BitFieldsKeepRowOrderAndColourTable) {
    TDIBData dib = Record(1, -2, 32, BI_BITFIELDS, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0});
    const uint32_t masks[] = {0xFF0000, 0xFF00, 0xFF};
    std::memcpy(dib.ColorArea.data(), masks, sizeof masks);
    const RGBQUAD entry = Quad(10, 20, 30);
    std::memcpy(dib.ColorArea.data() + 12, &entry, 4);
    dib.Header.biClrUsed = 1;

    const TDIBData out = ConvertBitFieldsTo24BitRGB(dib);
    EXPECT_EQ(out.Header.biHeight, -2);
    EXPECT_EQ(out.Bits, (Bytes{0, 0, 255, 0, 255, 0, 0, 0}));
    EXPECT_EQ(out.Header.biClrUsed, 1u);
    EXPECT_EQ(out.ColorEntry(0).rgbRed, 10);  // moved over the masks
    const HPALETTE palette = CreateDIBPalette(out);
    ASSERT_EQ(PaletteSize(palette), 1);
    EXPECT_EQ(palette->palPalEntry[0], (TPaletteEntry{10, 20, 30, 0}));
}

// A zero green mask is refused before any pixel is read.
TEST(DIBUtils, BitFieldErrors) {
    TDIBData zeroMask = Record(1, 1, 16, BI_BITFIELDS, {0, 0, 0, 0});
    const uint32_t masks[] = {0xF800, 0, 0x1F};
    std::memcpy(zeroMask.ColorArea.data(), masks, sizeof masks);
    ExpectError<EDIBUtilsError>([&] { ConvertBitFieldsTo24BitRGB(zeroMask); },
                                "TBigBitmap.LoadFromStream: Invalid Masks");

    // Two rows of 4 bytes are needed, seven are there.
    ExpectError<EDIBUtilsError>(
        [] { ConvertBitFieldsTo24BitRGB(Record(2, 2, 16, BI_RGB, Bytes(7))); },
        "ConvertBitFieldsTo24BitRGB: Pixel Data is Too Short");
    // A negative width is refused even though the 8 bytes would cover two rows.
    ExpectError<EDIBUtilsError>(
        [] { ConvertBitFieldsTo24BitRGB(Record(-2, 2, 16, BI_RGB, Bytes(8))); },
        "ConvertBitFieldsTo24BitRGB: Invalid Size");
}

// For each shared RLE case, the expander matching its depth runs. Cases with a fault expect the
// strict message for that case. Cases without one must give the expected rows and a BI_RGB header
// that keeps the depth, colour count and colour area. biClrUsed 2 and byte 42 serve as markers
// that the colour data passes through.
TEST(DIBUtils, RLEExpansionOfTheSharedCases) {
    for (const TRLECase& c : RLECases()) {
        SCOPED_TRACE(c.Name);
        TDIBData dib = Record(c.Width, c.Height, c.Bits, c.Bits == 8 ? BI_RLE8 : BI_RLE4, c.Codes);
        dib.Header.biClrUsed = 2;
        dib.ColorArea[0] = 42;
        const auto expand = c.Bits == 8 ? Convert8BitRLETo8BitRGB : Convert4BitRLETo4BitRGB;
        if (c.Fault != TRLEFault::None) {
            ExpectError<EDIBUtilsError>([&] { expand(dib); }, StrictMessage(c));
            continue;
        }
        const TDIBData out = expand(dib);
        EXPECT_EQ(out.Bits, c.Rows);
        EXPECT_EQ(out.Header.biCompression, BI_RGB);
        EXPECT_EQ(out.Header.biBitCount, c.Bits);
        EXPECT_EQ(out.Header.biClrUsed, 2u);
        EXPECT_EQ(out.ColorArea[0], 42);
    }
}

// Each expander accepts only its own depth with its own compression, checks the size before
// decoding, and refuses a negative width. 100000 × 100000 is refused as too big.
TEST(DIBUtils, RLEExpansionRefusals) {
    using Convert = TDIBData (*)(const TDIBData&);
    const Convert rle8 = Convert8BitRLETo8BitRGB;
    const Convert rle4 = Convert4BitRLETo4BitRGB;
    struct Case {
        Convert convert;
        int bits;
        uint32_t compression;
        int width;
        int height;
        const char* message;
    };
    const std::vector<Case> cases = {
        {rle8, 4, BI_RLE8, 3, 1,
         "Convert8BitRLETo8BitRGB: Invalid Bitcount & Compression Combination"},
        {rle4, 8, BI_RLE4, 3, 1,
         "Convert4BitRLETo4BitRGB: Invalid Bitcount & Compression Combination"},
        {rle8, 8, BI_RGB, 3, 1,
         "Convert8BitRLETo8BitRGB: Invalid Bitcount & Compression Combination"},
        {rle8, 8, BI_RLE8, 100000, 100000, "Convert8BitRLETo8BitRGB: Bitmap is Too Big"},
        {rle8, 8, BI_RLE8, -1, 1, "Convert8BitRLETo8BitRGB: Invalid Size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const TDIBData dib = Record(c.width, c.height, c.bits, c.compression, {});
        ExpectError<EDIBUtilsError>([&] { c.convert(dib); }, c.message);
    }
}

// With biClrUsed 0, the palette takes 2 to the power of the depth entries, 16 here. Entries past
// the two written read as black, and the version is 0x300.
TEST(DIBUtils, CreateDIBPaletteTakesTheColourEntries) {
    TDIBData dib = Record(1, 1, 4, BI_RGB, {});
    const RGBQUAD entries[] = {Quad(1, 2, 3), Quad(4, 5, 6)};
    std::memcpy(dib.ColorArea.data(), entries, sizeof entries);
    const HPALETTE all = CreateDIBPalette(dib);  // colours used 0: all 16 of 4 bits
    ASSERT_EQ(PaletteSize(all), 16);
    EXPECT_EQ(all->palVersion, 0x300);
    EXPECT_EQ(all->palPalEntry[1], (TPaletteEntry{4, 5, 6, 0}));
    EXPECT_EQ(all->palPalEntry[2], (TPaletteEntry{0, 0, 0, 0}));

    dib.Header.biClrUsed = 2;
    EXPECT_EQ(PaletteSize(CreateDIBPalette(dib)), 2);

    // A 24-bit record has no colour entries, yet still gets a palette handle, with zero entries.
    const HPALETTE none = CreateDIBPalette(Record(1, 1, 24, BI_RGB, {}));
    ASSERT_TRUE(none);
    EXPECT_EQ(PaletteSize(none), 0);
}
