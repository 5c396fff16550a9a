/*
 * Exercises the four ZdDIB RLE converters: decoding RLE8 and RLE4 into uncompressed rows, encoding
 * rows back into RLE, their refusals, a round trip, and loading files from another encoder. The
 * shared decoding cases come from RLECases(). Rows and Record build the TZdDIBInfos sources, so a
 * test can compare output bytes with an expected list. Each converter takes a source record and a
 * bool and returns a new record. The round-trip test feeds the encoder's output straight into the
 * decoder.
 */
#include <gtest/gtest.h>

#include "DIBTestSupport.h"
#include "RLECases.h"

namespace {

// An uncompressed bottom-up record of rows given top row first, each row's bytes without padding.
TZdDIBInfos Rows(int width, int bits, const std::vector<Bytes>& topFirst) {
    // The row size includes padding. A shorter row is padded with zeros, and a longer one is cut.
    const auto rowSize = static_cast<size_t>(BytesPerRow(width, bits));
    Bytes pixels;
    // Rows are walked from the bottom, because a bottom-up record stores its bottom row first. For
    // example, {A, B} given top first is stored as B then A.
    for (auto row = topFirst.rbegin(); row != topFirst.rend(); ++row) {
        Bytes stored = *row;
        stored.resize(rowSize);
        pixels.insert(pixels.end(), stored.begin(), stored.end());
    }
    return Record(width, static_cast<int>(topFirst.size()), bits, BI_RGB, pixels);
}

TEST(ZdDIBRLE, DecodersTakeTheSharedCases) {
    for (const TRLECase& c : RLECases()) {
        if (c.Width == 0)
            continue;  // no DIB is 0 pixels wide
        SCOPED_TRACE(c.Name);
        // The last argument gives the source a 2-entry colour table. The decoded output must keep
        // it, so biClrUsed is 2.
        const TZdDIBInfos source =
            Record(c.Width, c.Height, c.Bits, c.Bits == 8 ? BI_RLE8 : BI_RLE4, c.Codes, 2);
        const auto decode =
            c.Bits == 8 ? ZdDIB::Convert8BitRLETo8BitRGB : ZdDIB::Convert4BitRLETo4BitRGB;
        if (c.Fault != TRLEFault::None) {
            // Called with true, a faulty case must throw EZdDIBInvalidDIB with the message
            // StrictMessage gives for it.
            ExpectError<EZdDIBInvalidDIB>([&] { decode(source, true); }, StrictMessage(c));
            continue;
        }
        const TZdDIBInfos out = decode(source, true);
        EXPECT_EQ(PixelBytes(out), c.Rows);
        EXPECT_EQ(out.Header.biCompression, BI_RGB);
        EXPECT_EQ(out.Header.biSizeImage, 0u);
        EXPECT_EQ(out.Header.biClrUsed, 2u);
        // Called with true, the decoder puts its output in file-mapped memory.
        EXPECT_NE(out.Memory.FileMapping(), nullptr);
        EXPECT_EQ(PixelBytes(source), c.Codes);  // the source stays as it was
    }
}

TEST(ZdDIBRLE, ATopDownRLEPictureDecodesBottomUp) {
    const TZdDIBInfos out =
        ZdDIB::Convert8BitRLETo8BitRGB(Record(2, -2, 8, BI_RLE8, {2, 1, 0, 0, 2, 2, 0, 1}), false);
    EXPECT_EQ(out.Header.biHeight, 2);
    // Each 2-byte row is padded to 4, and the rows keep the order they were coded in. Only the
    // sign of the height changes.
    EXPECT_EQ(PixelBytes(out), (Bytes{1, 1, 0, 0, 2, 2, 0, 0}));
}

TEST(ZdDIBRLE, EncoderExamples) {
    struct Case {
        const char* name;
        TZdDIBInfos source;
        Bytes codes;
    };
    // A run count is a single byte, so 300 equal bytes come out as a run of 255 and a run of 45.
    const Bytes equal300(300, 0x42);
    const Case cases[] = {
        // The literal 7 8 is cut short by the second 9 and, shorter than 3, goes out as runs.
        {"7 x 3",
         Rows(7, 8, {{5, 5, 5, 7, 8, 9, 9}, Bytes(7, 2), Bytes(7, 1)}),
         {7, 1, 0, 0, 7, 2, 0, 0, 3, 5, 1, 7, 1, 8, 2, 9, 0, 0, 0, 1}},
        {"300 equal bytes", Rows(300, 8, {equal300}), {255, 0x42, 45, 0x42, 0, 0, 0, 1}},
        {"an odd literal is padded to a word",
         Rows(5, 8, {{1, 2, 3, 4, 5}, Bytes(5, 9)}),
         {5, 9, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 0, 1}},
        // The run of the last byte is cut to the one pixel left, filling the 8 bytes exactly.
        {"rle4 9 x 1",
         Rows(9, 4, {{0x11, 0x11, 0x11, 0x11, 0x10}}),
         {8, 0x11, 1, 0x10, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bit count chooses the encoder. It also chooses which compression and code bytes are
        // expected.
        const bool four = c.source.Header.biBitCount == 4;
        const TZdDIBInfos out = four ? ZdDIB::Convert4BitRGBTo4BitRLE(c.source, false)
                                     : ZdDIB::Convert8BitRGBTo8BitRLE(c.source, false);
        EXPECT_EQ(PixelBytes(out), c.codes);
        EXPECT_EQ(out.Header.biCompression, four ? BI_RLE4 : BI_RLE8);
        // Both biSizeImage and ImageSize must equal the length of the codes.
        EXPECT_EQ(out.Header.biSizeImage, c.codes.size());
        EXPECT_EQ(out.ImageSize, static_cast<int32_t>(c.codes.size()));
    }
}

TEST(ZdDIBRLE, EncoderRefusals) {
    // 16 bytes, each different from its neighbour.
    Bytes different(16);
    for (size_t i = 0; i < different.size(); ++i)
        different[i] = static_cast<uint8_t>(i);
    struct Case {
        const char* name;
        TZdDIBInfos source;
        bool four;
        const char* message;
    };
    // Two sources the encoders refuse with EZdDIBCompressionFailed: 16 all-different bytes, and a
    // 5-pixel row at 4 bits.
    const Case cases[] = {
        {"no neighbours equal", Rows(16, 8, {different}), false,
         "Convert8BitRGBTo8BitRLE: Compression Failed"},
        {"5 x 1 of 4 bits", Rows(5, 4, {{0x12, 0x34, 0x50}}), true,
         "Convert4BitRGBTo4BitRLE: Compression Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectError<EZdDIBCompressionFailed>(
            [&] {
                c.four ? ZdDIB::Convert4BitRGBTo4BitRLE(c.source, false)
                       : ZdDIB::Convert8BitRGBTo8BitRLE(c.source, false);
            },
            c.message);
    }
    // Each converter is given a bit count and compression pairing it does not take. Each must then
    // throw EZdDIBBadDIBType.
    const struct {
        TZdDIBInfos (*convert)(const TZdDIBInfos&, bool);
        int bits;
        uint32_t compression;
        const char* message;
    } wrongTypes[] = {
        {ZdDIB::Convert8BitRGBTo8BitRLE, 8, BI_RLE8,
         "Convert8BitRGBTo8BitRLE: Invalid Bitcount & Compression Combination"},
        {ZdDIB::Convert4BitRGBTo4BitRLE, 8, BI_RGB,
         "Convert4BitRGBTo4BitRLE: Invalid Bitcount & Compression Combination"},
        {ZdDIB::Convert8BitRLETo8BitRGB, 8, BI_RGB,
         "Convert8BitRLETo8BitRGB: Invalid Bitcount & Compression Combination"},
        {ZdDIB::Convert4BitRLETo4BitRGB, 4, BI_RLE8,
         "Convert4BitRLETo4BitRGB: Invalid Bitcount & Compression Combination"},
    };
    for (const auto& c : wrongTypes) {
        SCOPED_TRACE(c.message);
        // The source is 4 × 1 with 4 zero bytes, so only its header can cause the refusal.
        const TZdDIBInfos source = Record(4, 1, c.bits, c.compression, Bytes(4));
        ExpectError<EZdDIBBadDIBType>([&] { c.convert(source, false); }, c.message);
    }
}

// Pictures with runs of every length, literals and top-down rows come back from encoding and
// decoding as they were.
TEST(ZdDIBRLE, EncodingThenDecodingGivesThePictureBack) {
    for (const int bits : {8, 4}) {
        for (const int width : {1, 2, 3, 7, 33, 300}) {
            for (const int height : {3, -3}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(width) + " x " +
                             std::to_string(height));
                const auto rowSize = static_cast<size_t>(BytesPerRow(width, bits));
                Bytes pixels(rowSize * 3);
                // A fixed seed gives the same noise on every run. The products wrap in uint32_t.
                uint32_t seed = 7;
                for (size_t y = 0; y < 3; ++y) {
                    // At 4 bits two pixels share a byte, so width 7 uses 4 bytes.
                    const size_t used = bits == 8 ? width : (width + 1) / 2;
                    for (size_t x = 0; x < used; ++x) {
                        seed = seed * 1103515245 + 12345;
                        // Long stretches of equal bytes between stretches of noise.
                        pixels[y * rowSize + x] =
                            (x / 40) % 2 == 0 ? static_cast<uint8_t>(y) : (seed >> 16) & 0xFF;
                    }
                    // With an odd 4-bit width, the low nibble of the last byte is no pixel. The
                    // decoder returns it as 0, so it is cleared here for the comparison.
                    if (bits == 4 && width % 2 != 0)
                        pixels[y * rowSize + used - 1] &= 0xF0;
                }
                const TZdDIBInfos source = Record(width, height, bits, BI_RGB, pixels);
                TZdDIBInfos codes;
                try {
                    codes = bits == 8 ? ZdDIB::Convert8BitRGBTo8BitRLE(source, false)
                                      : ZdDIB::Convert4BitRGBTo4BitRLE(source, false);
                } catch (const EZdDIBCompressionFailed&) {
                    continue;  // noise that does not fit its own size
                }
                const TZdDIBInfos back = bits == 8 ? ZdDIB::Convert8BitRLETo8BitRGB(codes, false)
                                                   : ZdDIB::Convert4BitRLETo4BitRGB(codes, false);
                Bytes expected = pixels;
                if (height < 0)  // coded bottom row first, so the rows come back bottom-up
                    for (size_t y = 0; y < 3; ++y)
                        std::memcpy(&expected[y * rowSize], &pixels[(2 - y) * rowSize], rowSize);
                EXPECT_EQ(PixelBytes(back), expected);
                // The decoder always returns a bottom-up record, whatever the sign of the source
                // height.
                EXPECT_EQ(back.Header.biHeight, 3);
            }
        }
    }
}

TEST(ZdDIBRLE, FilesOfAnotherProgramsEncoderLoadAndStayCompressed) {
    for (const int width : kForeignRLEWidths) {
        SCOPED_TRACE(width);
        TZdDIB dib;
        // The picture stays RLE8 after loading. Colors() must still give every pixel the colour
        // ForeignRLEColor names.
        dib.LoadFromFile(ForeignRLEFile(width));
        EXPECT_EQ(dib.PixelFormat(), zdPf8BitRLE);
        const std::vector<TColor> colors = Colors(dib);
        ASSERT_EQ(colors.size(), static_cast<size_t>(width * kForeignRLEHeight));
        for (int y = 0; y < kForeignRLEHeight; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(colors[static_cast<size_t>(y * width + x)], ForeignRLEColor(x, y))
                    << x << ", " << y;
    }
}

}  // namespace
