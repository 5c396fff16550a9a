// PngSuite read by TZdPNG and compared with Qt's own PNG reader.
//
// Our bitmaps keep the high byte of 16-bit samples, so Qt's picture is taken at 16 bits per
// channel and its high bytes are compared. Alpha is not part of our pictures: it is in the
// mask (255 - alpha), or, for a single transparent colour, in TransparentColor.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PngCheck.h"
#include "PngTestSupport.h"
#include "ZdPNG.h"

namespace {

const std::string kSuite = ZD_TESTDATA "/pngsuite/";

struct TQtPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;  // 0xRRGGBB, high bytes
    TBytes Alpha;
};

const std::set<std::string> kQtTransparencyFaults = {"tbbn2c16.png", "tbgn2c16.png"};

// The file without its chunks of one type.
QByteArray WithoutChunk(const TBytes& file, const std::string& type) {
    QByteArray out(reinterpret_cast<const char*>(file.data()), 8);
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 |
                              size_t(file[at + 2]) << 8 | file[at + 3];
        const size_t end = std::min(file.size(), at + 12 + length);
        if (std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8) != type)
            out.append(reinterpret_cast<const char*>(file.data() + at), qsizetype(end - at));
        at = end;
    }
    return out;
}

std::optional<TQtPicture> ReadWithQt(const TBytes& file, bool withoutTransparency = false) {
    QByteArray bytes = WithoutChunk(file, withoutTransparency ? "tRNS" : "");
    QBuffer buffer(&bytes);
    QImage image = QImageReader(&buffer).read();
    if (image.isNull())
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_RGBA64);
    TQtPicture picture{image.width(), image.height(), {}, {}};
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgba64 p = line[x];
            picture.Pixels.push_back(uint32_t(p.red() >> 8) << 16 | uint32_t(p.green() >> 8) << 8 |
                                     uint32_t(p.blue() >> 8));
            picture.Alpha.push_back(static_cast<uint8_t>(p.alpha() >> 8));
        }
    }
    return picture;
}

// The colour a transparent bitmap leaves out, as 0xRRGGBB.
uint32_t KeyColour(const TBitmap& bitmap) {
    TColor color = bitmap.TransparentColor;
    if ((color & 0xFF000000) == kPaletteIndexColor) {
        const TPaletteEntry& e = bitmap.Palette()->palPalEntry.at(color & 0xFF);
        color = RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return uint32_t(GetRValue(color)) << 16 | uint32_t(GetGValue(color)) << 8 | GetBValue(color);
}

std::vector<std::string> SuiteFiles(bool corrupt) {
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(kSuite)).entryList({"*.png"}))
        if (name.startsWith('x') == corrupt && name != "PngSuite.png")
            names.push_back(name.toStdString());
    return names;
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
    return info.param.substr(0, info.param.size() - 4);
}

class PngSuiteValid : public testing::TestWithParam<std::string> {};

TEST_P(PngSuiteValid, DecodesToQtsPixels) {
    const std::string path = kSuite + GetParam();
    TZdPNG png;
    ASSERT_NO_THROW(png.LoadFromFile(path));
    const bool qtFault = kQtTransparencyFaults.count(GetParam()) != 0;
    const std::optional<TQtPicture> qt = ReadWithQt(ReadFileBytes(path), qtFault);
    ASSERT_TRUE(qt);
    ASSERT_EQ(png.Width(), qt->Width);
    ASSERT_EQ(png.Height(), qt->Height);
    const std::vector<uint32_t> ours = PixelsOf(png.Bitmap());
    const TBytes mask = png.HasAlpha ? MaskBytes(png.AlphaBitmap()) : TBytes();
    const TBitmap& bitmap = png.Bitmap();
    const uint32_t key = KeyColour(bitmap);
    int colourDifferences = 0;
    int alphaDifferences = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const uint8_t alpha = qt->Alpha[i];
        // Fully transparent pixels may carry any colour.
        if (alpha != 0 && ours[i] != qt->Pixels[i])
            ++colourDifferences;
        if (png.HasAlpha && mask[i] != 255 - alpha)
            ++alphaDifferences;
        if (!png.HasAlpha && !qtFault && alpha != 255 && (!bitmap.Transparent || ours[i] != key))
            ++alphaDifferences;
    }
    EXPECT_EQ(colourDifferences, 0);
    EXPECT_EQ(alphaDifferences, 0);
}

// Saved again with what was read (and once more adaptive, level 9, with the other interlace),
// every file passes pngcheck and reads back the same through our reader and through Qt's.
TEST_P(PngSuiteValid, SavesAndReadsBackTheSame) {
    TZdPNG png;
    png.LoadFromFile(kSuite + GetParam());
    const std::vector<uint32_t> pixels = PixelsOf(png.Bitmap());
    const TBytes mask = png.HasAlpha ? MaskBytes(png.AlphaBitmap()) : TBytes();
    for (const bool adaptive : {false, true}) {
        SCOPED_TRACE(adaptive ? "adaptive" : "as read");
        if (adaptive) {
            png.FilterType = 0;
            png.CompressionLevel = 9;
            png.Interlace = png.Interlace == 0 ? 1 : 0;
        }
        TMemoryStream stream;
        png.SaveToStream(stream);
        const TBytes file = BytesOf(stream);
        EXPECT_EQ(PngCheckComplaint(file), "");
        TZdPNG again;
        stream.SetPosition(0);
        again.LoadFromStream(stream);
        EXPECT_EQ(PixelsOf(again.Bitmap()), pixels);
        // Palette pictures carry alpha only as one transparent colour.
        const bool alphaKept = png.Bitmap().PixelFormat() == pf24bit ||
                               (png.Grayscale && png.Bitmap().PixelFormat() == pf8bit);
        EXPECT_EQ(again.HasAlpha, png.HasAlpha && alphaKept);
        if (again.HasAlpha) {
            EXPECT_EQ(MaskBytes(again.AlphaBitmap()), mask);
        }
        EXPECT_EQ(again.Interlace, png.Interlace);
        const std::optional<TQtPicture> qt = ReadWithQt(file);
        ASSERT_TRUE(qt);
        ASSERT_EQ(qt->Pixels.size(), pixels.size());
        int differences = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (qt->Alpha[i] != 0 && qt->Pixels[i] != pixels[i])
                ++differences;
        EXPECT_EQ(differences, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuiteValid, testing::ValuesIn(SuiteFiles(false)), TestName);

}  // namespace

namespace {

struct TCorruptCase {
    const char* File;
    const char* Message;  // null: the file loads, as its only fault is a CRC we do not check
};

const TCorruptCase kCorruptCases[] = {
    {"xc1n0g08.png", ZdPNGMessage::kColorType},
    {"xc9n2c08.png", ZdPNGMessage::kColorType},
    {"xcrn0g04.png", ZdPNGMessage::kNotPNG},
    {"xcsn0g01.png", nullptr},
    {"xd0n2c08.png", ZdPNGMessage::kColorDepth},
    {"xd3n2c08.png", ZdPNGMessage::kColorDepth},
    {"xd9n2c08.png", ZdPNGMessage::kColorDepth},
    {"xdtn0g01.png", ZdPNGMessage::kReadError},
    {"xhdn0g08.png", nullptr},
    {"xlfn0g04.png", ZdPNGMessage::kNotPNG},
    {"xs1n0g01.png", ZdPNGMessage::kNotPNG},
    {"xs2n0g01.png", ZdPNGMessage::kNotPNG},
    {"xs4n0g01.png", ZdPNGMessage::kNotPNG},
    {"xs7n0g01.png", ZdPNGMessage::kNotPNG},
};

TEST(PngSuiteCorrupt, EveryFileIsRefusedWithItsMessageOrLoads) {
    EXPECT_EQ(std::size(kCorruptCases), SuiteFiles(true).size());
    for (const TCorruptCase& c : kCorruptCases) {
        SCOPED_TRACE(c.File);
        TZdPNG png;
        if (c.Message == nullptr) {
            EXPECT_NO_THROW(png.LoadFromFile(kSuite + c.File));
            EXPECT_FALSE(png.Empty());
            continue;
        }
        try {
            png.LoadFromFile(kSuite + c.File);
            ADD_FAILURE() << "loaded";
        } catch (const EZdPNG& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

const std::set<std::string> kReaderMessages = {
    ZdPNGMessage::kNotPNG,      ZdPNGMessage::kTwoIHDR,    ZdPNGMessage::kColorType,
    ZdPNGMessage::kCompression, ZdPNGMessage::kFilter,     ZdPNGMessage::kInterlace,
    ZdPNGMessage::kGrayDepth,   ZdPNGMessage::kAlphaDepth, ZdPNGMessage::kColorDepth,
    ZdPNGMessage::kZlib,        ZdPNGMessage::kReadError,  ZdPNGMessage::kSize};

// Every cut of a file either loads the whole picture (the cut lies behind the image data) or is
// refused with a reader message; a refused load leaves the previous picture as it was.
TEST(PngSuiteCorrupt, EveryTruncationLoadsOrIsRefusedKeepingThePicture) {
    for (const char* name :
         {"basn2c08.png", "basi3p02.png", "basn6a16.png", "tbbn3p08.png", "basi0g04.png"}) {
        SCOPED_TRACE(name);
        const TBytes file = ReadFileBytes(kSuite + name);
        TZdPNG whole;
        TMemoryStream stream;
        LoadBytes(stream, file);
        whole.LoadFromStream(stream);
        const std::vector<uint32_t> wholePixels = PixelsOf(whole.Bitmap());
        for (size_t size = 0; size < file.size(); ++size) {
            TZdPNG png;
            png.Bitmap().Allocate(3, 2, pf24bit);
            LoadBytes(stream, TBytes(file.begin(), file.begin() + long(size)));
            try {
                png.LoadFromStream(stream);
                ASSERT_EQ(PixelsOf(png.Bitmap()), wholePixels) << size;
            } catch (const EZdPNG& e) {
                ASSERT_EQ(kReaderMessages.count(e.Message()), 1u) << size << ": " << e.Message();
                ASSERT_EQ(png.Width(), 3) << size;
                ASSERT_EQ(png.Height(), 2) << size;
            }
        }
    }
}

}  // namespace

namespace {

// Every byte after the picture's size changed in turn: the file loads or is refused with a
// reader message, and nothing reads outside its memory (the sanitizer build runs this too).
TEST(PngSuiteCorrupt, EveryChangedByteLoadsOrIsRefused) {
    for (const char* name : {"basi0g04.png", "basn3p02.png", "tbbn3p08.png", "basn4a16.png"}) {
        SCOPED_TRACE(name);
        const TBytes file = ReadFileBytes(kSuite + name);
        TMemoryStream stream;
        for (size_t at = 24; at < file.size(); ++at) {
            if (at >= 29 && at < 33)  // the header's CRC, which is not read
                continue;
            TBytes changed = file;
            changed[at] = static_cast<uint8_t>(changed[at] ^ (0x5A + at));
            LoadBytes(stream, changed);
            TZdPNG png;
            try {
                png.LoadFromStream(stream);
            } catch (const EZdPNG& e) {
                ASSERT_EQ(kReaderMessages.count(e.Message()), 1u) << at << ": " << e.Message();
            }
        }
    }
}

}  // namespace
