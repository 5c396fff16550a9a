/*
 * Tests how TZdDIB changes pixel format through SetPixelFormat. Small pictures are built by hand
 * with Make24 and MakeIndexed, and the colour table and palette indices are read back, the indices
 * through a TBitmap. The cases cover colour reduction at low and high quality with its progress
 * reports, expansions that keep the table, monochrome and halftone conversion, failed conversions
 * that leave the picture as it was, and the errors each ZdDIB conversion function raises for a
 * source it does not take. They also cover halftone drawing, and a check of every saved format
 * against Qt's BMP reader.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "DIBTestSupport.h"

namespace {

constexpr TColor kYellow = RGB(255, 255, 0);
constexpr TColor kGray = RGB(128, 128, 128);

// One OnProgress call, kept whole so that tests can check its stage, percent, redraw flag,
// rectangle and message.
struct TReport {
    TProgressStage Stage;
    int Percent;
    bool Redraw;
    TRect Rect;
    std::string Message;
};

// Records a graphic's progress reports and counts its change notifications.
struct TWatch {
    // Replaces the graphic's OnProgress and OnChange handlers with lambdas that capture this. The
    // watch must therefore stay in place and outlive every conversion run on that graphic.
    explicit TWatch(TGraphic& graphic) {
        graphic.OnProgress = [this](TObject*, TProgressStage stage, int percent, bool redraw,
                                    const TRect& rect, const std::string& message) {
            Reports.push_back({stage, percent, redraw, rect, message});
        };
        graphic.OnChange = [this](TObject*) { ++Changes; };
    }
    int Count(TProgressStage stage) const {
        return static_cast<int>(
            std::count_if(Reports.begin(), Reports.end(),
                          [stage](const TReport& r) { return r.Stage == stage; }));
    }
    std::vector<TReport> Reports;
    int Changes = 0;
};

// A DIB of rows given top row first: 24-bit colours (0x00BBGGRR), or palette indices with a
// colour table.
void Make24(TZdDIB& dib, const std::vector<std::vector<TColor>>& rows) {
    dib.SetBitCount(24);
    dib.SetWidth(static_cast<int>(rows[0].size()));
    dib.SetHeight(static_cast<int>(rows.size()));
    const TZdDIBInfos& infos = dib.InternalDIB().DIBInfos;
    const int64_t rowSize = BytesPerRow(dib.Width(), 24);
    for (size_t y = 0; y < rows.size(); ++y) {
        // DIB rows are stored bottom row first, so the top row y goes to stored row rows.size() −
        // 1 − y, and each pixel is written blue, green, red. BytesPerRow supplies the padded
        // stride; for a 3-pixel row that is 12 bytes, not 9.
        uint8_t* p = infos.Bits() + static_cast<int64_t>(rows.size() - 1 - y) * rowSize;
        for (const TColor c : rows[y]) {
            *p++ = GetBValue(c);
            *p++ = GetGValue(c);
            *p++ = GetRValue(c);
        }
    }
}

void MakeIndexed(TZdDIB& dib, int bits, const std::vector<TColor>& table,
                 const std::vector<std::vector<int>>& rows) {
    dib.SetBitCount(bits);
    dib.SetWidth(static_cast<int>(rows[0].size()));
    dib.SetHeight(static_cast<int>(rows.size()));
    std::vector<TPaletteEntry> entries;
    for (const TColor c : table)
        entries.push_back({GetRValue(c), GetGValue(c), GetBValue(c), 0});
    dib.SetPalette(CreatePalette(std::move(entries)));
    const TZdDIBInfos& infos = dib.InternalDIB().DIBInfos;
    const int64_t rowSize = BytesPerRow(dib.Width(), bits);
    for (size_t y = 0; y < rows.size(); ++y) {
        uint8_t* row = infos.Bits() + static_cast<int64_t>(rows.size() - 1 - y) * rowSize;
        for (size_t x = 0; x < rows[y].size(); ++x) {
            // Indices are packed most significant bits first. At 4 bits, x 0 shifts by 4 and x 1
            // by 0; at 1 bit, x 3 goes to byte 0 with shift 4. The index is ORed into the byte, so
            // each byte must start at zero.
            const int shift = 8 - bits - static_cast<int>(x * bits % 8);
            row[x * bits / 8] = static_cast<uint8_t>(row[x * bits / 8] | rows[y][x] << shift);
        }
    }
}

// The palette indices of the picture, top row first.
std::vector<int> Indices(const TZdDIB& dib) {
    TBitmap bitmap;
    dib.AssignTo(&bitmap);
    std::vector<int> indices;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const int bits = dib.BitCount();
            // This unpacks with the same most-significant-first rule MakeIndexed uses. For
            // example, 4 bits at x 3 reads byte 1 with shift 8 − 4 − 4 = 0 and the mask 0xF. The
            // TBitmap's scan lines give rows top first.
            indices.push_back(row[x * bits / 8] >> (8 - bits - x * bits % 8) & ((1 << bits) - 1));
        }
    }
    return indices;
}

std::vector<TColor> Table(const TZdDIB& dib) {
    const TZdDIBInfos& infos = dib.InternalDIB().DIBInfos;
    std::vector<TColor> table;
    // Only the first biClrUsed entries count, so the table's length is the number of colours the
    // conversion reports.
    for (uint32_t i = 0; i < infos.Header.biClrUsed; ++i)
        table.push_back(
            RGB(infos.Colors[i].rgbRed, infos.Colors[i].rgbGreen, infos.Colors[i].rgbBlue));
    return table;
}

TEST(ZdDIBConvert, SettingTheCurrentFormatDoesNothing) {
    TZdDIB dib;
    Make24(dib, {{clRed, clBlue}});
    TZdDIB sharer;
    // Assigning makes the two DIBs share data, so a RefCount of 2 afterwards shows that no copy
    // was made for writing.
    sharer.Assign(&dib);
    TWatch watch(dib);
    dib.SetPixelFormat(zdPf24Bit);
    EXPECT_TRUE(watch.Reports.empty());
    EXPECT_EQ(watch.Changes, 0);
    EXPECT_EQ(dib.InternalDIB().RefCount, 2);  // not even copied
}

TEST(ZdDIBConvert, TwoPixelsOfOneHistogramBinGiveItsColour) {
    // (200, 100, 50) and (207, 103, 55) share bin 52,006; the means of the dropped low bits
    // are taken with integer division: (203, 101, 52).
    TZdDIB dib;
    Make24(dib, {{RGB(200, 100, 50), RGB(207, 103, 55)}});
    dib.SetPixelFormat(zdPf8Bit);
    EXPECT_EQ(dib.PixelFormat(), zdPf8Bit);
    EXPECT_EQ(Table(dib), (std::vector<TColor>{RGB(203, 101, 52)}));
    EXPECT_EQ(Indices(dib), (std::vector<int>{0, 0}));
}

TEST(ZdDIBConvert, OneColourStillReportsEveryLeafPosition) {
    TZdDIB dib;
    Make24(dib, {{RGB(1, 2, 3), RGB(1, 2, 3), RGB(1, 2, 3)},
                 {RGB(1, 2, 3), RGB(1, 2, 3), RGB(1, 2, 3)}});
    // The expected 257 reports are one start, 255 running and one end. The percent is the count ×
    // 100 div 256, so report 128 is 50 and report 255 is 255 × 100 div 256 = 99. A successful
    // conversion sends one OnChange.
    TWatch watch(dib);
    dib.SetPixelFormat(zdPf8Bit);
    EXPECT_EQ(Table(dib), (std::vector<TColor>{RGB(1, 2, 3)}));
    EXPECT_EQ(Indices(dib), std::vector<int>(6, 0));
    ASSERT_EQ(watch.Reports.size(), 257u);
    EXPECT_EQ(watch.Count(psRunning), 255);
    const TReport& first = watch.Reports.front();
    EXPECT_EQ(first.Stage, psStarting);
    EXPECT_EQ(first.Percent, 0);
    EXPECT_FALSE(first.Redraw);
    EXPECT_EQ(first.Rect, Rect(0, 0, 3, 2));
    EXPECT_EQ(first.Message, "PixelFormat 24Bit -> 8Bit");
    EXPECT_EQ(watch.Reports[1].Percent, 0);     // 1 × 100 div 256
    EXPECT_EQ(watch.Reports[128].Percent, 50);  // 128 × 100 div 256
    EXPECT_EQ(watch.Reports[255].Percent, 99);
    const TReport& last = watch.Reports.back();
    EXPECT_EQ(last.Stage, psEnding);
    EXPECT_EQ(last.Percent, 100);
    EXPECT_TRUE(last.Redraw);
    EXPECT_EQ(watch.Changes, 1);
    EXPECT_EQ(dib.ProgressCount, 256);

    TZdDIB one;
    // A single pixel at high quality to 4 bits still gives a one-entry table holding its colour.
    Make24(one, {{RGB(9, 9, 9)}});  // one pixel
    one.ConvertQuality = zdcqHigh;
    one.SetPixelFormat(zdPf4Bit);
    EXPECT_EQ(Table(one), (std::vector<TColor>{RGB(9, 9, 9)}));
}

TEST(ZdDIBConvert, HighQualityPutsTheUpperPartFirst) {
    TZdDIB dib;
    Make24(dib, {{RGB(10, 0, 0), RGB(200, 0, 0), RGB(10, 0, 0)}});
    dib.ConvertQuality = zdcqHigh;
    TWatch watch(dib);
    dib.SetPixelFormat(zdPf4Bit);
    // At high quality the upper part (red 200) is first in the table, so the two pixels of red 10
    // take index 1.
    EXPECT_EQ(Table(dib), (std::vector<TColor>{RGB(200, 0, 0), RGB(10, 0, 0)}));
    EXPECT_EQ(Indices(dib), (std::vector<int>{1, 0, 1}));
    // There are 15 running reports for 4 bits, against 255 in the 8-bit conversion above.
    EXPECT_EQ(watch.Count(psRunning), 15);
    EXPECT_EQ(watch.Reports.front().Message, "PixelFormat 24Bit -> 4Bit");
}

// Small pictures whose results are worked out by hand.
TEST(ZdDIBConvert, HandWorkedReductions) {
    struct Case {
        const char* name;
        std::function<void(TZdDIB&)> make;
        TZdPixelFormat format;
        TZdConvertQuality quality;
        std::vector<TColor> table;
        std::vector<int> indices;
    };
    const std::vector<Case> cases = {
        // Black and red: red has all the variance; the mean 127.5 splits them and the upper
        // part (red) comes first.
        {"black and red, low",
         [](TZdDIB& d) {
             Make24(d, {{clBlack, clRed}});
         },
         zdPf8Bit,
         zdcqLow,
         {clRed, clBlack},
         {1, 0}},
        // Green varies most (0 and 252, then 100): green splits first, then red in the lower
        // part. Weights count: two greens at 252 make the mean 151.
        {"three colours to four bits",
         [](TZdDIB& d) {
             Make24(d, {{RGB(0, 252, 0), RGB(0, 252, 0), RGB(200, 100, 0), clBlack}});
         },
         zdPf4Bit,
         zdcqLow,
         {RGB(0, 252, 0), RGB(200, 100, 0), clBlack},
         {0, 0, 1, 2}},
        // Table entries that no pixel uses are dropped before the cut; blue splits (its
        // variance is more than 3/2 of green's), the upper part first.
        {"8 bits to 4 keeps used entries",
         [](TZdDIB& d) {
             MakeIndexed(d, 8, {clRed, clWhite, clBlue, clBlack}, {{2, 3, 2, 2}});
         },
         zdPf4Bit,
         zdcqLow,
         {clBlue, clBlack},
         {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case builds its own DIB, and the trace names the case on failure.
        SCOPED_TRACE(c.name);
        TZdDIB dib;
        c.make(dib);
        dib.ConvertQuality = c.quality;
        dib.SetPixelFormat(c.format);
        EXPECT_EQ(dib.PixelFormat(), c.format);
        EXPECT_EQ(Table(dib), c.table);
        EXPECT_EQ(Indices(dib), c.indices);
    }
}

TEST(ZdDIBConvert, ExpansionsKeepTheColourTable) {
    const std::vector<TColor> table = {clRed, clLime, clBlue, clWhite};
    for (const TZdPixelFormat to : {zdPf4Bit, zdPf8Bit, zdPf24Bit}) {
        SCOPED_TRACE(to);
        TZdDIB dib;
        // Nine 1-bit pixels spill into a second byte. Each expansion keeps biClrUsed at 2, even at
        // 24 bits, and shows the same colours.
        MakeIndexed(dib, 1, {clBlack, kYellow}, {{1, 0, 1, 1, 0, 0, 0, 0, 1}});
        dib.SetPixelFormat(to);
        EXPECT_EQ(dib.PixelFormat(), to);
        EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biClrUsed, 2u);
        EXPECT_EQ(Colors(dib), (std::vector<TColor>{kYellow, clBlack, kYellow, kYellow, clBlack,
                                                    clBlack, clBlack, clBlack, kYellow}));
    }
    TZdDIB four;
    MakeIndexed(four, 4, table, {{3, 2, 1}});
    // Going from 4 to 8 bits keeps every index as it was.
    four.SetPixelFormat(zdPf8Bit);
    EXPECT_EQ(Indices(four), (std::vector<int>{3, 2, 1}));

    // 8 bits up to 24 keep the whole table, and saving writes it.
    TZdDIB eight;
    MakeIndexed(eight, 8, std::vector<TColor>(256, kGray), {{5}});
    eight.SetPixelFormat(zdPf24Bit);
    EXPECT_EQ(eight.InternalDIB().DIBInfos.Header.biClrUsed, 256u);
    EXPECT_EQ(Colors(eight), (std::vector<TColor>{kGray}));
    // The expected size is a 14-byte file header, a 40-byte info header, 256 four-byte table
    // entries, and one 3-byte pixel padded to a 4-byte row.
    EXPECT_EQ(Saved(eight).size(), 14 + 40 + 1024 + 4u);
}

TEST(ZdDIBConvert, OneBitKeepsExactlyTheMonochromeColour) {
    TZdDIB dib;
    // Only pixels exactly equal to MonochromeColor become index 1 (white). RGB(254, 0, 0) is one
    // step from red but still gives 0, as does white itself.
    Make24(dib, {{clRed, RGB(254, 0, 0), clWhite, clRed, clBlack}});
    dib.MonochromeColor = clRed;
    dib.SetPixelFormat(zdPf1Bit);
    EXPECT_EQ(Table(dib), (std::vector<TColor>{clBlack, clWhite}));
    EXPECT_EQ(Indices(dib), (std::vector<int>{1, 0, 0, 1, 0}));

    // From a palette format through the colour table; RLE4 is expanded first.
    TZdDIB rle;
    // Loading the saved RLE4 file makes the source compressed on entry. The eleven pixels of table
    // entry 1 then give 1 and the one pixel of entry 2 gives 0.
    LoadBytes(rle, [] {
        TZdDIB four;
        MakeIndexed(four, 4, {clBlack, clWhite, clRed}, {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}});
        four.SetPixelFormat(zdPf4BitRLE);
        return Saved(four);
    }());
    ASSERT_EQ(rle.PixelFormat(), zdPf4BitRLE);
    rle.SetPixelFormat(zdPf1Bit);
    EXPECT_EQ(Indices(rle), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
    TZdDIB eight;
    MakeIndexed(eight, 8, {clWhite, clBlue}, {{1, 0}});
    // From 8 bits the choice goes through the colour table: the pixel of entry 1, equal to
    // MonochromeColor blue, gives 1.
    eight.MonochromeColor = clBlue;
    eight.SetPixelFormat(zdPf1Bit);
    EXPECT_EQ(Indices(eight), (std::vector<int>{1, 0}));
}

TEST(ZdDIBConvert, HalftonesOfGreyAreCheckerboards) {
    const std::vector<std::vector<TColor>> grey(3, std::vector<TColor>(4, RGB(128, 128, 128)));
    TZdDIB colour;
    Make24(colour, grey);
    colour.SetPixelFormat(zdPfHalftone);
    // zdPfHalftone is asked for but not kept as a format: the DIB then reports zdPf8Bit with a
    // 215-entry table, and zdPfHalftoneBW leaves zdPf1Bit.
    EXPECT_EQ(colour.PixelFormat(), zdPf8Bit);
    EXPECT_EQ(colour.InternalDIB().DIBInfos.Header.biClrUsed, 215u);
    // Index 122 is red level 3, 87 red level 2; green level 3 and blue level 2 everywhere. The
    // first stored row is the bottom one.
    EXPECT_EQ(PixelBytes(colour)[0], 122);
    // Each row alternates the two indices, and each row starts on the opposite one from the row
    // above, giving a checkerboard.
    EXPECT_EQ(Indices(colour),
              (std::vector<int>{122, 87, 122, 87, 87, 122, 87, 122, 122, 87, 122, 87}));
    EXPECT_EQ(Table(colour)[122], RGB(153, 128, 128));
    EXPECT_EQ(Table(colour)[214], RGB(128, 128, 128));

    TZdDIB bw;
    Make24(bw, grey);
    bw.SetPixelFormat(zdPfHalftoneBW);
    EXPECT_EQ(bw.PixelFormat(), zdPf1Bit);
    EXPECT_EQ(Table(bw), (std::vector<TColor>{clBlack, clWhite}));
    EXPECT_EQ(PixelBytes(bw)[0] >> 4, 0b1010);  // white first: the sum 384 is not below it
    EXPECT_EQ(Indices(bw), (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0}));
}

TEST(ZdDIBConvert, AFailedConversionLeavesTheDIBAsItWas) {
    TZdDIB eight;
    MakeIndexed(eight, 8, std::vector<TColor>(16, clRed),
                {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}});
    const Bytes before = PixelBytes(eight);
    TZdDIB sharer;
    sharer.Assign(&eight);
    // The sharer holds a second reference while the compression fails; the exception leaves the
    // format and the pixel bytes as they were.
    ExpectError<EZdDIBCompressionFailed>([&] { eight.SetPixelFormat(zdPf8BitRLE); },
                                         "Convert8BitRGBTo8BitRLE: Compression Failed");
    EXPECT_EQ(eight.PixelFormat(), zdPf8Bit);
    EXPECT_EQ(PixelBytes(eight), before);

    // The second step fails: the picture stays 24-bit, and the report still ends.
    TZdDIB colours;
    std::vector<TColor> row;
    for (int i = 0; i < 16; ++i)
        row.push_back(RGB(16 * i, 0, 255 - 16 * i));
    Make24(colours, {row});
    const Bytes pixels = PixelBytes(colours);
    TWatch watch(colours);
    // From 24 bits the conversion goes to 8 bits and then compresses. When the second step fails,
    // the picture stays 24-bit, the progress still reaches psEnding, and no OnChange is sent.
    ExpectError<EZdDIBCompressionFailed>([&] { colours.SetPixelFormat(zdPf8BitRLE); },
                                         "Convert8BitRGBTo8BitRLE: Compression Failed");
    EXPECT_EQ(colours.PixelFormat(), zdPf24Bit);
    EXPECT_EQ(PixelBytes(colours), pixels);
    EXPECT_EQ(watch.Reports.back().Stage, psEnding);
    EXPECT_EQ(watch.Changes, 0);
}

TEST(ZdDIBConvert, SourcesThatAConversionDoesNotTake) {
    using Convert = std::function<TZdDIBInfos(const TZdDIBInfos&)>;
    // A progress callback that does nothing, for the functions that require one.
    const ZdDIB::TProgressCallback none = [] {};
    const std::vector<std::tuple<Convert, int, uint32_t, const char*>> cases = {
        {[](const TZdDIBInfos& s) { return ZdDIB::Convert1BitRGBTo4BitRGB(s, false); }, 4, BI_RGB,
         "Convert1BitRGBTo4BitRGB: Invalid Bitcount & Compression Combination"},
        {[](const TZdDIBInfos& s) { return ZdDIB::Convert1BitRGBTo8BitRGB(s, false); }, 8, BI_RGB,
         "Convert1BitRGBTo8BitRGB: Invalid Bitcount & Compression Combination"},
        {[](const TZdDIBInfos& s) { return ZdDIB::Convert4BitRGBTo8BitRGB(s, false); }, 4, BI_RLE4,
         "Convert4BitRGBTo8BitRGB: Invalid Bitcount & Compression Combination"},
        {[](const TZdDIBInfos& s) { return ZdDIB::Convert1BitRGBToTrueColor(s, false); }, 24,
         BI_RGB, "Convert1BitRGBToTrueColor: Invalid Bitcount & Compression Combination"},
        {[](const TZdDIBInfos& s) { return ZdDIB::Convert4BitRGBToTrueColor(s, false); }, 8, BI_RGB,
         "Convert4BitRGBToTrueColor: Invalid Bitcount & Compression Combination"},
        {[](const TZdDIBInfos& s) { return ZdDIB::Convert8BitRGBToTrueColor(s, false); }, 8,
         BI_RLE8, "Convert8BitRGBToTrueColor: Invalid Bitcount & Compression Combination"},
        {[](const TZdDIBInfos& s) { return ZdDIB::ConvertTrueColorTo1BitRGB(s, false, 0); }, 8,
         BI_RGB, "ConvertTrueColorTo1BitRGB: Invalid Bitcount"},
        {[](const TZdDIBInfos& s) { return ZdDIB::Convert8BitTo1BitRGB(s, false, 0); }, 8, BI_RLE8,
         "Convert8BitTo1BitRGB: Invalid Bitcount or Compression"},
        {[](const TZdDIBInfos& s) { return ZdDIB::Convert4BitRGBTo1BitRGB(s, false, 0); }, 8,
         BI_RGB, "Convert4BitRGBTo1BitRGB: Invalid Bitcount"},
        {[&none](const TZdDIBInfos& s) { return ZdDIB::Convert8BitRGBTo4BitRGB(s, false, none); },
         4, BI_RGB, "Convert8BitRGBTo4BitRGB: Invalid Bitcount or Compression"},
        {[&none](const TZdDIBInfos& s) {
             return ZdDIB::ConvertTrueColorTo8BitRGBLow(s, false, none);
         },
         8, BI_RGB, "ConvertTrueColorTo8BitRGBLow: Invalid Bitcount"},
        {[&none](const TZdDIBInfos& s) {
             return ZdDIB::ConvertTrueColorTo4BitRGBLow(s, false, none);
         },
         8, BI_RGB, "ConvertTrueColorTo4BitRGBLow: Invalid Bitcount"},
        {[&none](const TZdDIBInfos& s) {
             return ZdDIB::ConvertTrueColorTo8BitRGBHigh(s, false, none);
         },
         8, BI_RGB, "ConvertTrueColorTo8BitRGBHigh: Invalid Bitcount"},
        {[&none](const TZdDIBInfos& s) {
             return ZdDIB::ConvertTrueColorTo4BitRGBHigh(s, false, none);
         },
         4, BI_RGB, "ConvertTrueColorTo4BitRGBHigh: Invalid Bitcount"},
    };
    for (const auto& c : cases) {
        const char* message = std::get<3>(c);
        SCOPED_TRACE(message);
        // Twelve bytes hold four pixels at 24 bits, the widest bit count in this list. Each call
        // must throw EZdDIBBadDIBType with the exact message.
        const TZdDIBInfos source = Record(4, 1, std::get<1>(c), std::get<2>(c), Bytes(12));
        ExpectError<EZdDIBBadDIBType>([&] { std::get<0>(c)(source); }, message);
    }
    const std::vector<std::tuple<Convert, int, uint32_t, std::string>> asserted = {
        {[](const TZdDIBInfos& s) { return ZdDIB::ConvertToHalfTone(s, false); }, 8, BI_RLE8,
         "ConvertToHalfTone: Invalid DIB Format"},
        {[](const TZdDIBInfos& s) { return ZdDIB::ConvertToHalfTone(s, false); }, 16, BI_RGB,
         "ConvertToHalfTone: Invalid Bit Count"},
        {[](const TZdDIBInfos& s) { return ZdDIB::ConvertToHalfToneBW(s, false); }, 4, BI_RLE4,
         "ConvertToHalfToneBW: Invalid DIB Format"},
        {[](const TZdDIBInfos& s) { return ZdDIB::ConvertToHalfToneBW(s, false); }, 32, BI_RGB,
         "ConvertToHalfToneBW: Invalid Bit Count"},
    };
    // The halftone functions assert rather than throw a DIB error, and the assertion text begins
    // with the expected message followed by " (ZdDIB, ".
    for (const auto& [convert, bits, compression, message] : asserted) {
        SCOPED_TRACE(message);
        const TZdDIBInfos source = Record(1, 1, bits, compression, Bytes(4));
        try {
            convert(source);
            ADD_FAILURE() << "no assertion";
        } catch (const EAssertionFailed& e) {
            EXPECT_TRUE(e.Message().starts_with(message + " (ZdDIB, ")) << e.Message();
        }
    }
    TZdDIB dib;
    // Values cast into the format and quality enums are checked too: both calls must raise
    // EAssertionFailed from SetPixelFormat.
    EXPECT_THROW(dib.SetPixelFormat(static_cast<TZdPixelFormat>(9)), EAssertionFailed);
    dib.ConvertQuality = static_cast<TZdConvertQuality>(2);
    EXPECT_THROW(dib.SetPixelFormat(zdPf24Bit), EAssertionFailed);
}

TEST(ZdDIBConvert, HalftoneDisplayModesDrawHalftonesOfTheDrawnSize) {
    TZdDIB dib;
    Make24(dib,
           {{RGB(128, 128, 128), RGB(128, 128, 128)}, {RGB(128, 128, 128), RGB(128, 128, 128)}});
    const Bytes pixels = PixelBytes(dib);
    // The halftone mode affects drawing only. The 2 × 2 grey drawn at 4 × 4 is diffused at the
    // drawn size, while the DIB's bytes and format stay unchanged afterwards.
    for (const auto& [mode, first, second] :
         {std::tuple{zdhmColor, RGB(153, 128, 128), RGB(102, 128, 128)},
          std::tuple{zdhmBW, clWhite, clBlack}}) {
        dib.HalftoneMode = mode;
        TBitmap target;
        target.SetPixelFormat(pf24bit);
        target.SetSize(4, 4);
        dib.Draw(target.Canvas(), Rect(0, 0, 4, 4));
        // The bottom row of the drawn size is the first one diffused.
        EXPECT_EQ(target.Canvas().Pixel(0, 3), first) << mode;
        EXPECT_EQ(target.Canvas().Pixel(1, 3), second) << mode;
        // The row above starts with the other colour, as in the stored checkerboard.
        EXPECT_EQ(target.Canvas().Pixel(0, 2), second) << mode;
    }
    EXPECT_EQ(PixelBytes(dib), pixels);
    EXPECT_EQ(dib.PixelFormat(), zdPf24Bit);
}

// Every pixel format written and read back by Qt's BMP reader shows the colours the DIB shows.
TEST(ZdDIBConvert, EveryFormatReadsBackWithQt) {
    std::vector<std::vector<TColor>> rows;
    // The first six columns vary with x and y. The other 34 pixels of each row are pure blue, the
    // same as MonochromeColor, so the 1-bit form uses both entries.
    for (int y = 0; y < 9; ++y) {
        std::vector<TColor> row;
        for (int x = 0; x < 40; ++x)
            row.push_back(x < 6 ? RGB(20 * y, 40 * x, 255 - 20 * y) : RGB(0, 0, 255));
        rows.push_back(row);
    }
    for (const TZdPixelFormat format : {zdPf1Bit, zdPf4Bit, zdPf4BitRLE, zdPf8Bit, zdPf8BitRLE,
                                        zdPf24Bit, zdPfHalftone, zdPfHalftoneBW}) {
        for (const TZdConvertQuality quality : {zdcqLow, zdcqHigh}) {
            SCOPED_TRACE(std::to_string(format) + (quality == zdcqLow ? " low" : " high"));
            TZdDIB dib;
            Make24(dib, rows);
            dib.MonochromeColor = RGB(0, 0, 255);
            dib.ConvertQuality = quality;
            dib.SetPixelFormat(format);
            const Bytes file = Saved(dib);
            QByteArray bytes(reinterpret_cast<const char*>(file.data()),
                             static_cast<qsizetype>(file.size()));
            QBuffer buffer(&bytes);
            // Qt reads the saved bytes as BMP. Converting to RGB32 lets pixel() be compared
            // channel by channel, and a null image means Qt refused the file.
            const QImage qt =
                QImageReader(&buffer, "bmp").read().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(qt.isNull());
            const std::vector<TColor> ours = Colors(dib);
            int differences = 0;
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 40; ++x) {
                    const QRgb q = qt.pixel(x, y);
                    // Mismatches are counted rather than asserted one by one, so each format and
                    // quality reports once.
                    differences +=
                        ours[static_cast<size_t>(40 * y + x)] != RGB(qRed(q), qGreen(q), qBlue(q));
                }
            EXPECT_EQ(differences, 0);
        }
    }
}

}  // namespace
