// TZdPNGReadStream on small files built here chunk by chunk.
#include <gtest/gtest.h>

#include <chrono>
#include <tuple>

#include "PngTestSupport.h"
#include "ZdPNGStream.h"

namespace {

const std::string kSuite = ZD_TESTDATA "/pngsuite/";

// A 2 × 2 RGB picture: red, green / blue, white.
const TBytes kRGBRows = Unfiltered({{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}});
// The pixels as 0xRRGGBB, top row first, matching kRGBRows.
const std::vector<uint32_t> kRGBPixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// Writes the signature and a 2 × 2 header at 8 bits with colour type 2 (RGB), leaving the rest for
// each test to add.
TPngBuilder RGBStart() {
    TPngBuilder png;
    png.Signature().Header(2, 2, 8, 2);
    return png;
}

// Reads a file into bitmap (and mask) with the reader as configured.
struct TRead {
    TZdPNGReadStream Reader;
    TBitmap Bitmap;
    TBitmap Mask;

    // The reader gets somewhere to put alpha only when withMask is set.
    explicit TRead(bool withMask = true) {
        if (withMask)
            Reader.AlphaBitmap = &Mask;
    }
    // Passing no bitmap makes the reader skip decoding the picture, as the test of that case below
    // shows.
    void Load(const TBytes& file, bool withBitmap = true) {
        TMemoryStream stream;
        LoadBytes(stream, file);
        Reader.LoadFromStream(withBitmap ? &Bitmap : nullptr, stream, 0);
    }
    // Any Exception's message is returned, or "loaded" when nothing was thrown, so each test
    // compares one string.
    std::string Error(const TBytes& file) {
        try {
            Load(file);
        } catch (const Exception& e) {
            return e.Message();
        }
        return "loaded";
    }
};

TEST(ZdPNGReader, ReadsAPlainRGBPicture) {
    TRead read;
    read.Load(RGBStart().ImageData(kRGBRows).End().Bytes());
    EXPECT_EQ(read.Bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(PixelsOf(read.Bitmap), kRGBPixels);
    // Depth is the file's bits per pixel over all channels: three 8-bit samples give 24.
    EXPECT_EQ(read.Reader.Depth, 24);
    EXPECT_FALSE(read.Reader.HasAlpha);
    EXPECT_TRUE(read.Mask.Empty());
}

struct TConversionCase {
    const char* Name;
    int Depth;
    int ColorType;
    TBytes Row;  // one row of raw samples
    TPixelFormat Format;
    int ReportedDepth;
    std::vector<uint32_t> Pixels;
    TBytes Mask;  // empty: no mask
};

class ZdPNGReaderConversion : public testing::TestWithParam<TConversionCase> {};

TEST_P(ZdPNGReaderConversion, GivesTheWrittenBitmap) {
    const TConversionCase& c = GetParam();
    // The width is the number of expected pixels; each case is one row high.
    const int width = static_cast<int>(c.Pixels.size());
    TRead read;
    // Every file carries the same four-entry palette of 000000, 0A141E, 28323C and 46505A, which
    // the Palette2 case reads.
    read.Load(TPngBuilder()
                  .Signature()
                  .Header(static_cast<uint32_t>(width), 1, c.Depth, c.ColorType)
                  .Chunk("PLTE", {0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90})
                  .ImageData(Unfiltered({c.Row}))
                  .End()
                  .Bytes());
    EXPECT_EQ(read.Bitmap.PixelFormat(), c.Format);
    EXPECT_EQ(read.Reader.Depth, c.ReportedDepth);
    EXPECT_EQ(PixelsOf(read.Bitmap), c.Pixels);
    // HasAlpha must hold exactly when the case expects a mask.
    EXPECT_EQ(read.Reader.HasAlpha, !c.Mask.empty());
    if (!c.Mask.empty()) {
        EXPECT_EQ(MaskBytes(read.Mask), c.Mask);
    }
}

// Gray1's 0xA0 is bits 1 0 1, giving white, black, white. Gray4's 0x1F is levels 1 and 15, times
// 0x11. GrayAlpha16's alpha 0x40FF keeps 0x40, and the mask holds 255 - 0x40 = 0xBF. RGBAlpha8's
// alphas 0 and 255 give masks 255 and 0. Palette2's 0x1B indexes entries 0 to 3. ColourType14
// reads as type 6, so alpha 55 gives mask 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZdPNGReaderConversion,
    testing::Values(
        TConversionCase{"Gray1", 1, 0, {0xA0}, pf1bit, 1, {0xFFFFFF, 0, 0xFFFFFF}, {}},
        // Each 2-bit sample becomes a 4-bit index into a four-level ramp.
        TConversionCase{"Gray2", 2, 0, {0x1B}, pf4bit, 2, {0, 0x555555, 0xAAAAAA, 0xFFFFFF}, {}},
        TConversionCase{"Gray4", 4, 0, {0x1F}, pf4bit, 4, {0x111111, 0xFFFFFF}, {}},
        // 16-bit samples keep their high byte.
        TConversionCase{
            "Gray16", 16, 0, {0x12, 0xFF, 0xAB, 0x00}, pf8bit, 16, {0x121212, 0xABABAB}, {}},
        TConversionCase{
            "GrayAlpha16", 16, 4, {0x12, 0x34, 0x40, 0xFF}, pf8bit, 16, {0x121212}, {0xBF}},
        TConversionCase{
            "RGB16", 16, 2, {0x12, 0xFF, 0x34, 0x00, 0x56, 0x99}, pf24bit, 48, {0x123456}, {}},
        TConversionCase{"RGBAlpha8",
                        8,
                        6,
                        {1, 2, 3, 0, 4, 5, 6, 255},
                        pf24bit,
                        24,
                        {0x010203, 0x040506},
                        {255, 0}},
        TConversionCase{"Palette2", 2, 3, {0x1B}, pf4bit, 2, {0, 0x0A141E, 0x28323C, 0x46505A}, {}},
        // Colour type 14 is RGB with alpha: only the low three bits count.
        TConversionCase{"ColourType14", 8, 14, {9, 8, 7, 55}, pf24bit, 24, {0x090807}, {200}}),
    [](const testing::TestParamInfo<TConversionCase>& info) { return info.param.Name; });

struct TErrorCase {
    const char* Name;
    TBytes File;
    std::string Message;
};

// Each file carries one valid 64-byte zero row whatever the header says, so the header alone
// decides the outcome.
TBytes WithHeader(uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0,
                  int compression = 0, int filter = 0) {
    return TPngBuilder()
        .Signature()
        .Header(width, height, depth, colorType, interlace, compression, filter)
        .ImageData(Unfiltered({TBytes(64, 0)}))
        .End()
        .Bytes();
}

class ZdPNGReaderError : public testing::TestWithParam<TErrorCase> {};

TEST_P(ZdPNGReaderError, IsRefusedWithItsMessage) {
    TRead read;
    EXPECT_EQ(read.Error(GetParam().File), GetParam().Message);
}

// FilterByte5 uses a filter number above the 0 to 4 that PNG defines. HeightAbove2To31 is
// 0x80000000, one above the largest PNG height. NotZlib and the two-byte IDAT elsewhere fail in
// the decompressor.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZdPNGReaderError,
    testing::Values(
        TErrorCase{"ShortSignature", {137, 80, 78}, ZdPNGMessage::kNotPNG},
        TErrorCase{"NoSignature", TBytes(40, 0x41), ZdPNGMessage::kNotPNG},
        TErrorCase{"TwoHeaders",
                   TPngBuilder().Signature().Header(1, 1, 8, 0).Header(1, 1, 8, 0).Bytes(),
                   ZdPNGMessage::kTwoIHDR},
        TErrorCase{"ColourType1", WithHeader(1, 1, 8, 1), ZdPNGMessage::kColorType},
        TErrorCase{"ColourType7", WithHeader(1, 1, 8, 7), ZdPNGMessage::kColorType},
        TErrorCase{"Compression2", WithHeader(1, 1, 8, 0, 0, 2), ZdPNGMessage::kCompression},
        TErrorCase{"Filter2", WithHeader(1, 1, 8, 0, 0, 0, 2), ZdPNGMessage::kFilter},
        TErrorCase{"Interlace2", WithHeader(1, 1, 8, 0, 2), ZdPNGMessage::kInterlace},
        TErrorCase{"GrayDepth3", WithHeader(1, 1, 3, 0), ZdPNGMessage::kGrayDepth},
        TErrorCase{"GrayAlphaDepth4", WithHeader(1, 1, 4, 4), ZdPNGMessage::kAlphaDepth},
        TErrorCase{"RGBDepth4", WithHeader(1, 1, 4, 2), ZdPNGMessage::kColorDepth},
        TErrorCase{"PaletteDepth16", WithHeader(1, 1, 16, 3), ZdPNGMessage::kColorDepth},
        TErrorCase{"WidthZero", WithHeader(0, 1, 8, 0), ZdPNGMessage::kSize},
        TErrorCase{"HeightAbove2To31", WithHeader(1, 0x80000000u, 8, 0), ZdPNGMessage::kSize},
        TErrorCase{"FilterByte5",
                   RGBStart().ImageData({5, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6}).End().Bytes(),
                   ZdPNGMessage::kReadError},
        // The compressed data ends one row early.
        TErrorCase{"RowsMissing",
                   RGBStart().ImageData(Unfiltered({{1, 2, 3, 4, 5, 6}})).End().Bytes(),
                   ZdPNGMessage::kReadError},
        TErrorCase{"NotZlib", RGBStart().Chunk("IDAT", TBytes(40, 0x55)).End().Bytes(),
                   ZdPNGMessage::kReadError},
        TErrorCase{"ImageDataCutShort",
                   [] {
                       TBytes file = RGBStart().ImageData(kRGBRows).End().Bytes();
                       // Removes the 12-byte IEND and the last 10 bytes of the IDAT chunk, which
                       // are its CRC and 6 bytes of compressed data.
                       file.resize(file.size() - 22);
                       return file;
                   }(),
                   ZdPNGMessage::kReadError},
        // A file without image data has no picture to give.
        TErrorCase{"NoImageData", RGBStart().End().Bytes(), ZdPNGMessage::kReadError},
        TErrorCase{"EndsBeforeImageData", RGBStart().Bytes(), ZdPNGMessage::kReadError},
        TErrorCase{"ImageDataBeforeHeader",
                   TPngBuilder()
                       .Signature()
                       .ImageData(kRGBRows)
                       .Header(2, 2, 8, 2)
                       .ImageData(kRGBRows)
                       .End()
                       .Bytes(),
                   ZdPNGMessage::kReadError}),
    [](const testing::TestParamInfo<TErrorCase>& info) { return info.param.Name; });

// The 24-bit bitmap alone for 20000 × 20000 needs 1.2e9 bytes, above the 2^30 of 1 GiB.
TEST(ZdPNGReader, TooLargeAPictureIsRefusedBeforeAnythingIsAllocated) {
    // Beyond what the platform holds, and within it but beyond the 1 GiB the program opens.
    for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{100000, 100000},
                                        std::pair<uint32_t, uint32_t>{0x7FFFFFFF, 1},
                                        std::pair<uint32_t, uint32_t>{20000, 20000}}) {
        const auto start = std::chrono::steady_clock::now();
        TRead read;
        const std::string error = read.Error(WithHeader(width, height, 8, 6));
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
        EXPECT_TRUE(read.Bitmap.Empty());
        // Finishing in under a second shows the size was refused before any buffer of that size
        // was filled.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}

TEST(ZdPNGReader, AcceptsWhatThePictureDoesNotNeed) {
    // Bad CRCs, an unknown critical chunk, compression and filter method 1, and the last CRC
    // and IEND missing.
    TBytes file = TPngBuilder()
                      .Signature()
                      .Header(2, 2, 8, 2, 0, 1, 1)
                      .Chunk("ABCD", {1, 2, 3})
                      .ImageData(kRGBRows)
                      .Bytes();
    // The IHDR's CRC starts at byte 29: 8 signature bytes, 4 of length, 4 of type and 13 of header
    // data.
    file[29] ^= 0xFF;  // the IHDR's CRC
    // Dropping the last four bytes removes the final IDAT's CRC; no IEND was written.
    file.resize(file.size() - 4);
    TRead read;
    read.Load(file);
    EXPECT_EQ(PixelsOf(read.Bitmap), kRGBPixels);
}

TEST(ZdPNGReader, StepsOverEmptyImageDataChunks) {
    // The compressed stream is split after its fifth byte, with empty IDAT chunks before and
    // between the halves.
    const TBytes data = TPngBuilder::Deflate(kRGBRows);
    TRead read;
    read.Load(RGBStart()
                  .Chunk("IDAT", {})
                  .Chunk("IDAT", TBytes(data.begin(), data.begin() + 5))
                  .Chunk("IDAT", {})
                  .Chunk("IDAT", TBytes(data.begin() + 5, data.end()))
                  .End()
                  .Bytes());
    EXPECT_EQ(PixelsOf(read.Bitmap), kRGBPixels);
}

TEST(ZdPNGReader, AnInterlacedOnePixelPictureComesFromTheFirstPass) {
    TRead read;
    // Interlace 1 is Adam7; a 1 × 1 picture's only pixel lies in the first pass, so one filtered
    // row is all the data.
    read.Load(TPngBuilder()
                  .Signature()
                  .Header(1, 1, 8, 2, 1)
                  .ImageData(Unfiltered({{7, 8, 9}}))
                  .End()
                  .Bytes());
    EXPECT_EQ(PixelsOf(read.Bitmap), std::vector<uint32_t>{0x070809});
    EXPECT_EQ(read.Reader.Interlace, 1);
}

TEST(ZdPNGReader, ATransparentColourOfSixteenBitsKeepsItsHighBytes) {
    TRead read;
    read.Load(TPngBuilder()
                  .Signature()
                  .Header(1, 1, 16, 2)
                  .Chunk("tRNS", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})
                  .ImageData(Unfiltered({TBytes(6, 0)}))
                  .End()
                  .Bytes());
    // The tRNS samples are 0x1234, 0x5678 and 0x9ABC; their high bytes 12, 56 and 9A form the
    // colour as 0xBBGGRR, giving 0x9A5612.
    EXPECT_EQ(read.Reader.TransparentColor, 0x9A5612);
    EXPECT_TRUE(read.Bitmap.Transparent);
    EXPECT_EQ(read.Bitmap.TransparentColor, 0x9A5612);
}

// Gray samples below 8 bits name a level of the gray palette.
TEST(ZdPNGReader, GrayTransparentAndBackgroundColoursAreThePalettesLevels) {
    struct TCase {
        int Depth;
        uint16_t Sample;
        int32_t Colour;
    };
    // A level is the sample times 255 / (2^depth - 1). Depth 2 sample 2 gives 2 × 0x55 = 0xAA,
    // depth 4 sample 3 gives 3 × 0x11 = 0x33, and depth 16 keeps the high byte 0x40.
    for (const TCase& c : {TCase{1, 1, 0xFFFFFF}, TCase{2, 2, 0xAAAAAA}, TCase{4, 3, 0x333333},
                           TCase{8, 0x80, 0x808080}, TCase{16, 0x40FF, 0x404040}}) {
        SCOPED_TRACE(c.Depth);
        TBytes sample;
        // Grey tRNS and bKGD both hold one two-byte sample.
        PutWord(sample, c.Sample);
        TRead read;
        read.Load(TPngBuilder()
                      .Signature()
                      .Header(1, 1, c.Depth, 0)
                      .Chunk("tRNS", sample)
                      .Chunk("bKGD", sample)
                      .ImageData(Unfiltered({TBytes(2, 0)}))
                      .End()
                      .Bytes());
        EXPECT_EQ(read.Reader.TransparentColor, c.Colour);
        EXPECT_EQ(read.Reader.BackgroundColor, c.Colour);
    }
}

// An 8 × 1 palette picture of eight entries, all 90 90 90, whose pixels are the indices 0 to 7,
// with the given tRNS alphas.
TBytes PaletteFile(const TBytes& alpha) {
    return TPngBuilder()
        .Signature()
        .Header(8, 1, 8, 3)
        .Chunk("PLTE", TBytes(3 * 8, 90))
        .Chunk("tRNS", alpha)
        .ImageData(Unfiltered({{0, 1, 2, 3, 4, 5, 6, 7}}))
        .End()
        .Bytes();
}

TEST(ZdPNGReader, OneFullyTransparentPaletteEntryIsTheTransparentColour) {
    TRead read;
    read.Load(PaletteFile({255, 255, 255, 255, 255, 0}));
    // Only entry 5 has alpha 0. The high byte marks a palette index, as KeyColour in the suite
    // test reads it, and the low byte is 5.
    EXPECT_EQ(read.Reader.TransparentColor, 0x1000005);
    EXPECT_FALSE(read.Reader.HasAlpha);
    EXPECT_TRUE(read.Mask.Empty());
    EXPECT_TRUE(read.Bitmap.Transparent);
    EXPECT_EQ(read.Bitmap.TransparentColor, 0x1000005);
}

TEST(ZdPNGReader, PartialPaletteAlphaGivesAMask) {
    TRead read;
    read.Load(PaletteFile({255, 128, 0, 0}));
    EXPECT_EQ(read.Reader.TransparentColor, -1);
    EXPECT_TRUE(read.Reader.HasAlpha);
    EXPECT_FALSE(read.Bitmap.Transparent);
    // The mask holds 255 - alpha: 255 gives 0, 128 gives 127, and 0 gives 255. Entries 4 to 7,
    // past the tRNS list, count as opaque.
    EXPECT_EQ(MaskBytes(read.Mask), (TBytes{0, 127, 255, 255, 0, 0, 0, 0}));
}

// Chunks that would be read as nothing are skipped, and the picture is still decoded.
TEST(ZdPNGReader, ChunksWithNothingToReadAreSkipped) {
    // A 2 × 1 palette row of indices 0 and 1.
    const TBytes rows = Unfiltered({{0, 1}});
    using TChunk = std::pair<std::string, TBytes>;
    // The three cases are an empty tRNS, a tRNS before any palette, and a two-byte palette too
    // short for one entry ahead of a valid one.
    const std::pair<TChunk, TChunk> cases[] = {
        {{"PLTE", {9, 9, 9, 8, 8, 8}}, {"tRNS", {}}},
        {{"tRNS", {0, 0}}, {"PLTE", {9, 9, 9, 8, 8, 8}}},
        {{"PLTE", {9, 9}}, {"PLTE", {9, 9, 9, 8, 8, 8}}},
    };
    for (const auto& [first, second] : cases) {
        const TBytes file = TPngBuilder()
                                .Signature()
                                .Header(2, 1, 8, 3)
                                .Chunk(first.first, first.second)
                                .Chunk(second.first, second.second)
                                .ImageData(rows)
                                .End()
                                .Bytes();
        TRead read;
        read.Load(file);
        EXPECT_EQ(PixelsOf(read.Bitmap), (std::vector<uint32_t>{0x090909, 0x080808}));
        EXPECT_EQ(read.Reader.TransparentColor, -1);
        EXPECT_FALSE(read.Reader.HasAlpha);
    }
}

// A handler never reads past its chunk: a field cut short is not read, and the chunks that
// follow are read where they are.
TEST(ZdPNGReader, ChunksCutShortAreNotRead) {
    TZdPNGTimeStamp time;
    TRead read;
    // The time stamp is given somewhere to go, so tIME is stored.
    read.Reader.TimeStamp = &time;
    // Each field chunk is one byte short: gAMA 3 of 4, pHYs 8 of 9, sBIT 2 of 3 for RGB, bKGD 4 of
    // 6 and tRNS 5 of 6. tIME is whole, and 0x07E8 is 2024.
    read.Load(TPngBuilder()
                  .Signature()
                  .Header(2, 2, 8, 2)
                  .Chunk("gAMA", {0, 0, 1})
                  .Chunk("pHYs", {0, 0, 0, 9, 0, 0, 0, 9})
                  .Chunk("sBIT", {5, 5})
                  .Chunk("bKGD", {0, 1, 0, 2})
                  .Chunk("tRNS", {0, 1, 0, 2, 0})
                  .Chunk("tpNG", {'D', 'A', 'R'})
                  .Chunk("tIME", {0x07, 0xE8, 2, 29, 12, 30, 45})
                  .ImageData(kRGBRows)
                  .End()
                  .Bytes());
    // The chunks that were cut leave their values at the defaults of 0 and -1.
    EXPECT_EQ(read.Reader.Gamma, 0);
    EXPECT_EQ(read.Reader.PhysX, 0);
    EXPECT_EQ(read.Reader.SignificantBits, 0);
    EXPECT_EQ(read.Reader.BackgroundColor, -1);
    EXPECT_EQ(read.Reader.TransparentColor, -1);
    EXPECT_EQ(time, (TZdPNGTimeStamp{2024, 2, 29, 12, 30, 45}));
    EXPECT_EQ(PixelsOf(read.Bitmap), kRGBPixels);
}

TEST(ZdPNGReader, AChunkLengthOf2To31OrMoreEndsTheReading) {
    // After the image data the picture stands; the chunk is read neither twice nor backwards.
    const TBytes image = RGBStart().ImageData(kRGBRows).Bytes();
    TBytes after = image;
    TPngBuilder tail;
    // Each chunk holds 12 data bytes but states a length of 0xFFFFFFF4, which is beyond 2^31.
    tail.Chunk("tEXt", TBytes(12, 'a'), 0xFFFFFFF4).Chunk("tEXt", TBytes(12, 'b'), 0xFFFFFFF4);
    after.insert(after.end(), tail.Bytes().begin(), tail.Bytes().end());
    TMemoryStream stream;
    LoadBytes(stream, after);
    TZdPNGReadStream reader;
    TBitmap bitmap;
    reader.LoadFromStream(&bitmap, stream, 0);
    EXPECT_EQ(PixelsOf(bitmap), kRGBPixels);
    // The reading stopped right behind the length and type of the first such chunk.
    EXPECT_EQ(stream.Position(), int64_t(image.size() + 8));

    // The same chunk ahead of the image data leaves no picture, so the load fails.
    TRead before;
    EXPECT_EQ(before.Error(RGBStart()
                               .Chunk("tEXt", TBytes(12, 'a'), 0xFFFFFFF4)
                               .ImageData(kRGBRows)
                               .End()
                               .Bytes()),
              ZdPNGMessage::kReadError);
}

// The length of 0x7FFFFFF0 is under 2^31 but far past the nine bytes present, so the reader runs
// to the end of the file and keeps no comment.
TEST(ZdPNGReader, ATextLongerThanTheFileIsNotAllocated) {
    TRead read;
    read.Load(RGBStart()
                  .ImageData(kRGBRows)
                  .Chunk("tEXt", TBytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'}, 0x7FFFFFF0)
                  .Bytes());
    EXPECT_TRUE(read.Reader.Eof());
    EXPECT_EQ(read.Reader.Comment, "");
}

TBytes Text(const std::string& keyword, const std::string& text) {
    // A tEXt body is the keyword, a zero byte, then the text.
    TBytes body(keyword.begin(), keyword.end());
    body.push_back(0);
    body.insert(body.end(), text.begin(), text.end());
    return body;
}

TEST(ZdPNGReader, CommentsAreJoinedAsWrittenAndOtherKeywordsIgnored) {
    TRead read;
    read.Load(RGBStart()
                  .Chunk("tEXt", Text("Comment", "A"))
                  .Chunk("tEXt", Text("Title", "T"))
                  .Chunk("tEXt", Text("comment", "c"))
                  .Chunk("tEXt", Text("Comment", ""))
                  .ImageData(kRGBRows)
                  .Chunk("tEXt", Text("Comment", "B"))
                  .End()
                  .Bytes());
    // Only the exact keyword "Comment" counts, before or after the image data. Each text, the
    // empty one included, is followed by CR LF, so "A", "" and "B" join as shown.
    EXPECT_EQ(read.Reader.Comment, "A\r\n\r\nB\r\n");
}

// Values that describe the picture are taken only before the palette or the image data, as
// written; the background and the time stamp anywhere after the header.
TEST(ZdPNGReader, DescriptiveChunksAreTakenOnlyInTheirPlace) {
    TZdPNGChromaticity chromaticity;
    TZdPNGGIFControl gif;
    TZdPNGTimeStamp time;
    TBytes chrm;
    // cHRM holds eight values, 1000 to 8000.
    for (uint32_t v = 1; v <= 8; ++v)
        PutLong(chrm, v * 1000);
    // With late set, the palette comes right after the header, putting every descriptive chunk
    // after it.
    const auto load = [&](bool late) {
        TRead read;
        read.Reader.Chromaticity = &chromaticity;
        read.Reader.GIFControl = &gif;
        read.Reader.TimeStamp = &time;
        TPngBuilder png;
        png.Signature().Header(1, 1, 8, 3);
        if (late)
            png.Chunk("PLTE", {1, 2, 3});
        // gAMA 0xB18F is 45455 in units of 1/100000, giving 0.45455. sBIT 5, 6 and 5 pack one per
        // byte. pHYs 0x0EC3 is 3779 per unit, and unit 1 is the metre.
        png.Chunk("gAMA", {0, 0, 0xB1, 0x8F})
            .Chunk("cHRM", chrm)
            .Chunk("sBIT", {5, 6, 5})
            .Chunk("gIFg", {1, 0, 0, 10})
            .Chunk("pHYs", {0, 0, 0x0E, 0xC3, 0, 0, 0x0E, 0xC3, 1});
        if (!late)
            png.Chunk("PLTE", {1, 2, 3});
        png.ImageData(Unfiltered({{0}}))
            .Chunk("bKGD", {0})
            .Chunk("tIME", {0x07, 0xD0, 1, 1, 0, 0, 0})
            .End();
        read.Load(png.Bytes());
        return std::make_tuple(read.Reader.Gamma, read.Reader.SignificantBits, read.Reader.PhysX);
    };
    // pHYs is taken after the palette too: only the image data ends its place.
    const auto early = load(false);
    EXPECT_EQ(early, std::make_tuple(0.45455, 5 | 6 << 8 | 5 << 16, 3779));
    EXPECT_EQ(chromaticity[7], 8000u);
    EXPECT_EQ(gif, (TZdPNGGIFControl{1, 0, 0, 10}));
    EXPECT_EQ(time.Year, 2000);
    // The objects kept from the first load are expected back at their empty values, although that
    // load filled them.
    EXPECT_EQ(load(true), std::make_tuple(0.0, 0, 3779));
    EXPECT_EQ(chromaticity[7], 0u);
    EXPECT_EQ(gif, TZdPNGGIFControl{});
    // tIME follows the image data both times, and 0x07D0 is 2000.
    EXPECT_EQ(time.Year, 2000);
}

TEST(ZdPNGReader, TheBackgroundAfterTheImageDataIsTaken) {
    TRead read;
    // At 8 bits the samples 1, 2 and 3 are the colour itself, stored as 0xBBGGRR.
    read.Load(RGBStart().ImageData(kRGBRows).Chunk("bKGD", {0, 1, 0, 2, 0, 3}).End().Bytes());
    EXPECT_EQ(read.Reader.BackgroundColor, 0x030201);
}

TEST(ZdPNGReader, AFileEndingAfterItsImageDataLoadsWithoutApplyingTransparency) {
    TRead read;
    // The tRNS samples are 255, 0 and 0, pure red as 0x0000FF. With no IEND the colour is
    // reported, but the bitmap is not marked transparent.
    read.Load(RGBStart().Chunk("tRNS", {0, 255, 0, 0, 0, 0}).ImageData(kRGBRows).Bytes());
    EXPECT_EQ(PixelsOf(read.Bitmap), kRGBPixels);
    EXPECT_EQ(read.Reader.TransparentColor, 0x0000FF);
    EXPECT_FALSE(read.Bitmap.Transparent);
}

// The IDAT bytes are not zlib, yet nothing fails, because without a bitmap they are not decoded;
// the bKGD after them is still read.
TEST(ZdPNGReader, WithoutABitmapOnlyTheHeaderAndDescriptiveChunksAreRead) {
    TRead read;
    read.Load(RGBStart()
                  .Chunk("tEXt", Text("Comment", "hi"))
                  .Chunk("IDAT", TBytes(9, 0x55))
                  .Chunk("bKGD", {0, 1, 0, 2, 0, 3})
                  .End()
                  .Bytes(),
              false);
    EXPECT_EQ(read.Reader.Width, 2);
    EXPECT_EQ(read.Reader.Comment, "hi\r\n");
    EXPECT_EQ(read.Reader.BackgroundColor, 0x030201);
    EXPECT_TRUE(read.Bitmap.Empty());
}

TEST(ZdPNGReader, AMacBinaryHeaderIsSkippedAndTheStreamEndsBehindTheLastByteRead) {
    const TBytes png = RGBStart().ImageData(kRGBRows).End().Bytes();
    TBytes file(128, 0);
    // The reader takes a 128-byte block of zeros with a nonzero second byte as a MacBinary header.
    file[1] = 'x';
    file.insert(file.end(), png.begin(), png.end());
    // The three bytes after IEND are left unread, so the stream stops right after IEND.
    file.insert(file.end(), {1, 2, 3});
    TMemoryStream stream;
    LoadBytes(stream, file);
    TZdPNGReadStream reader;
    TBitmap bitmap;
    reader.LoadFromStream(&bitmap, stream, 0);
    EXPECT_TRUE(reader.HasMacBinary());
    EXPECT_EQ(PixelsOf(bitmap), kRGBPixels);
    EXPECT_EQ(stream.Position(), int64_t(128 + png.size()));
}

TEST(ZdPNGReader, TheBitmapHearsOfNoChangeDuringTheLoadAndGetsItsHandlerBack) {
    for (const bool valid : {true, false}) {
        TRead read;
        int changes = 0;
        // OnChange must stay silent through the load, whether it succeeds or fails, and still be
        // in place afterwards.
        read.Bitmap.OnChange = [&](TObject*) { ++changes; };
        std::vector<int> percents;
        read.Bitmap.OnProgress = [&](TObject*, TProgressStage, int percent, bool, const TRect&,
                                     const std::string&) { percents.push_back(percent); };
        const TBytes file = valid ? RGBStart().ImageData(kRGBRows).End().Bytes()
                                  : RGBStart().Chunk("IDAT", {1, 2}).End().Bytes();
        EXPECT_EQ(read.Error(file), valid ? "loaded" : ZdPNGMessage::kReadError);
        EXPECT_EQ(changes, 0);
        ASSERT_TRUE(read.Bitmap.OnChange);
        read.Bitmap.OnChange(&read.Bitmap);
        EXPECT_EQ(changes, 1);
        ASSERT_FALSE(percents.empty());
        EXPECT_EQ(percents.front(), 0);
        // Progress starts at 0, never goes down, and reaches 100 only for a complete load.
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        if (valid) {
            EXPECT_EQ(percents.back(), 100);
        }
    }
}

TEST(ZdPNGReader, ReportsTheFilesDescriptionOfItsPicture) {
    struct TCase {
        const char* File;
        int BitCount;
        int Depth;
        int PaletteCount;
        bool Grayscale;
        bool HasAlpha;
    };
    // BitCount is the bitmap's bits per pixel and Depth the file's. 2-bit grey is held at 4 bits
    // with a 4-entry palette, 16-bit grey at 8 bits with 256 levels, and 48-bit RGB at 24 bits
    // with no palette.
    const TCase cases[] = {
        {"basn0g01.png", 1, 1, 2, true, false},    {"basn0g02.png", 4, 2, 4, true, false},
        {"basn0g16.png", 8, 16, 256, true, false}, {"basn2c16.png", 24, 48, 0, false, false},
        {"basn3p02.png", 4, 2, 4, false, false},   {"basn4a16.png", 8, 16, 256, true, true},
        {"basn6a08.png", 24, 24, 0, false, true},  {"basi3p08.png", 8, 8, 256, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TRead read;
        read.Load(ReadFileBytes(kSuite + c.File));
        EXPECT_EQ(read.Reader.BitCount, c.BitCount);
        EXPECT_EQ(read.Reader.Depth, c.Depth);
        EXPECT_EQ(read.Reader.PaletteCount, c.PaletteCount);
        EXPECT_EQ(read.Reader.Grayscale, c.Grayscale);
        EXPECT_EQ(read.Reader.HasAlpha, c.HasAlpha);
    }
}

}  // namespace
