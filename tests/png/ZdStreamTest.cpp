// The codec's byte layer: bounded buffered reading, buffered writing, progress, palettes and
// the row filters.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <random>

#include "PngTestSupport.h"
#include "SFunc.h"
#include "ZdPNGRows.h"
#include "ZdStream.h"
#include "ZdZLIB.h"

namespace {

// A concrete reader that adds nothing but its class name, so the tests drive the buffered reading
// of TZdCustomReadStream itself.
class TByteReader : public TZdCustomReadStream {
  public:
    std::string ClassName() const override { return "TByteReader"; }
};

// Likewise a bare writer, so the tests reach TZdCustomWriteStream's buffering and stopping rules
// unchanged.
class TByteWriter : public TZdCustomWriteStream {
  public:
    std::string ClassName() const override { return "TByteWriter"; }
};

// A memory stream that records the size of every write it is given.
class TRecordingStream : public TMemoryStream {
  public:
    // Each count is recorded before the base class stores the bytes, so a test can see how the
    // writer batched its output.
    int64_t Write(const void* buffer, int64_t count) override {
        Writes.push_back(count);
        return TMemoryStream::Write(buffer, count);
    }
    std::vector<int64_t> Writes;
};

// Byte i is i × 7 + i / 256, kept to 8 bits. The i / 256 term shifts the pattern every 256 bytes:
// byte 1 is 7 but byte 257 is 8. A read from the wrong 256-byte block would therefore not match.
TBytes Counting(size_t size) {
    TBytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

// The file holds six bytes past one buffer. Skipping to two bytes before the buffer end makes the
// first ReadLong straddle a refill.
TEST(ZdReadStream, ReadsBigEndianValuesAcrossTheBufferEndOfAFileStream) {
    const TBytes bytes = Counting(TZdCustomReadStream::kBufferSize + 6);
    const TTempDir dir;
    WriteFile(dir / "bytes.bin", bytes);
    TFileStream stream(dir.File("bytes.bin"), fmOpenRead);
    TByteReader reader;
    reader.StartRead(stream, 0);
    reader.Skip(TZdCustomReadStream::kBufferSize - 2);
    const size_t at = TZdCustomReadStream::kBufferSize - 2;
    // Big-endian: the first byte in the file is the most significant.
    EXPECT_EQ(reader.ReadLong(), uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                     uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]);
    EXPECT_EQ(reader.ReadWord(), uint16_t(bytes[at + 4] << 8 | bytes[at + 5]));
    EXPECT_FALSE(reader.Eof());
    // Four bytes wanted, two left: nothing is read, and nothing more after that.
    EXPECT_EQ(reader.ReadLong(), 0u);
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.ReadByte(), 0);
    // FinishRead leaves the stream at the bytes actually consumed (at + 6), not where buffering
    // had read ahead to, and not at the end of the file.
    reader.FinishRead();
    EXPECT_EQ(stream.Position(), int64_t(at + 6));
}

// One 70000-byte ReadBuffer, from the start and after a 3-byte skip, must give the file's own
// bytes and advance Position by exactly the count.
TEST(ZdReadStream, ALargeReadGivesTheSameBytesAsSingleReads) {
    const TBytes bytes = Counting(70000 + 3);
    const TTempDir dir;
    WriteFile(dir / "bytes.bin", bytes);
    for (const int64_t offset : {0, 3}) {
        TFileStream stream(dir.File("bytes.bin"), fmOpenRead);
        TByteReader block;
        block.StartRead(stream, 0);
        if (offset > 0)
            block.Skip(offset);
        TBytes read(70000);
        block.ReadBuffer(read.data(), 70000);
        EXPECT_EQ(read, TBytes(bytes.begin() + offset, bytes.begin() + offset + 70000));
        EXPECT_EQ(block.Position(), offset + 70000);
    }
}

// The reader's limit is the stream's remaining bytes, not the requested 2^40. Ten bytes read from
// position 4 leave a DataSize of 6.
TEST(ZdReadStream, AMemoryStreamIsBoundedByWhatItHolds) {
    TMemoryStream stream;
    LoadBytes(stream, Counting(10));
    stream.SetPosition(4);
    TByteReader reader;
    reader.StartRead(stream, int64_t{1} << 40);
    EXPECT_EQ(reader.DataSize(), 6);
    TBytes read(8, 0xEE);
    reader.ReadBuffer(read.data(), 8);
    // Asking for 8 of the 6 bytes reads nothing: Eof is set and the destination keeps its 0xEE
    // fill.
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(read, TBytes(8, 0xEE));

    // A start position past the end of the data means the reader is at Eof before any read.
    stream.SetPosition(20);
    TByteReader past;
    past.StartRead(stream, 100);
    EXPECT_TRUE(past.Eof());
    EXPECT_EQ(past.ReadLong(), 0u);
}

// Each case asks for nothing or for a backward move. Every one must stop the reader, make later
// reads return 0, and leave Position at 8, where the earlier skip put it.
TEST(ZdReadStream, RequestsForNothingStopTheReading) {
    struct TCase {
        const char* Name;
        void (*Request)(TByteReader&);
    };
    const TCase cases[] = {
        {"read of 0", [](TByteReader& r) { r.ReadBuffer(nullptr, 0); }},
        {"read of -1", [](TByteReader& r) { r.ReadBuffer(nullptr, -1); }},
        {"skip of 0", [](TByteReader& r) { r.Skip(0); }},
        {"skip backwards", [](TByteReader& r) { r.Skip(-12); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream;
        LoadBytes(stream, Counting(64));
        TByteReader reader;
        reader.StartRead(stream, 0);
        reader.Skip(8);
        c.Request(reader);
        EXPECT_TRUE(reader.Stopped());
        EXPECT_EQ(reader.ReadLong(), 0u);
        EXPECT_EQ(reader.Position(), 8);
    }
}

// 65519 bytes fit the writer's buffer, so the stream sees no write yet. At 65520 bytes the pending
// data is flushed first, and then the block is written on its own.
TEST(ZdWriteStream, SmallWritesAreBufferedAndLargeOnesGoStraightOut) {
    TRecordingStream stream;
    TByteWriter writer;
    writer.StartWrite(stream);
    const TBytes small = Counting(65519);
    writer.Write(small.data(), 65519);
    EXPECT_TRUE(stream.Writes.empty());
    EXPECT_EQ(writer.Pending(), 65519);
    // The pending bytes go out first, then the block as it is.
    const TBytes large = Counting(65520);
    writer.Write(large.data(), 65520);
    EXPECT_EQ(stream.Writes, (std::vector<int64_t>{65519, 65520}));
    // WriteLong stores big-endian, so 0x01020304 ends the output as 1, 2, 3, 4, and BytesWritten
    // counts these four bytes too.
    writer.WriteLong(0x01020304);
    writer.FinishWrite();
    EXPECT_EQ(writer.BytesWritten(), 65519 + 65520 + 4);
    TBytes expected = small;
    expected.insert(expected.end(), large.begin(), large.end());
    expected.insert(expected.end(), {1, 2, 3, 4});
    EXPECT_EQ(BytesOf(stream), expected);
}

// After a zero-length write the writer is stopped. The later WriteLong(8) is dropped, and only the
// bytes before the empty write reach the stream.
TEST(ZdWriteStream, AWriteOfNothingStopsAllLaterWrites) {
    TMemoryStream stream;
    TByteWriter writer;
    writer.StartWrite(stream);
    writer.WriteLong(7);
    writer.Write(nullptr, 0);
    writer.WriteLong(8);
    writer.FinishWrite();
    EXPECT_TRUE(writer.Stopped());
    EXPECT_EQ(BytesOf(stream), (TBytes{0, 0, 0, 7}));
}

// 3 << 30 is 3,221,225,472, beyond a 32-bit int, so byte counts must not be truncated. Half the
// bytes of a 30 % stage gives 14. Repeating the same position gives -1.
TEST(ZdProgress, StagesShareThePercentAndStepsAreMeasuredIn64Bits) {
    TZdProgress progress;
    progress.Reset();
    // A byte-measured stage of 30 % over a 3 GB file.
    const int64_t size = int64_t{3} << 30;
    progress.Stage(0, size, 30, 0);
    EXPECT_EQ(progress.Step(0, size / 2, true), 14);
    EXPECT_EQ(progress.Step(0, size / 2, true), -1);
    // The stage had 29 of 99; a counted stage takes 98 % of the remaining 70, and a count past
    // the total is its end.
    progress.Stage(1, 4000, 98, 0);
    // 98 % of the remaining 70 is 68, and half of it is 34. A count of 9000 against a total of
    // 4000 stops at the stage end, 29 + 68.
    EXPECT_EQ(progress.Step(2000, 0, true), 29 + 34);
    EXPECT_EQ(progress.Step(9000, 0, true), 29 + 68);
}

// Percent 0 maps to psStarting, 1 to 99 to psRunning, and 100 to psEnding. 130 is clamped to 100
// and is also reported as psEnding.
TEST(ZdProgress, BitmapEventsRunFromStartingToEnding) {
    TBitmap bitmap;
    std::vector<std::pair<TProgressStage, int>> events;
    bitmap.OnProgress = [&](TObject* sender, TProgressStage stage, int percent, bool, const TRect&,
                            const std::string&) {
        EXPECT_EQ(sender, &bitmap);
        events.emplace_back(stage, percent);
    };
    for (int percent : {0, 1, 57, 99, 100, 130})
        ReportBitmapProgress(&bitmap, percent);
    EXPECT_EQ(events, (std::vector<std::pair<TProgressStage, int>>{{psStarting, 0},
                                                                   {psRunning, 1},
                                                                   {psRunning, 57},
                                                                   {psRunning, 99},
                                                                   {psEnding, 100},
                                                                   {psEnding, 100}}));
}

// Each depth gives 2^bits entries, capped at 256, so 16 bits gives 256 like 8. The step is 255 /
// (count − 1): 255, 85, 17 and 1.
TEST(SFunc, GrayPalettesHaveTheRampOfTheirDepth) {
    struct TCase {
        int Bits;
        int Count;
        int Step;
    };
    for (const TCase& c : {TCase{1, 2, 255}, TCase{2, 4, 85}, TCase{4, 16, 17}, TCase{8, 256, 1},
                           TCase{16, 256, 1}}) {
        RGBQUAD table[256] = {};
        ASSERT_EQ(MakeGrayPalette(table, c.Bits), c.Count) << c.Bits;
        for (int i = 0; i < c.Count; ++i) {
            const auto level = static_cast<uint8_t>(i * c.Step);
            EXPECT_EQ(table[i].rgbRed, level);
            EXPECT_EQ(table[i].rgbGreen, level);
            EXPECT_EQ(table[i].rgbBlue, level);
        }
    }
}

TEST(SFunc, NearestColourTakesTheFirstExactMatchAndTheLowerIndexOnTies) {
    const std::vector<TPaletteEntry> entries = {
        {10, 10, 10, 0}, {0, 0, 30, 0}, {30, 0, 0, 0}, {0, 0, 30, 0}};
    // The exact colour appears at both index 1 and index 3; the first exact match is taken.
    EXPECT_EQ(NearestColorIndex(entries.data(), RGB(0, 0, 30), 4), 1);
    // Sums of differences: 30, 30, 30, 30 — the first wins.
    EXPECT_EQ(NearestColorIndex(entries.data(), RGB(0, 0, 0), 4), 0);
    // Distances to (25, 0, 0) are 35, 55, 5 and 55, so index 2 wins. With a count of 0 the result
    // is 0.
    EXPECT_EQ(NearestColorIndex(entries.data(), RGB(25, 0, 0), 4), 2);
    EXPECT_EQ(NearestColorIndex(entries.data(), RGB(25, 0, 0), 0), 0);
    // (1, 0, 29) is 2 away from entry 1. A null palette gives -1, and so does PaletteColor for
    // index 4, past the four entries.
    EXPECT_EQ(PaletteIndexOf(CreatePalette(entries), RGB(1, 0, 29)), 1);
    EXPECT_EQ(PaletteIndexOf(nullptr, RGB(1, 0, 29)), -1);
    EXPECT_EQ(PaletteColor(CreatePalette(entries), 2), RGB(30, 0, 0));
    EXPECT_EQ(PaletteColor(CreatePalette(entries), 4), -1);
}

// Row bits are rounded up to a multiple of 32, then turned into bytes. 33 × 1 = 33 bits becomes 64
// bits, or 8 bytes. 3 × 24 = 72 bits becomes 96, or 12 bytes. 2^30 × 32 bits is 2^32 bytes, which
// needs 64 bits.
TEST(SFunc, RowBytesArePaddedToFourBytes) {
    EXPECT_EQ(DIBRowBytes(1, 1), 4);
    EXPECT_EQ(DIBRowBytes(33, 1), 8);
    EXPECT_EQ(DIBRowBytes(3, 24), 12);
    EXPECT_EQ(DIBRowBytes(5, 4), 4);
    EXPECT_EQ(DIBRowBytes(int64_t{1} << 30, 32), int64_t{1} << 32);
}

TEST(ZdPNGRows, EveryFilterIsUndoneExactly) {
    // The fixed seed makes each run use the same rows.
    std::mt19937 random(5);
    for (int bpp : {1, 2, 3, 4, 6, 8}) {
        for (int filter = pngFilterNone; filter <= pngFilterPaeth; ++filter) {
            SCOPED_TRACE("bpp " + std::to_string(bpp) + " filter " + std::to_string(filter));
            // Smooth rows, as pictures have, and a few wild bytes.
            const size_t count = static_cast<size_t>(bpp) * 37;
            TBytes previous(count);
            TBytes row(count);
            for (size_t i = 0; i < count; ++i) {
                previous[i] = static_cast<uint8_t>(100 + i % 13 + random() % 5);
                row[i] = static_cast<uint8_t>(previous[i] + random() % 9);
            }
            // A 255 in the row and a 0 in the previous row force the filter arithmetic to wrap
            // modulo 256.
            row[5] = 255;
            previous[6] = 0;
            TBytes filtered(count);
            FilterRow(static_cast<TZdPNGFilter>(filter), row.data(), previous.data(), count, bpp,
                      filtered.data());
            // UnfilterRow works in place, so after it the filtered buffer must equal the original
            // row.
            UnfilterRow(static_cast<TZdPNGFilter>(filter), filtered.data(), previous.data(), count,
                        bpp);
            EXPECT_EQ(filtered, row);
        }
    }
}

// Sizes below 8 leave some passes with no rows or columns. Every pixel must still be hit exactly
// once, and RowTotal must equal the sum of all pass rows.
TEST(ZdPNGRows, AdamPassesCoverEveryPixelOnce) {
    for (int size : {1, 2, 3, 5, 8, 9, 17}) {
        std::vector<int> covered(static_cast<size_t>(size * size), 0);
        int64_t rows = 0;
        for (const TZdPNGPass& pass : kAdam7Passes) {
            for (int k = 0; k < pass.Rows(size); ++k)
                for (int j = 0; j < pass.Columns(size); ++j)
                    ++covered[static_cast<size_t>((pass.YStart + k * pass.YStep) * size +
                                                  pass.XStart + j * pass.XStep)];
            rows += pass.Rows(size);
        }
        EXPECT_EQ(covered, std::vector<int>(covered.size(), 1)) << size;
        EXPECT_EQ(RowTotal(size, true), rows) << size;
    }
}

}  // namespace

namespace {

// Image data of a few blocks: smooth runs with some noise, as pictures have.
TBytes ImageLikeData(size_t size) {
    TBytes data(size);
    uint32_t state = 7;
    for (size_t i = 0; i < size; ++i) {
        // The 32-bit linear congruential step wraps modulo 2^32. Its top four bits add noise of 0
        // to 15 to a level that rises by one every 3000 bytes.
        state = state * 1103515245 + 12345;
        data[i] = static_cast<uint8_t>(i / 3000 + (state >> 28));
    }
    return data;
}

// Each FlushOutput call becomes one chunk, and returning 0 lets the deflater go on. The data goes
// in 6001-byte pieces, the last one shorter, and every Write and Finish must return 0.
std::vector<TBytes> DeflateInParallel(const TBytes& data, int threads, int chunkSize) {
    std::vector<TBytes> chunks;
    TParallelDeflate deflater;
    deflater.FlushOutput = [&](const uint8_t* bytes, int64_t count) {
        chunks.emplace_back(bytes, bytes + count);
        return 0;
    };
    deflater.Begin(9, chunkSize, threads);
    // In uneven pieces, as rows come.
    for (size_t at = 0; at < data.size(); at += 6001)
        EXPECT_EQ(
            deflater.Write(data.data() + at, int64_t(std::min<size_t>(6001, data.size() - at))), 0);
    EXPECT_EQ(deflater.Finish(), 0);
    return chunks;
}

TEST(ZdZLIB, ParallelDeflateMakesOneZlibStreamWhateverTheThreads) {
    // The data spans two full blocks plus 12345 bytes. With 1, 2 and 3 threads the chunks must be
    // byte-identical, and every chunk but the last must be exactly chunkSize.
    const TBytes data = ImageLikeData(size_t(TParallelDeflate::kBlockSize) * 2 + 12345);
    const std::vector<TBytes> chunks = DeflateInParallel(data, 2, 32768);
    EXPECT_EQ(DeflateInParallel(data, 1, 32768), chunks);
    EXPECT_EQ(DeflateInParallel(data, 3, 32768), chunks);
    TBytes stream;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (i + 1 < chunks.size()) {
            EXPECT_EQ(chunks[i].size(), 32768u) << i;
        }
        stream.insert(stream.end(), chunks[i].begin(), chunks[i].end());
    }
    // One spare byte of room lets a longer result show up as a size mismatch in the comparison.
    TBytes inflated(data.size() + 1);
    uLongf size = static_cast<uLongf>(inflated.size());
    // uncompress checks the stream's header and its Adler-32 sum.
    ASSERT_EQ(uncompress(inflated.data(), &size, stream.data(), static_cast<uLong>(stream.size())),
              Z_OK);
    inflated.resize(size);
    EXPECT_EQ(inflated, data);
}

// The compressed data holds 100 bytes, but 150 are asked for. The second supply call returns 0
// without input, and InflateRead must report a negative result instead of waiting.
TEST(ZdZLIB, InflatingStopsWhenTheDataEndsBeforeTheCount) {
    const TBytes compressed = TPngBuilder::Deflate(TBytes(100, 9));
    TInflatePipe pipe;
    ASSERT_EQ(pipe.InflateBegin(), 0);
    int supplies = 0;
    pipe.SupplyInput = [&](TInflatePipe& p) {
        if (supplies++ > 0)
            return 0;  // nothing more, yet no error: the pipe must not wait for ever
        std::copy(compressed.begin(), compressed.end(), p.InputBuffer());
        p.SetInput(p.InputBuffer(), int64_t(compressed.size()));
        return 0;
    };
    TBytes out(150);
    EXPECT_LT(pipe.InflateRead(out.data(), 150), 0);
}

}  // namespace
