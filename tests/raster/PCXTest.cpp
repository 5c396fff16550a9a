// The PCX reader: header checks, palettes, run decoding and plane layouts on small files built
// here, the shared PCX samples against reference pixels, and cut files.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "PCX.h"
#include "Palette.h"

namespace {

const std::string kNotPCXFile = "Not a PCX file, or header read error.";
const std::string kNotValidPCXFile = "Not a valid PCX file!";
const std::string kTooLarge = "The PCX picture is too large to open (more than 1 GiB of pixels).";
const std::string kBeyondFile = "The PCX file is too short for the picture size in its header.";
const std::string kSamples = ZD_TESTDATA "/pcx/";

struct TRGB {
    int R = 0;
    int G = 0;
    int B = 0;
    friend bool operator==(const TRGB&, const TRGB&) = default;
};

void PrintTo(const TRGB& c, std::ostream* os) {
    *os << "(" << c.R << ", " << c.G << ", " << c.B << ")";
}

// A PCX file built field by field, so that a test can set any header value.
struct TPCXBuilder {
    uint8_t Manufacturer = 10;
    uint8_t Version = 5;
    uint8_t BitsPerPixel = 8;
    uint16_t XMin = 0;
    uint16_t YMin = 0;
    uint16_t XMax = 0;
    uint16_t YMax = 0;
    std::array<uint8_t, 48> HeaderPalette{};
    uint8_t Planes = 1;
    uint16_t BytesPerLine = 1;
    std::vector<uint8_t> Data;
    // Written after the data as a marker byte and 768 palette bytes when not empty.
    std::vector<uint8_t> TrailingPalette;
    uint8_t Marker = 12;
    size_t CutTo = SIZE_MAX;  // the file's length when shorter than the bytes above

    TPCXBuilder& Size(int width, int height) {
        XMax = static_cast<uint16_t>(XMin + width - 1);
        YMax = static_cast<uint16_t>(YMin + height - 1);
        return *this;
    }
    // Colour i of the 256-colour palette; the rest stays black.
    TPCXBuilder& Trailing(int index, TRGB c) {
        TrailingPalette.resize(768);
        TrailingPalette[3 * index] = static_cast<uint8_t>(c.R);
        TrailingPalette[3 * index + 1] = static_cast<uint8_t>(c.G);
        TrailingPalette[3 * index + 2] = static_cast<uint8_t>(c.B);
        return *this;
    }
    TPCXBuilder& HeaderColour(int index, TRGB c) {
        HeaderPalette[3 * index] = static_cast<uint8_t>(c.R);
        HeaderPalette[3 * index + 1] = static_cast<uint8_t>(c.G);
        HeaderPalette[3 * index + 2] = static_cast<uint8_t>(c.B);
        return *this;
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out(128, 0);
        out[0] = Manufacturer;
        out[1] = Version;
        out[2] = 1;
        out[3] = BitsPerPixel;
        PutWord(out, 4, XMin);
        PutWord(out, 6, YMin);
        PutWord(out, 8, XMax);
        PutWord(out, 10, YMax);
        std::copy(HeaderPalette.begin(), HeaderPalette.end(), out.begin() + 16);
        out[65] = Planes;
        PutWord(out, 66, BytesPerLine);
        out.insert(out.end(), Data.begin(), Data.end());
        if (!TrailingPalette.empty()) {
            out.push_back(Marker);
            out.insert(out.end(), TrailingPalette.begin(), TrailingPalette.end());
        }
        out.resize(std::min(out.size(), CutTo));
        return out;
    }

  private:
    static void PutWord(std::vector<uint8_t>& out, size_t at, uint16_t value) {
        out[at] = static_cast<uint8_t>(value);
        out[at + 1] = static_cast<uint8_t>(value >> 8);
    }
};

// The colour a bitmap shows at (x, y), through its palette where it has one.
TRGB ColourAt(const TBitmap& bitmap, int x, int y) {
    const uint8_t* row = bitmap.ScanLine(y);
    if (bitmap.PixelFormat() == pf24bit)
        return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    const int index = bitmap.PixelFormat() == pf1bit ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
    TPaletteEntry entry;
    if (GetPaletteEntries(bitmap.Palette(), index, 1, &entry) != 1)
        return {-1, -1, -1};
    return {entry.peRed, entry.peGreen, entry.peBlue};
}

std::vector<uint8_t> RowBytes(const TBitmap& bitmap, int y, size_t count) {
    const uint8_t* row = bitmap.ScanLine(y);
    return {row, row + count};
}

class PCXReader : public testing::Test {
  protected:
    // Writes the bytes to a file and reads it into the bitmap.
    void Read(const std::vector<uint8_t>& bytes, TBitmap& bitmap) {
        ReadPCXFile(Write(bytes), bitmap);
    }
    // A new file each time: rewriting one in place makes the file system flush it first.
    std::string Write(const std::vector<uint8_t>& bytes) {
        const QString path = dir_.filePath(QString("picture%1.pcx").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path.toStdString();
    }

  private:
    QTemporaryDir dir_;
    int files_ = 0;
};

// A bitmap whose content a refused read must leave as it is.
void MakeWitness(TBitmap& bitmap) {
    bitmap.Allocate(2, 3, pf24bit);
    bitmap.ScanLine(1)[0] = 77;
}

void ExpectWitness(const TBitmap& bitmap) {
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap.ScanLine(1)[0], 77);
}

struct TRefusal {
    const char* Name;
    std::function<void(TPCXBuilder&)> Change;
    std::string Message;
};

void PrintTo(const TRefusal& c, std::ostream* os) {
    *os << c.Name;
}

class PCXRefusal : public PCXReader, public testing::WithParamInterface<TRefusal> {};

// A valid 8-bit picture of 4 × 2 to start from, with enough data for the size checks.
TPCXBuilder ValidPicture() {
    TPCXBuilder b;
    b.Size(4, 2);
    b.BytesPerLine = 4;
    b.Data.assign(8, 1);
    b.Trailing(1, {255, 0, 0});
    return b;
}

TEST_P(PCXRefusal, LeavesTheBitmapAndSaysWhy) {
    TPCXBuilder file = ValidPicture();
    GetParam().Change(file);
    TBitmap bitmap;
    MakeWitness(bitmap);
    Read(file.Bytes(), bitmap);
    EXPECT_EQ(PCXErrorText(), GetParam().Message);
    ExpectWitness(bitmap);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, PCXRefusal,
    testing::Values(
        TRefusal{"WrongManufacturer", [](TPCXBuilder& b) { b.Manufacturer = 11; }, kNotPCXFile},
        TRefusal{"EmptyFile", [](TPCXBuilder& b) { b.CutTo = 0; }, kNotPCXFile},
        TRefusal{"HeaderCutAfterDepth", [](TPCXBuilder& b) { b.CutTo = 4; }, kNotValidPCXFile},
        TRefusal{"TwoBitsPerPixel", [](TPCXBuilder& b) { b.BitsPerPixel = 2; }, kNotValidPCXFile},
        TRefusal{"FourBitsPerPixel", [](TPCXBuilder& b) { b.BitsPerPixel = 4; }, kNotValidPCXFile},
        TRefusal{"SixteenBitsPerPixel", [](TPCXBuilder& b) { b.BitsPerPixel = 16; },
                 kNotValidPCXFile},
        TRefusal{"TwentyFourBitsPerPixel", [](TPCXBuilder& b) { b.BitsPerPixel = 24; },
                 kNotValidPCXFile},
        TRefusal{"ThirtyTwoBitsPerPixel", [](TPCXBuilder& b) { b.BitsPerPixel = 32; },
                 kNotValidPCXFile},
        TRefusal{"ZeroWidth",
                 [](TPCXBuilder& b) {
                     b.XMin = 5;
                     b.XMax = 4;
                 },
                 kNotValidPCXFile},
        TRefusal{"ZeroHeight",
                 [](TPCXBuilder& b) {
                     b.YMin = 9;
                     b.YMax = 8;
                 },
                 kNotValidPCXFile},
        TRefusal{"ZeroBytesPerLine", [](TPCXBuilder& b) { b.BytesPerLine = 0; }, kNotValidPCXFile},
        TRefusal{"ZeroPlanes", [](TPCXBuilder& b) { b.Planes = 0; }, kNotValidPCXFile},
        TRefusal{"OneBitZeroPlanes",
                 [](TPCXBuilder& b) {
                     b.BitsPerPixel = 1;
                     b.Planes = 0;
                 },
                 kNotValidPCXFile},
        TRefusal{"EightBitsTwoPlanes", [](TPCXBuilder& b) { b.Planes = 2; }, kNotValidPCXFile},
        TRefusal{"EightBitsFivePlanes", [](TPCXBuilder& b) { b.Planes = 5; }, kNotValidPCXFile},
        // 128 header bytes and 768 palette bytes, one short of the marker.
        TRefusal{"PaletteFileTooShort",
                 [](TPCXBuilder& b) {
                     b.Data.clear();
                     b.TrailingPalette.resize(767);
                 },
                 kNotValidPCXFile},
        TRefusal{"OverOneGiB",
                 [](TPCXBuilder& b) {
                     b.Size(65535, 65535);
                     b.Planes = 3;
                 },
                 kTooLarge},
        // 400 × 400 bytes cannot come out of 128 + 8 + 769 bytes of run coding.
        TRefusal{"MoreThanTheFileHolds", [](TPCXBuilder& b) { b.Size(400, 400); }, kBeyondFile}),
    [](const testing::TestParamInfo<TRefusal>& info) { return std::string(info.param.Name); });

TEST_F(PCXReader, MissingFileRaisesInOutError) {
    TBitmap bitmap;
    EXPECT_THROW(ReadPCXFile("/nonexistent/picture.pcx", bitmap), EInOutError);
}

TEST_F(PCXReader, SuccessClearsTheErrorText) {
    TBitmap bitmap;
    TPCXBuilder bad = ValidPicture();
    bad.BitsPerPixel = 2;
    Read(bad.Bytes(), bitmap);
    ASSERT_EQ(PCXErrorText(), kNotValidPCXFile);
    Read(ValidPicture().Bytes(), bitmap);
    EXPECT_EQ(PCXErrorText(), "");
    EXPECT_EQ(bitmap.Width(), 4);
}

// 0xC3 0x07 is three sevens; 0xC0 with any value makes nothing.
TEST_F(PCXReader, RunCoding) {
    TPCXBuilder b = ValidPicture();
    b.Size(4, 1);
    b.Data = {0xC3, 0x07, 0xC0, 0x55, 0x09};
    TBitmap bitmap;
    Read(b.Bytes(), bitmap);
    ASSERT_EQ(PCXErrorText(), "");
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    EXPECT_EQ(RowBytes(bitmap, 0, 4), (std::vector<uint8_t>{7, 7, 7, 9}));
}

// The line ends only between runs: the run that passes it is completed and its surplus dropped.
TEST_F(PCXReader, RunPassingTheLineEndIsCompleted) {
    TPCXBuilder b = ValidPicture();
    b.Size(2, 2);
    b.BytesPerLine = 2;
    b.Data = {0xC3, 0x05, 0x06, 0x07};
    TBitmap bitmap;
    Read(b.Bytes(), bitmap);
    EXPECT_EQ(RowBytes(bitmap, 0, 2), (std::vector<uint8_t>{5, 5}));
    EXPECT_EQ(RowBytes(bitmap, 1, 2), (std::vector<uint8_t>{6, 7}));
}

// Red, green and blue planes of bytes-per-line bytes each become blue-green-red triples; a
// fourth plane is read past and ignored.
TEST_F(PCXReader, PlanesInterleaveAsBlueGreenRed) {
    for (uint8_t planes : {3, 4}) {
        SCOPED_TRACE(planes);
        TPCXBuilder b;
        b.Size(3, 2);
        b.Planes = planes;
        b.BytesPerLine = 4;
        const std::vector<uint8_t> line = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 50, 51, 52, 0};
        for (int row = 0; row < 2; ++row)
            b.Data.insert(b.Data.end(), line.begin(), line.begin() + 4 * planes);
        TBitmap bitmap;
        Read(b.Bytes(), bitmap);
        ASSERT_EQ(PCXErrorText(), "");
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(RowBytes(bitmap, y, 9), (std::vector<uint8_t>{7, 4, 1, 8, 5, 2, 9, 6, 3}));
    }
}

// Plane p gives bit p of the pixel's index: bits in planes 0 and 2 make index 5.
TEST_F(PCXReader, PlaneBitsMakeTheIndex) {
    TPCXBuilder b;
    b.BitsPerPixel = 1;
    b.Planes = 4;
    b.Size(9, 1);
    b.BytesPerLine = 2;
    b.Data = {0x80, 0x80, 0x00, 0x00, 0x80, 0x00, 0x00, 0x80};
    TBitmap bitmap;
    Read(b.Bytes(), bitmap);
    ASSERT_EQ(PCXErrorText(), "");
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    EXPECT_EQ(PaletteSize(bitmap.Palette()), 17);
    EXPECT_EQ(RowBytes(bitmap, 0, 9), (std::vector<uint8_t>{5, 0, 0, 0, 0, 0, 0, 0, 9}));
}

TEST_F(PCXReader, OneBitOnePlaneIsBlackAndWhite) {
    TPCXBuilder b;
    b.BitsPerPixel = 1;
    b.Size(10, 1);
    b.BytesPerLine = 2;
    b.HeaderColour(0, {10, 20, 30}).HeaderColour(1, {40, 50, 60});
    b.Data = {0xA5, 0x40};
    TBitmap bitmap;
    Read(b.Bytes(), bitmap);
    ASSERT_EQ(bitmap.PixelFormat(), pf1bit);
    EXPECT_EQ(RowBytes(bitmap, 0, 2), (std::vector<uint8_t>{0xA5, 0x40}));
    EXPECT_EQ(ColourAt(bitmap, 0, 0), (TRGB{255, 255, 255}));
    EXPECT_EQ(ColourAt(bitmap, 1, 0), (TRGB{0, 0, 0}));
}

struct TPaletteCase {
    const char* Name;
    uint8_t Version;
    uint8_t Planes;  // 1: 256 colours from the end of the file; 4: 16 colours from the header
    TRGB Stored;
    TRGB Shown;
};

void PrintTo(const TPaletteCase& c, std::ostream* os) {
    *os << c.Name;
}

class PCXPalette : public PCXReader, public testing::WithParamInterface<TPaletteCase> {};

// Components keep their top six bits (4 × v; 4 × v + 3 for 16 colours); version 2 scales the
// values 0 … 3 by 85 first.
TEST_P(PCXPalette, ShowsTheStoredColour) {
    const TPaletteCase& c = GetParam();
    TPCXBuilder b;
    b.Version = c.Version;
    b.Size(1, 1);
    if (c.Planes == 1) {
        b.Data = {0x01};
        b.Trailing(1, c.Stored);
    } else {
        b.BitsPerPixel = 1;
        b.Planes = c.Planes;
        b.Data = {0x80, 0x00, 0x00, 0x00};
        b.HeaderColour(1, c.Stored);
    }
    TBitmap bitmap;
    Read(b.Bytes(), bitmap);
    ASSERT_EQ(PCXErrorText(), "");
    EXPECT_EQ(ColourAt(bitmap, 0, 0), c.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, PCXPalette,
    testing::Values(TPaletteCase{"TrailingPalette", 5, 1, {255, 128, 0}, {252, 128, 0}},
                    TPaletteCase{"HeaderPalette", 5, 4, {255, 128, 0}, {255, 131, 3}},
                    TPaletteCase{"TrailingVersion2", 2, 1, {1, 2, 3}, {84, 168, 252}},
                    TPaletteCase{"HeaderVersion2", 2, 4, {3, 4, 0}, {255, 7, 3}},
                    // Version 3 replaces the header's 16 colours with the default ones.
                    TPaletteCase{"HeaderVersion3", 3, 4, {255, 255, 255}, {3, 3, 131}}),
    [](const testing::TestParamInfo<TPaletteCase>& info) { return std::string(info.param.Name); });

TEST_F(PCXReader, Version3ShowsTheDefaultGrey) {
    TPCXBuilder b;
    b.Version = 3;
    b.BitsPerPixel = 1;
    b.Planes = 4;
    b.Size(1, 1);
    b.HeaderColour(7, {1, 2, 3});
    b.Data = {0x80, 0x80, 0x80, 0x00};
    TBitmap bitmap;
    Read(b.Bytes(), bitmap);
    EXPECT_EQ(ColourAt(bitmap, 0, 0), (TRGB{171, 171, 171}));
}

// The palette's marker byte is not checked: the colours behind it are used.
TEST_F(PCXReader, TrailingPaletteReadWhateverItsMarker) {
    TPCXBuilder b = ValidPicture();
    b.Marker = 0;
    TBitmap bitmap;
    Read(b.Bytes(), bitmap);
    EXPECT_EQ(ColourAt(bitmap, 0, 0), (TRGB{252, 0, 0}));
}

TEST_F(PCXReader, ColourFilesCarryTheColourCube) {
    TPCXBuilder b;
    b.Size(1, 1);
    b.Planes = 3;
    b.Data = {1, 2, 3};
    TBitmap bitmap;
    Read(b.Bytes(), bitmap);
    std::vector<TPaletteEntry> cube(256);
    ASSERT_EQ(GetPaletteEntries(bitmap.Palette(), 0, 256, cube.data()), 256);
    EXPECT_EQ(cube[0], (TPaletteEntry{28, 28, 60, 0}));
    EXPECT_EQ(cube[32 * 7 + 4 * 2 + 3], (TPaletteEntry{252, 92, 252, 0}));
}

struct TGeometryCase {
    const char* Name;
    TPCXBuilder File;
    std::vector<uint8_t> Row0;  // the first bytes of row 0
};

void PrintTo(const TGeometryCase& c, std::ostream* os) {
    *os << c.Name;
}

class PCXGeometry : public PCXReader, public testing::WithParamInterface<TGeometryCase> {};

TPCXBuilder Geometry(uint8_t bits, uint8_t planes, int width, uint16_t bytesPerLine,
                     std::vector<uint8_t> data) {
    TPCXBuilder b;
    b.BitsPerPixel = bits;
    b.Planes = planes;
    b.Size(width, 2);
    b.BytesPerLine = bytesPerLine;
    b.Data = std::move(data);
    if (bits == 8 && planes == 1)
        b.Trailing(0, {});
    return b;
}

// Lines longer or shorter than the picture's rows, and runs far past their line: rows take only
// what belongs to them (the sanitizer build watches every write).
TEST_P(PCXGeometry, RowsTakeOnlyTheirPixels) {
    TBitmap bitmap;
    Read(GetParam().File.Bytes(), bitmap);
    ASSERT_EQ(PCXErrorText(), "");
    EXPECT_EQ(RowBytes(bitmap, 0, GetParam().Row0.size()), GetParam().Row0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PCXGeometry,
    testing::Values(
        // 200 bytes per line into a row of 4.
        TGeometryCase{"IndexedLongLine",
                      Geometry(8, 1, 2, 200, {3, 4, 0xFF, 9, 0xFF, 9, 0xFF, 9}),
                      {3, 4, 9, 9}},
        TGeometryCase{"MonoLongLine",
                      Geometry(1, 1, 3, 300, {0xC1, 0xE0, 0xFF, 0x0A, 0xFF, 0x0A}),
                      {0xE0, 0x0A, 0x0A, 0x0A}},
        // Fewer bytes per line than the width needs: the rest of the row stays colour 0.
        TGeometryCase{"IndexedShortLine", Geometry(8, 1, 6, 2, {5, 6, 7, 8}), {5, 6, 0, 0, 0, 0}},
        // Plane bytes beyond the width's pixels; the run completed past the line's two planes
        // goes on into planes 2 to 6, as a line's plane count only ends it between runs.
        TGeometryCase{"PlanarLongLine", Geometry(1, 2, 3, 10, {0xFF, 0xCA}), {127, 127, 0}},
        // Only eight planes fit an index byte.
        TGeometryCase{"PlanarManyPlanes", Geometry(1, 9, 1, 1, {0xC9, 0x80}), {255}},
        TGeometryCase{
            "RGBLongPlanes",
            Geometry(8, 3, 2, 100,
                     {1, 2, 0xFF, 0, 0xE3, 0, 3, 4, 0xFF, 0, 0xE3, 0, 5, 6, 0xFF, 0, 0xE3, 0}),
            {5, 3, 1, 6, 4, 2}},
        // Planes shorter than the width read on into the next plane's bytes.
        TGeometryCase{"RGBShortPlanes", Geometry(8, 3, 2, 1, {1, 2, 3}), {3, 2, 1, 0, 3, 2}}),
    [](const testing::TestParamInfo<TGeometryCase>& info) { return std::string(info.param.Name); });

// A file that ends early reads as zeros from there on: colour 0 to the bottom.
TEST_F(PCXReader, MissingDataIsColourZero) {
    TPCXBuilder b;
    b.Size(2, 3);
    b.Planes = 3;
    b.BytesPerLine = 2;
    b.Data = {0xC6, 9, 0xC3, 8};
    TBitmap bitmap;
    Read(b.Bytes(), bitmap);
    ASSERT_EQ(PCXErrorText(), "");
    EXPECT_EQ(RowBytes(bitmap, 0, 6), (std::vector<uint8_t>(6, 9)));
    EXPECT_EQ(RowBytes(bitmap, 1, 6), (std::vector<uint8_t>{0, 8, 8, 0, 0, 8}));
    EXPECT_EQ(RowBytes(bitmap, 2, 6), (std::vector<uint8_t>(6, 0)));
}

// More rows than a 16-bit signed counter holds.
TEST_F(PCXReader, TallPicture) {
    TPCXBuilder b;
    b.BitsPerPixel = 1;
    b.Size(8, 40000);
    b.Data.assign(40000, 0x00);
    b.Data.back() = 0x81;
    TBitmap bitmap;
    Read(b.Bytes(), bitmap);
    ASSERT_EQ(PCXErrorText(), "");
    ASSERT_EQ(bitmap.Height(), 40000);
    EXPECT_EQ(bitmap.ScanLine(39999)[0], 0x81);
    EXPECT_EQ(bitmap.ScanLine(39998)[0], 0x00);
}

// Reference colours as the reader shows them: palette components keep their top six bits.
using TShown = std::function<int(int)>;
const TShown kExact = [](int c) { return c; };
const TShown kSixBits = [](int c) { return c & ~3; };
const TShown kSixBitsPlus3 = [](int c) { return (c & ~3) + 3; };

struct TSample {
    const char* Name;
    const char* File;
    int Width;
    int Height;
    TPixelFormat Format;
    const char* Reference;  // under the shared test data; nullptr: none
    TShown Shown;
};

void PrintTo(const TSample& c, std::ostream* os) {
    *os << c.Name;
}

class PCXSample : public PCXReader, public testing::WithParamInterface<TSample> {};

int Mismatches(const TBitmap& bitmap, const QImage& reference, const TShown& shown) {
    int mismatches = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const QRgb want = reference.pixel(x, y);
            const TRGB expected{shown(qRed(want)), shown(qGreen(want)), shown(qBlue(want))};
            mismatches += ColourAt(bitmap, x, y) == expected ? 0 : 1;
        }
    }
    return mismatches;
}

TEST_P(PCXSample, MatchesItsReference) {
    const TSample& s = GetParam();
    TBitmap bitmap;
    ReadPCXFile(kSamples + s.File, bitmap);
    ASSERT_EQ(PCXErrorText(), "");
    ASSERT_EQ(bitmap.Width(), s.Width);
    ASSERT_EQ(bitmap.Height(), s.Height);
    EXPECT_EQ(bitmap.PixelFormat(), s.Format);
    if (s.Reference == nullptr)
        return;
    const QImage reference(QString::fromStdString(std::string(ZD_TESTDATA "/") + s.Reference));
    ASSERT_EQ(reference.size(), QSize(s.Width, s.Height));
    EXPECT_EQ(Mismatches(bitmap, reference, s.Shown), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, PCXSample,
    testing::Values(
        TSample{"Mono", "generated/bmps-pal1-1bit.pcx", 127, 64, pf1bit, "bmpsuite/g/pal1.bmp",
                kExact},
        TSample{"FourPlanes", "generated/bmps-pal4-4plane16.pcx", 127, 64, pf8bit,
                "bmpsuite/g/pal4.bmp", kSixBitsPlus3},
        TSample{"Indexed", "generated/bmps-pal8-8bit-vgapal.pcx", 127, 64, pf8bit,
                "bmpsuite/g/pal8.bmp", kSixBits},
        TSample{"ThreePlanes", "generated/bmps-rgb24-3plane.pcx", 127, 64, pf24bit,
                "bmpsuite/g/rgb24.bmp", kExact},
        TSample{"ThreePlanesOddStride", "24bit.pcx", 435, 353, pf24bit,
                "pcx/reference/24bit.pcx.png", kExact},
        TSample{"IndexedPaddedLine", "256-palette.pcx", 435, 353, pf8bit,
                "pcx/reference/256-palette.pcx.png", kSixBits},
        TSample{"IndexedOddStride", "odd_stride.pcx", 371, 150, pf8bit, nullptr, kExact},
        TSample{"MonoOffsetOrigin", "pil184.pcx", 447, 144, pf1bit, nullptr, kExact},
        TSample{"SmallMono", "test-bpp1.pcx", 27, 27, pf1bit, nullptr, kExact},
        TSample{"SmallIndexed", "test-bpp8.pcx", 27, 27, pf8bit, nullptr, kExact},
        TSample{"SmallThreePlanes", "test-bpp24.pcx", 27, 27, pf24bit, nullptr, kExact}),
    [](const testing::TestParamInfo<TSample>& info) { return std::string(info.param.Name); });

// One pixel with bits in planes 0 and 1: index 3, the header's red as 4 × v + 3.
TEST_F(PCXReader, SampleWithOnePixelOfFourPlanes) {
    TBitmap bitmap;
    ReadPCXFile(kSamples + "p_4_planes.pcx", bitmap);
    ASSERT_EQ(PCXErrorText(), "");
    EXPECT_EQ(bitmap.ScanLine(0)[0], 3);
    EXPECT_EQ(ColourAt(bitmap, 0, 0), (TRGB{255, 3, 3}));
}

TEST_F(PCXReader, RefusedSamples) {
    const struct {
        const char* File;
        const std::string& Message;
    } samples[] = {
        {"test-bpp4.pcx", kNotValidPCXFile},
        {"generated/bmps-pal4-packed4bpp.pcx", kNotValidPCXFile},
        // 1 bit in 2 planes with 0 bytes per line.
        {"ossfuzz-4836216264589312.pcx", kNotValidPCXFile},
        // 256 colours in 836 bytes: no room for the palette behind the header.
        {"01r_00.pcx", kNotValidPCXFile},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.File);
        TBitmap bitmap;
        MakeWitness(bitmap);
        ReadPCXFile(kSamples + sample.File, bitmap);
        EXPECT_EQ(PCXErrorText(), sample.Message);
        ExpectWitness(bitmap);
    }
}

// Every cut of a small 256-colour file: too short for header and palette it is refused, longer
// it opens at the header's size with the rest of the picture read as zeros.
TEST_F(PCXReader, EveryCutOfAFileIsRefusedOrOpens) {
    QFile sample(QString::fromStdString(kSamples + "test-bpp8.pcx"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray whole = sample.readAll();
    const std::vector<uint8_t> bytes(whole.begin(), whole.end());
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        TBitmap bitmap;
        Read({bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size)}, bitmap);
        if (size == 0) {
            EXPECT_EQ(PCXErrorText(), kNotPCXFile);
        } else if (size < 128 + 769) {
            EXPECT_EQ(PCXErrorText(), kNotValidPCXFile);
        } else {
            EXPECT_EQ(PCXErrorText(), "");
            EXPECT_EQ(bitmap.Width(), 27);
        }
    }
}

}  // namespace
