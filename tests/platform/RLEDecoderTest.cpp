/*
 * Tests bounded byte reading, overflow-checked size arithmetic and the RLE expander. The expander
 * is driven directly under both policies and also through the bitmap loader. Each decoder test
 * walks every case of RLECases. The strict policy must report the case's own fault and, when there
 * is none, give the expected rows. The lenient policy must never fail and must give LenientRowsOf
 * for the case, and so must the bitmap reader fed a BMP built around the same codes. A last test
 * loads files from another program at several widths and compares every pixel.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Bitmap.h"
#include "ByteReader.h"
#include "Canvas.h"
#include "RLECases.h"
#include "RLEDecoder.h"
#include "TestFiles.h"
#include "TestPictures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes from and into buffers of exactly the needed size, so that the sanitizer sees any step
// past either.
TRLEFault Expand(const TRLECase& c, TRLEPolicy policy, Bytes& rows) {
    // The rows are zero-filled, so bytes the codes never reach compare as 0 against the expected
    // rows.
    rows.assign(static_cast<size_t>(BytesPerRow(c.Width, c.Bits) * c.Height), 0);
    // The codes are read from this local copy, whose size is what is passed as the length.
    const Bytes codes = c.Codes;
    return ExpandRLE(codes.data(), codes.size(), {rows.data(), c.Width, c.Height, c.Bits}, policy);
}

TEST(ByteReader, ReadsLittleEndianValuesAndNothingPastTheEnd) {
    const Bytes bytes = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB};
    TByteReader in(bytes.data(), bytes.size());
    EXPECT_EQ(in.U16(), 0x1234);
    EXPECT_EQ(in.U32(), 0x12345678u);
    EXPECT_EQ(in.U16(), std::nullopt);  // one byte left: nothing read, nothing moved
    EXPECT_EQ(in.Remaining(), 1u);
    // With one byte left, a request for two gives null rather than a short pointer.
    EXPECT_EQ(in.Take(2), nullptr);
    // The failing Skip still moves to the end, as the following Remaining of 0 shows.
    EXPECT_FALSE(in.Skip(5));
    EXPECT_EQ(in.Remaining(), 0u);
    // A take of zero bytes at the end gives the end pointer, not null.
    EXPECT_EQ(in.Take(0), bytes.data() + bytes.size());
}

TEST(ByteReader, CheckedSizes) {
    constexpr int64_t kMax = INT64_MAX;
    EXPECT_EQ(CheckedProduct(3, 4), 12);
    EXPECT_EQ(CheckedProduct(0, kMax), 0);
    // INT64_MAX is odd, so (kMax / 2) * 2 is kMax - 1 and still fits.
    EXPECT_EQ(CheckedProduct(kMax / 2, 2), kMax - 1);
    // One more gives kMax + 1, which overflows and is refused.
    EXPECT_EQ(CheckedProduct(kMax / 2 + 1, 2), std::nullopt);
    // Negative factors are refused rather than multiplied.
    EXPECT_EQ(CheckedProduct(-1, 2), std::nullopt);
    EXPECT_EQ(CheckedSum(kMax - 1, 1), kMax);
    EXPECT_EQ(CheckedSum(kMax, 1), std::nullopt);
    // Rows are padded to four bytes: 7 pixels at 8 bits take 7 bytes, padded to 8, times 3 rows
    // gives 24.
    EXPECT_EQ(PaddedRowsBytes(7, 3, 8), 24);
    // 9 pixels at 4 bits take 36 bits, rounded to 5 bytes and padded to 8.
    EXPECT_EQ(PaddedRowsBytes(9, 1, 4), 8);
    // 1 pixel at 24 bits takes 3 bytes, padded to 4, times 2 rows gives 8.
    EXPECT_EQ(PaddedRowsBytes(1, 2, 24), 8);
    EXPECT_EQ(PaddedRowsBytes(INT32_MAX, INT32_MAX, 32), std::nullopt);
    EXPECT_EQ(PaddedRowsBytes(-1, 1, 8), std::nullopt);
    EXPECT_EQ(PaddedRowsBytes(kMax, 1, 1), std::nullopt);
}

TEST(RLEDecoder, StrictPolicyReportsTheBrokenCheck) {
    for (const TRLECase& c : RLECases()) {
        SCOPED_TRACE(c.Name);
        Bytes rows;
        EXPECT_EQ(Expand(c, TRLEPolicy::Strict, rows), c.Fault);
        // Rows are compared only when the strict run succeeded; after a fault their content is not
        // checked.
        if (c.Fault == TRLEFault::None) {
            EXPECT_EQ(rows, c.Rows);
        }
    }
}

TEST(RLEDecoder, LenientPolicyDropsWhatFallsOutside) {
    for (const TRLECase& c : RLECases()) {
        SCOPED_TRACE(c.Name);
        Bytes rows;
        EXPECT_EQ(Expand(c, TRLEPolicy::Lenient, rows), TRLEFault::None);
        EXPECT_EQ(rows, LenientRowsOf(c));
    }
}

TEST(RLEDecoder, TheBitmapReaderIsLenient) {
    for (const TRLECase& c : RLECases()) {
        SCOPED_TRACE(c.Name);
        // The stream is filled and rewound inside the lambda, so the bitmap reads the file from
        // its start.
        TMemoryStream stream = [&] {
            const Bytes file = RLEBmpFile(c);
            TMemoryStream s;
            s.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
            s.SetPosition(0);
            return s;
        }();
        TBitmap bitmap;
        bitmap.LoadFromStream(stream);
        // The loaded format follows the case's bit count: 8 gives pf8bit and anything else gives
        // pf4bit.
        EXPECT_EQ(bitmap.PixelFormat(), c.Bits == 8 ? pf8bit : pf4bit);
        EXPECT_EQ(BlockOf(bitmap), LenientRowsOf(c));
    }
}

TEST(RLEDecoder, TheBitmapReaderReadsAnotherProgramsPaddedRows) {
    for (const int width : kForeignRLEWidths) {
        SCOPED_TRACE(width);
        TBitmap bitmap;
        bitmap.LoadFromFile(ForeignRLEFile(width));
        ASSERT_EQ(bitmap.Width(), width);
        ASSERT_EQ(bitmap.Height(), kForeignRLEHeight);
        for (int y = 0; y < kForeignRLEHeight; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(bitmap.Canvas().Pixel(x, y), ForeignRLEColor(x, y)) << x << ", " << y;
    }
}

}  // namespace
