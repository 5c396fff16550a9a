/*
 * Drives TZdDIB's BMP file and clipboard loaders with byte images built by TBmpBuilder. It then
 * checks the header, colour table and pixel bytes the DIB keeps, the bytes it saves and the
 * colours it draws. Refusal tests first store a marked 3 x 2 picture with Hold, then confirm with
 * ExpectHeld that a load which threw left it unchanged. Round-trip tests load, save and reload, or
 * pass a DIB through the clipboard, and compare both sides byte for byte. The last test walks the
 * bmpsuite folders and compares each drawn picture with Qt's reading of the same file, each
 * channel at the file's own precision.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <bit>
#include <filesystem>
#include <map>

#include "BmpBuilder.h"
#include "Clipboard.h"
#include "DIBTestSupport.h"

namespace {

// Root of the bmpsuite images. The suite test appends the folder names g, q and b straight onto
// it, so the trailing slash is needed.
const std::string kBmpSuite = std::string(ZD_TESTDATA) + "/bmpsuite/";

// Turns the builder into a complete BMP file image and feeds it to the same loader the raw-byte
// tests use.
void Load(TZdDIB& dib, const TBmpBuilder& bmp) {
    LoadBytes(dib, bmp.Bytes());
}

// Overwrites four bytes at offset at in host byte order, which matches the little-endian BMP
// fields on a little-endian machine. at + 4 must not pass the end of bytes.
void PutU32(Bytes& bytes, size_t at, uint32_t value) {
    std::memcpy(&bytes[at], &value, 4);
}

// A 3 x 2 8-bit DIB to see that failed loads leave it alone.
void Hold(TZdDIB& dib) {
    dib.SetWidth(3);
    dib.SetHeight(2);
    // A marker in the first pixel byte. ExpectHeld looks for it, so a failed load that swapped in
    // new pixels still shows even when the size and format come back unchanged.
    dib.InternalDIB().DIBInfos.Bits()[0] = 9;
}

void ExpectHeld(const TZdDIB& dib) {
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(dib.Height(), 2);
    EXPECT_EQ(dib.PixelFormat(), zdPf8Bit);
    EXPECT_EQ(PixelBytes(dib)[0], 9);
}

// An RLE8 file whose palette is index 0 black, 1 red and 2 blue, so drawn colours tell which index
// a code produced. codes become the pixel data exactly as given.
TBmpBuilder Rle8(int width, int height, const Bytes& codes) {
    TBmpBuilder bmp;
    bmp.Width = width;
    bmp.Height = height;
    bmp.BitCount = 8;
    bmp.Compression = BI_RLE8;
    bmp.ColorsUsed = 3;
    bmp.Colors = {Quad(0, 0, 0), Quad(255, 0, 0), Quad(0, 0, 255)};
    bmp.Pixels = codes;
    return bmp;
}

// A 4 x 2 24-bit file with one change.
Bytes With(const std::function<void(TBmpBuilder&)>& change) {
    TBmpBuilder bmp;
    // Two rows of 4 pixels at 3 bytes each are 12 bytes per row, already a multiple of 4, so 24
    // bytes fill the picture with no padding.
    bmp.Pixels.assign(4 * 3 * 2, 0x55);
    change(bmp);
    return bmp.Bytes();
}

// Edits the finished file bytes, for fields the builder works out itself, such as bfOffBits at
// offset 10 or the signature at offset 0.
Bytes WithBytes(const std::function<void(Bytes&)>& change) {
    Bytes bytes = With([](TBmpBuilder&) {});
    change(bytes);
    return bytes;
}

TEST(ZdDIBFile, RefusalsLeaveTheDIBAsItWas) {
    // Each entry pairs the exact message the loader must raise with a file that breaks one rule.
    // In the bfOffBits entry, 53 points one byte inside the 14-byte file header plus 40-byte info
    // header, which end at 54.
    const std::vector<std::pair<const char*, Bytes>> invalid = {
        {"TZdInternalDIB.LoadFromStream: Invalid Bitmap Header Size",
         With([](TBmpBuilder& b) { b.HeaderSize = 108; })},
        {"TZdInternalDIB.LoadFromStream: Invalid Bitmap Header Size",
         With([](TBmpBuilder& b) { b.HeaderSize = 124; })},
        {"TZdInternalDIB.LoadFromStream: Invalid Bitmap Header Size",
         With([](TBmpBuilder& b) { b.HeaderSize = 64; })},
        {"TZdInternalDIB.LoadFromStream: Invalid BitCout",
         With([](TBmpBuilder& b) { b.BitCount = 2; })},
        {"TZdInternalDIB.LoadFromStream: Invalid BitCount", With([](TBmpBuilder& b) {
             // A 12-byte core header with 16 bits is refused, though 16 bits loads from a 40-byte
             // header elsewhere in this file.
             b.HeaderSize = 12;
             b.BitCount = 16;
         })},
        {"TZdInternalDIB.LoadFromFile: bfOffBits is too small",
         WithBytes([](Bytes& b) { PutU32(b, 10, 53); })},
        {"TZdInternalDIB.LoadFromStream: Invalid Width or Height",
         With([](TBmpBuilder& b) { b.Width = 0; })},
        {"TZdInternalDIB.LoadFromStream: Invalid Width or Height",
         With([](TBmpBuilder& b) { b.Width = -4; })},
        {"TZdInternalDIB.LoadFromStream: Invalid Width or Height",
         With([](TBmpBuilder& b) { b.Height = 0; })},
        {"TZdInternalDIB.GetPixelFormat: Invalid DIB(8Bit)", With([](TBmpBuilder& b) {
             // Compression must fit the bit count: 8 bits may not claim RLE4 or bit fields, 4 bits
             // may not claim RLE8, and 1 bit may not claim RLE4.
             b.BitCount = 8;
             b.Compression = BI_RLE4;
             b.ColorsUsed = 1;
             b.Colors = {Quad(0, 0, 0)};
         })},
        {"TZdInternalDIB.GetPixelFormat: Invalid DIB(8Bit)", With([](TBmpBuilder& b) {
             b.BitCount = 8;
             b.Compression = BI_BITFIELDS;
             b.Masks = {1, 2, 3};
             b.ColorsUsed = 1;
             b.Colors = {Quad(0, 0, 0)};
         })},
        {"TZdInternalDIB.GetPixelFormat: Invalid DIB(4Bit)", With([](TBmpBuilder& b) {
             b.BitCount = 4;
             b.Compression = BI_RLE8;
             b.ColorsUsed = 1;
             b.Colors = {Quad(0, 0, 0)};
         })},
        {"TZdInternalDIB.GetPixelFormat: Invalid DIB(1Bit)", With([](TBmpBuilder& b) {
             b.BitCount = 1;
             b.Compression = BI_RLE4;
             b.ColorsUsed = 1;
             b.Colors = {Quad(0, 0, 0)};
         })},
        {"TZdInternalDIB.GetPixelFormat: Invalid DIB(24Bit)",
         With([](TBmpBuilder& b) { b.Compression = BI_RLE8; })},
        {"TZdInternalDIB.GetPixelFormat: Invalid DIB(Illegal BitCount)", With([](TBmpBuilder& b) {
             // For 16 bits with RLE8 the message names the bit count itself rather than a pairing
             // of bits and compression.
             b.BitCount = 16;
             b.Compression = BI_RLE8;
         })},
        {"TZdInternalDIB.LoadFromStream: Invalid Masks", With([](TBmpBuilder& b) {
             // A zero green mask leaves that channel with no bits, and the file is refused.
             b.BitCount = 16;
             b.Compression = BI_BITFIELDS;
             b.Masks = {0x7C00, 0, 0x1F};
         })},
        // Decided: uncompressed pixel bytes that do not fill the rows are refused.
        {"TZdInternalDIB.LoadFromStream: Pixel Data is Too Short",
         With([](TBmpBuilder& b) { b.FileSizeAdjust = -1; })},
        {"TZdInternalDIB.LoadFromStream: Pixel Data is Too Short",
         With([](TBmpBuilder& b) { b.FileSizeAdjust = -20; })},
        {"TZdInternalDIB.LoadFromStream: Bitmap is Too Big", With([](TBmpBuilder& b) {
             // A 24-bit row of 100000 pixels is 300000 bytes, and 100000 of those rows come to
             // about 30 GB. The negative height only makes the picture top-down.
             b.Width = 100000;
             b.Height = -100000;
         })},
        // Row bytes × rows beyond 64 bits.
        {"TZdInternalDIB.LoadFromStream: Bitmap is Too Big", With([](TBmpBuilder& b) {
             b.Width = INT32_MAX;
             b.Height = INT32_MAX;
         })},
    };
    // Each invalid file must throw EZdDIBInvalidDIB with its exact message, and the held picture
    // must survive the attempt.
    for (const auto& c : invalid) {
        SCOPED_TRACE(c.first);
        TZdDIB dib;
        Hold(dib);
        ExpectError<EZdDIBInvalidDIB>([&] { LoadBytes(dib, c.second); }, c.first);
        ExpectHeld(dib);
    }
    // These files run out of bytes before everything their headers promise has been read, and the
    // test expects EReadError rather than a format message. For example, 0x40000000 colours of 4
    // bytes each are 2^32 table bytes.
    const std::vector<std::pair<const char*, Bytes>> unreadable = {
        {"the pixels cut short", WithBytes([](Bytes& b) { b.pop_back(); })},
        {"the header cut short", WithBytes([](Bytes& b) { b.resize(30); })},
        {"a file size past the end", With([](TBmpBuilder& b) { b.FileSizeAdjust = 1; })},
        {"a colour table past the end", With([](TBmpBuilder& b) { b.ColorsUsed = 0x40000000; })},
        {"bit-field rows past the end", With([](TBmpBuilder& b) {
             // 16-bit rows of 4 pixels take 8 bytes, so 4 rows need 32 bytes, but the default
             // pixels hold only 24. Unlike the short uncompressed data above, this shortage is
             // expected as a read error.
             b.BitCount = 16;
             b.Height = 4;
         })},
    };
    for (const auto& [name, bytes] : unreadable) {
        SCOPED_TRACE(name);
        TZdDIB dib;
        Hold(dib);
        EXPECT_THROW(LoadBytes(dib, bytes), EReadError);
        ExpectHeld(dib);
    }
    // Only the second signature byte changes, from the M of BM. The file is refused with the
    // separate EZdDIBInvalidDIBFile type.
    TZdDIB dib;
    ExpectError<EZdDIBInvalidDIBFile>(
        [&] { LoadBytes(dib, WithBytes([](Bytes& b) { b[1] = 'A'; })); },
        "TZdInternalDIB.LoadFromFile: File type is invalid");
    // RLE data of no bytes at all asks for an empty file mapping.
    ExpectError<EOutOfResources>([&] { Load(dib, Rle8(2, 2, {})); },
                                 "GetMemory: Cannot Make File Mapping Object");
}

// Quad's first argument is red, so entry i of this 300-entry table has red i. An 8-bit DIB keeps
// at most 256 entries.
TEST(ZdDIBFile, ColourTables) {
    TBmpBuilder bmp;
    bmp.BitCount = 8;
    bmp.Width = 2;
    bmp.Height = 1;
    for (int i = 0; i < 300; ++i)
        bmp.Colors.push_back(Quad(static_cast<uint8_t>(i), 1, 2));
    // Width 2 at 8 bits pads each row to 4 bytes.
    bmp.Pixels = {7, 255, 0, 0};
    TZdDIB dib;
    // Colours used 0: a whole 8-bit table (the 44 entries behind it lie in the gap before the
    // pixels).
    Load(dib, bmp);
    const TZdDIBInfos& infos = dib.InternalDIB().DIBInfos;
    EXPECT_EQ(infos.Header.biClrUsed, 256u);
    EXPECT_EQ(infos.Colors[255].rgbRed, 255);
    EXPECT_EQ(PixelBytes(dib), bmp.Pixels);

    bmp.ColorsUsed = 300;  // 256 read, 176 bytes skipped, 256 kept
    Load(dib, bmp);
    EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biClrUsed, 256u);
    EXPECT_EQ(dib.InternalDIB().DIBInfos.Colors[100].rgbRed, 100);
    EXPECT_EQ(PixelBytes(dib), bmp.Pixels);

    // The pixel offset may point exactly at the table's end or beyond it.
    bmp.Colors.resize(4);
    bmp.ColorsUsed = 4;
    // With gap 0 the pixels follow the 4-entry table directly. With gap 6, six unused bytes sit
    // between the table and the pixels and must be passed over.
    for (const uint32_t gap : {0u, 6u}) {
        bmp.Gap = gap;
        Load(dib, bmp);
        EXPECT_EQ(PixelBytes(dib), bmp.Pixels) << gap;
        EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biXPelsPerMeter, 2835);
    }
}

// A core header stores 16-bit dimensions and 3-byte colour entries and has no resolution fields.
// The loader widens it to a 40-byte header, fills in a resolution of 3780 and gives each entry a
// reserved byte of 0.
TEST(ZdDIBFile, CoreHeaders) {
    TBmpBuilder bmp;
    bmp.HeaderSize = 12;
    bmp.BitCount = 8;
    bmp.Width = 2;
    bmp.Height = 0xFFFF;  // unsigned: core images are bottom-up
    for (int i = 0; i < 256; ++i)
        bmp.Colors.push_back(Quad(static_cast<uint8_t>(i), 2, 3));
    // Each row is 2 bytes padded to 4, so 65535 rows take 4 * 0xFFFF bytes.
    bmp.Pixels.assign(4 * 0xFFFF, 1);
    TZdDIB dib;
    Load(dib, bmp);
    const BITMAPINFOHEADER& h = dib.InternalDIB().DIBInfos.Header;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biHeight, 0xFFFF);
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(h.biXPelsPerMeter, 3780);
    EXPECT_EQ(h.biYPelsPerMeter, 3780);
    // Entry 200 was written as red 200, green 2, blue 3, and reads back in RGBQUAD order: blue,
    // green, red, reserved.
    const RGBQUAD entry = dib.InternalDIB().DIBInfos.Colors[200];
    EXPECT_EQ((Bytes{entry.rgbBlue, entry.rgbGreen, entry.rgbRed, entry.rgbReserved}),
              (Bytes{3, 2, 200, 0}));
}

TEST(ZdDIBFile, SixteenAndThirtyTwoBitsBecomeTwentyFour) {
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        std::vector<uint32_t> masks;
        int32_t height;
        Bytes pixels;  // stored rows
        Bytes rows;    // the 24-bit stored rows
    };
    // Rows are 2 pixels wide, and the expected 24-bit rows are blue first and padded from 6 to 8
    // bytes. In 5-5-5 the bytes 0x00 0x04 give 0x0400, only the lowest red bit, 1 of 31, which
    // widens to 8. In the 32-bit case the bytes 1, 2, 3, 0 read as 0x00030201, so the masks give
    // blue 1, green 2 and red 3.
    const std::vector<Case> cases = {
        {"5-5-5: 0x7FFF is white, 0x0400 red 8",
         16,
         BI_RGB,
         {},
         1,
         {0xFF, 0x7F, 0x00, 0x04},
         {255, 255, 255, 0, 0, 8, 0, 0}},
        {"32 bits with masks",
         32,
         BI_BITFIELDS,
         {0xFF0000, 0xFF00, 0xFF},
         1,
         {1, 2, 3, 0, 4, 5, 6, 0},
         {1, 2, 3, 4, 5, 6, 0, 0}},
        {"5-6-5 top-down stays top-down",
         16,
         BI_BITFIELDS,
         {0xF800, 0x07E0, 0x001F},
         -2,
         {0x1F, 0, 0, 0, 0, 0xF8, 0, 0},
         {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0}},
    };
    // In the 5-6-5 case stored row 0 starts with 0x001F, full blue, and row 1 with 0xF800, full
    // red. The rows keep their top-down order, so blue stays in the first stored row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBmpBuilder bmp;
        bmp.Width = 2;
        bmp.Height = c.height;
        bmp.BitCount = c.bits;
        bmp.Compression = c.compression;
        bmp.Masks = c.masks;
        bmp.Pixels = c.pixels;
        // Two top-down rows of 4 bytes take 8 pixel bytes.
        if (c.height == -2)
            bmp.Pixels.resize(8);
        TZdDIB dib;
        Load(dib, bmp);
        const BITMAPINFOHEADER& h = dib.InternalDIB().DIBInfos.Header;
        // After conversion the header describes plain 24-bit data: BI_RGB, biSizeImage 0 and the
        // original height sign.
        EXPECT_EQ(dib.PixelFormat(), zdPf24Bit);
        EXPECT_EQ(h.biCompression, BI_RGB);
        EXPECT_EQ(h.biSizeImage, 0u);
        EXPECT_EQ(h.biHeight, c.height);
        EXPECT_EQ(PixelBytes(dib), c.rows);
    }

    // A colour table that came with bit-field pixels stays as the 24-bit DIB's palette.
    TBmpBuilder bmp;
    bmp.Width = 1;
    bmp.Height = 1;
    bmp.BitCount = 32;
    bmp.Compression = BI_BITFIELDS;
    bmp.Masks = {0xFF0000, 0xFF00, 0xFF};
    bmp.ColorsUsed = 1;
    bmp.Colors = {Quad(10, 20, 30)};
    bmp.Pixels = {0, 0, 0, 0};
    TZdDIB dib;
    Load(dib, bmp);
    // The single colour stays as a 1-entry table, and Palette reports it as red 10, green 20, blue
    // 30.
    EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biClrUsed, 1u);
    EXPECT_EQ(dib.Palette()->palPalEntry[0], (TPaletteEntry{10, 20, 30, 0}));
}

TEST(ZdDIBFile, RLEFilesStayCompressedAndSaveAsTheyWere) {
    // As RLE8 these codes read: a run of 2 pixels of index 1, end of line, one pixel of index 2,
    // one of index 1, end of bitmap. The bottom row is red red and the row above is blue red,
    // which Colors lists top row first.
    const Bytes codes = {2, 1, 0, 0, 1, 2, 1, 1, 0, 1};
    TZdDIB dib;
    Load(dib, Rle8(2, 2, codes));
    // The DIB keeps the codes as its pixel bytes and reports a compressed format instead of
    // expanding them.
    EXPECT_EQ(dib.PixelFormat(), zdPf8BitRLE);
    EXPECT_EQ(PixelBytes(dib), codes);
    const Bytes saved = Saved(dib);
    // The saved file ends with the codes exactly as they were loaded.
    EXPECT_EQ(Bytes(saved.end() - static_cast<long>(codes.size()), saved.end()), codes);
    EXPECT_EQ(Colors(dib), (std::vector<TColor>{clBlue, clRed, clRed, clRed}));

    // Rows of a top-down RLE picture still run from the bottom up: it is not shown upside down.
    Load(dib, Rle8(2, -2, codes));
    EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biHeight, -2);
    EXPECT_EQ(Colors(dib), (std::vector<TColor>{clBlue, clRed, clRed, clRed}));
}

// Every format: the saved image loads back with the same header, colour table and pixels.
TEST(ZdDIBFile, SaveThenLoadKeepsEveryFormat) {
    // Each image is loaded, saved and loaded again. The second load's header, table, pixels and
    // re-saved bytes must equal the first's.
    std::vector<std::pair<std::string, Bytes>> images;
    for (const int bits : {1, 4, 8, 24}) {
        TBmpBuilder bmp;
        bmp.Width = 5;
        bmp.Height = 3;
        bmp.BitCount = static_cast<uint16_t>(bits);
        bmp.ColorsUsed = bits == 24 ? 0 : 2;
        if (bits != 24)
            bmp.Colors = {Quad(1, 2, 3), Quad(4, 5, 6)};
        // BytesPerRow pads each row to 4 bytes; 5 pixels at 1 bit take 4 bytes, for example. Bytes
        // are i * 29 wrapped at 256, so neighbouring bytes always differ.
        for (int i = 0; i < BytesPerRow(5, bits) * 3; ++i)
            bmp.Pixels.push_back(static_cast<uint8_t>(i * 29));
        images.push_back({std::to_string(bits) + " bits", bmp.Bytes()});
    }
    // A run of 4 pixels of index 1, end of line, an absolute block of 4 literal indices 1, 2, 1,
    // 0, then end of bitmap.
    images.push_back({"rle8", Rle8(4, 2, {4, 1, 0, 0, 0, 4, 1, 2, 1, 0, 0, 1}).Bytes()});
    TBmpBuilder rle4;
    rle4.Width = 3;
    rle4.Height = 1;
    rle4.BitCount = 4;
    rle4.Compression = BI_RLE4;
    rle4.ColorsUsed = 2;
    rle4.Colors = {Quad(1, 2, 3), Quad(4, 5, 6)};
    // In RLE4, a run of 3 pixels alternating the nibbles 1 and 2, then end of bitmap.
    rle4.Pixels = {3, 0x12, 0, 1};
    images.push_back({"rle4", rle4.Bytes()});
    for (const auto& [name, bytes] : images) {
        SCOPED_TRACE(name);
        TZdDIB first;
        LoadBytes(first, bytes);
        TZdDIB second;
        LoadBytes(second, Saved(first));
        const TZdDIBInfos& a = first.InternalDIB().DIBInfos;
        const TZdDIBInfos& b = second.InternalDIB().DIBInfos;
        EXPECT_EQ(std::memcmp(&a.Header, &b.Header, sizeof a.Header), 0);
        // Only the first biClrUsed entries are compared, so a 24-bit image with no table compares
        // zero bytes.
        EXPECT_EQ(std::memcmp(a.Colors.data(), b.Colors.data(), 4 * a.Header.biClrUsed), 0);
        EXPECT_EQ(PixelBytes(first), PixelBytes(second));
        // Saving the reloaded DIB must give the very same bytes again.
        EXPECT_EQ(Saved(second), Saved(first));
    }
}

// Decided: a palette DIB without a colour count is written with its whole table, so that it
// loads back with the same colours.
TEST(ZdDIBFile, APaletteDIBWithoutColourCountSavesItsWholeTable) {
    TBmpBuilder bmp;
    bmp.BitCount = 4;
    bmp.ColorsUsed = 16;
    for (int i = 0; i < 16; ++i)
        bmp.Colors.push_back(Quad(static_cast<uint8_t>(16 * i), 0, 0));
    // Width 4 at 4 bits is 2 bytes per row, padded to 4, so two rows take 8 bytes.
    bmp.Pixels = {0x01, 0x23, 0, 0, 0xFE, 0xDC, 0, 0};
    TZdDIB dib;
    Load(dib, bmp);
    const std::vector<TColor> colors = Colors(dib);
    // With the palette dropped, the save must still write all 16 entries.
    dib.SetPalette(nullptr);
    const Bytes saved = Saved(dib);
    // 14-byte file header, 40-byte info header, 16 entries of 4 bytes and 8 pixel bytes.
    EXPECT_EQ(saved.size(), 14 + 40 + 64 + 8u);
    TZdDIB back;
    LoadBytes(back, saved);
    EXPECT_EQ(back.InternalDIB().DIBInfos.Header.biClrUsed, 16u);
    EXPECT_EQ(Colors(back), colors);

    // format starts at 0 and is set by the call. The clipboard block is the same image without the
    // 14-byte file header.
    uint16_t format = 0;
    HGLOBAL block;
    HPALETTE palette;
    dib.SaveToClipboardFormat(format, block, palette);
    EXPECT_EQ(GlobalSize(block), 40 + 64 + 8u);
}

TEST(ZdDIBFile, PackedDIBsRoundTripThroughTheClipboard) {
    TBmpBuilder bmp;
    bmp.Width = 3;
    bmp.Height = 2;
    bmp.BitCount = 8;
    bmp.ColorsUsed = 2;
    bmp.Colors = {Quad(0, 0, 255), Quad(255, 255, 0)};
    bmp.Pixels = {1, 0, 1, 0, 0, 1, 0, 0};
    // Both the uncompressed file and the RLE8 file travel through CF_DIB.
    for (const Bytes& file : {bmp.Bytes(), Rle8(2, 2, {2, 1, 0, 0, 1, 2, 1, 1, 0, 1}).Bytes()}) {
        TZdDIB dib;
        LoadBytes(dib, file);
        Clipboard().Assign(&dib);
        const HGLOBAL data = Clipboard().GetAsHandle(CF_DIB);
        ASSERT_TRUE(data);
        // A packed DIB is the file image without its file header.
        const TGlobalLock lock(data);
        EXPECT_EQ(Bytes(lock.Data(), lock.Data() + GlobalSize(data)),
                  Bytes(file.begin() + 14, file.end()));
        TZdDIB back;
        // Reading back from the clipboard must rebuild the same file bytes and the same pixel
        // format, so RLE data stays compressed.
        back.Assign(&Clipboard());
        EXPECT_EQ(Saved(back), Saved(dib));
        EXPECT_EQ(back.PixelFormat(), dib.PixelFormat());
    }
}

TEST(ZdDIBFile, ClipboardRefusals) {
    // Copies bytes into a movable global block, then unlocks it. For zero bytes nothing is copied.
    const auto block = [](const Bytes& bytes) {
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!bytes.empty())
            std::memcpy(GlobalLock(data), bytes.data(), bytes.size());
        GlobalUnlock(data);
        return data;
    };
    TBmpBuilder good;
    good.BitCount = 8;
    good.ColorsUsed = 2;
    good.Colors = {Quad(1, 1, 1), Quad(2, 2, 2)};
    good.Pixels.assign(8, 1);
    const Bytes file = good.Bytes();
    // good is 4 x 2 at 8 bits with 2 colours: a 40-byte header, 8 table bytes and 8 pixel bytes,
    // 56 bytes in all.
    const Bytes packed(file.begin() + 14, file.end());
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        const char* message;
    };
    // Offsets are packed-DIB header fields: 0 biSize, 4 biWidth, 8 biHeight, 14 biBitCount, 16
    // biCompression, 32 biClrUsed. 1000 colours need 4000 table bytes, but only 16 follow the
    // header. 0xFFFFFFFF entries of 4 bytes overflow 32 bits.
    const std::vector<Case> cases = {
        {"header size 20", [](Bytes& b) { PutU32(b, 0, 20); },
         "TZdDIB.LoadFromClipboardFormat: Invalid Clipboard Data"},
        {"shorter than its header", [](Bytes& b) { b.resize(30); },
         "TZdDIB.LoadFromClipboardFormat: Invalid Clipboard Data"},
        {"shorter than its colour table", [](Bytes& b) { PutU32(b, 32, 1000); },
         "TZdDIB.LoadFromClipboardFormat: Invalid Clipboard Data"},
        {"colours used beyond 32 bits of table bytes", [](Bytes& b) { PutU32(b, 32, 0xFFFFFFFF); },
         "TZdDIB.LoadFromClipboardFormat: Invalid Clipboard Data"},
        {"pixels shorter than the rows", [](Bytes& b) { b.pop_back(); },
         "TZdDIB.LoadFromClipboardFormat: Invalid Clipboard Data"},
        {"bit-field rows past the block",
         [](Bytes& b) {
             // 16 bits with no table and a height of 3 need 3 rows of 8 bytes, 24 bytes, more than
             // the 16 left after the header.
             b[14] = 16;
             PutU32(b, 8, 3);
             PutU32(b, 32, 0);
         },
         "TZdDIB.LoadFromClipboardFormat: Invalid Clipboard Data"},
        {"width 0", [](Bytes& b) { PutU32(b, 4, 0); },
         "TZdInternalDIB.LoadFromStream: Invalid Width or Height"},
        {"bit count 2", [](Bytes& b) { b[14] = 2; },
         "TZdInternalDIB.LoadFromClipboardFormat: Invalid biBitCount"},
        {"8 bits with RLE4", [](Bytes& b) { PutU32(b, 16, BI_RLE4); },
         "TZdInternalDIB.GetPixelFormat: Invalid DIB(8Bit)"},
    };
    // Size and layout faults carry the clipboard message, while field faults reuse the stream
    // loader's messages. All are EZdDIBInvalidDIB, and the held picture must survive each.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = packed;
        c.change(bytes);
        TZdDIB dib;
        Hold(dib);
        ExpectError<EZdDIBInvalidDIB>(
            [&] { dib.LoadFromClipboardFormat(CF_DIB, block(bytes), nullptr); }, c.message);
        ExpectHeld(dib);
    }
    TZdDIB dib;
    // A non-DIB format and a null handle are both refused with EInvalidGraphic.
    for (const auto& c :
         std::vector<std::pair<uint16_t, HGLOBAL>>{{CF_BITMAP, block(packed)}, {CF_DIB, nullptr}})
        ExpectError<EInvalidGraphic>(
            [&] { dib.LoadFromClipboardFormat(c.first, c.second, nullptr); },
            "TZdDIB.LoadFromClipboardFormat: Invalid Clipboard Format or No Data");
    // The unedited block loads, so each refusal above comes from its single edit.
    dib.LoadFromClipboardFormat(CF_DIB, block(packed), nullptr);
    EXPECT_EQ(dib.Width(), 4);
}

// Qt's reading of a file, colour channels only. Qt leaves pixels that an RLE stream does not
// set as it finds them, so the file is read into a picture filled with index (or colour) 0,
// which is what the DIB gives such pixels.
QImage QtsReading(const std::string& path) {
    // The first read learns the size and format. A file Qt cannot read gives a null image, which
    // the suite test skips.
    const QString name = QString::fromStdString(path);
    const QImage first = QImageReader(name).read();
    if (first.isNull())
        return {};
    QImage filled(first.size(), first.format());
    filled.fill(0);
    // Reading into an existing image of that size and format lets pixels the RLE stream leaves
    // unset keep the 0 fill.
    if (!QImageReader(name).read(&filled))
        return {};
    return filled.convertToFormat(QImage::Format_RGB32);
}

// The bits of each colour channel (red, green, blue) of a file's pixels: its masks' widths for
// 16- and 32-bit files, else 8.
std::array<int, 3> ChannelBits(const std::string& path) {
    TMemoryStream file;
    file.LoadFromFile(path);
    // Reads the 32-bit field at offset, or 0 when the file is too short, so a truncated file falls
    // back to 8 bits per channel.
    const auto at = [&file](size_t offset) {
        uint32_t value = 0;
        if (offset + 4 <= static_cast<size_t>(file.Size()))
            std::memcpy(&value, file.Memory() + offset, 4);
        return value;
    };
    // Offset 28 holds the 16-bit biBitCount; the mask drops the first half of biCompression that
    // follows it.
    const uint32_t bits = at(28) & 0xFFFF;
    if (bits != 16 && bits != 32)
        return {8, 8, 8};
    // Offset 30 is biCompression. Without bit fields, 16 bits means 5-5-5.
    if (at(30) != BI_BITFIELDS)
        return bits == 16 ? std::array<int, 3>{5, 5, 5} : std::array<int, 3>{8, 8, 8};
    // The masks follow the 40-byte info header at offsets 54, 58 and 62. A mask's set bits give
    // its channel width; 0x07E0 has 6, for example.
    return {std::popcount(at(54)), std::popcount(at(58)), std::popcount(at(62))};
}

// The pixels on which the DIB and Qt differ. Where a channel has fewer than 8 bits Qt widens it
// by shifting (31 of 5 bits becomes 248) and the DIB by multiplying (255): such channels compare
// in their own bits. Qt misreads channels of more than 8 bits, which are left out.
int Differences(const std::vector<TColor>& ours, const QImage& qt, const std::array<int, 3>& bits) {
    int differences = 0;
    for (int y = 0; y < qt.height(); ++y) {
        for (int x = 0; x < qt.width(); ++x) {
            // ours is indexed top row first, row by row, which matches Qt's y order.
            const TColor c = ours[static_cast<size_t>(y * qt.width() + x)];
            const QRgb q = qt.pixel(x, y);
            const std::array<std::pair<int, int>, 3> channels = {std::pair{GetRValue(c), qRed(q)},
                                                                 std::pair{GetGValue(c), qGreen(q)},
                                                                 std::pair{GetBValue(c), qBlue(q)}};
            bool same = true;
            for (size_t i = 0; i < 3; ++i) {
                // For 5 bits the shift is 3, so the DIB's 255 and Qt's 248 both become 31. A
                // channel over 8 bits gives a negative shift and is skipped; a pixel with every
                // channel skipped counts as the same.
                const int shift = 8 - bits[i];
                if (shift >= 0)
                    same &= channels[i].first >> shift == channels[i].second >> shift;
            }
            differences += !same;
        }
    }
    return differences;
}

// The BMP suite read through LoadFromStream: pixel-equal to Qt's reader where the DIB takes a
// good or questionable file, the written message where it refuses it. Bad files load or fail
// cleanly; bad RLE data, kept compressed when it loads, is refused when it is drawn.
TEST(ZdDIBFile, TheBmpSuiteAgainstQtsReader) {
    // Only these two good files, with v4 and v5 headers of 108 and 124 bytes, may be refused.
    // Every other file in g must load with no error.
    const std::map<std::string, std::string> refused = {
        {"g/pal8v4.bmp", "TZdInternalDIB.LoadFromStream: Invalid Bitmap Header Size"},
        {"g/pal8v5.bmp", "TZdInternalDIB.LoadFromStream: Invalid Bitmap Header Size"},
    };
    int compared = 0;
    for (const std::string folder : {"g", "q", "b"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kBmpSuite + folder)) {
            const std::string path = entry.path().string();
            const std::string name = folder + "/" + entry.path().filename().string();
            SCOPED_TRACE(name);
            TZdDIB dib;
            std::string error;
            // Only the three loader exception types are caught; any other escapes and fails the
            // test.
            try {
                dib.LoadFromFile(path);
            } catch (const EZdDIBError& e) {
                error = e.Message();
            } catch (const EReadError& e) {
                error = e.Message();
            } catch (const EOutOfResources& e) {
                error = e.Message();
            }
            // Messages are checked only for good files; files in q and b may load or fail.
            if (folder == "g") {
                const auto expected = refused.find(name);
                EXPECT_EQ(error, expected == refused.end() ? "" : expected->second);
            }
            if (!error.empty())
                continue;
            std::vector<TColor> ours;
            // RLE data stays compressed at load, so bad codes surface only when the pixels are
            // drawn, and that is accepted only in b.
            try {
                ours = Colors(dib);
            } catch (const EZdDIBInvalidDIB& e) {
                if (folder != "b")
                    ADD_FAILURE() << "loaded, then refused to draw: " << e.Message();
                continue;
            }
            const QImage qt = QtsReading(path);
            // Bad files stop after drawing and are never compared with Qt.
            if (folder == "b" || qt.isNull())
                continue;
            ASSERT_EQ(dib.Width(), qt.width());
            ASSERT_EQ(dib.Height(), qt.height());
            EXPECT_EQ(Differences(ours, qt, ChannelBits(path)), 0);
            ++compared;
        }
    }
    // Requiring more than 30 compared files keeps an empty suite folder from passing unnoticed.
    EXPECT_GT(compared, 30);
}

}  // namespace
