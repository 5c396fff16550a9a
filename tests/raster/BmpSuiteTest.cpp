// The BMP suite decoded by TBigBitmap and compared with Qt's own BMP reader.
//
// Two documented differences are allowed for, both in 16- and 32-bit bit-field files: we widen
// an n-bit channel to the full range (× 255 div d) where Qt shifts it left (31 of 5 bits is 255
// for us, 248 for Qt), and Qt reads channels wider than 8 bits wrongly. So bit-field pixels are
// compared channel by channel in the channel's own bits: ours and the file's raw value must
// agree, and Qt must agree with the raw value where the channel has 8 bits or fewer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BigBitmap.h"
#include "BigBitmapRGB.h"
#include "Streams.h"

namespace {

const QString kSuite = QStringLiteral(ZD_TESTDATA "/bmpsuite/");

struct TPicturePixels {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> RGB;  // top row first

    const uint8_t* At(int x, int y) const { return RGB.data() + 3 * (y * Width + x); }
};

// Ours: the file read straight into a big bitmap; nullopt with the message when refused.
std::optional<TPicturePixels> Ours(const QString& path, std::string& error) {
    try {
        TMemoryStream stream;
        stream.LoadFromFile(path.toStdString());
        TBigBitmap big;
        big.LoadFromStream(stream);
        TPicturePixels out{big.Width(), big.Height(), {}};
        for (int y = 0; y < big.Height(); ++y) {
            const std::vector<uint8_t> row = RGBRowOf(big, y);
            out.RGB.insert(out.RGB.end(), row.begin(), row.end());
        }
        return out;
    } catch (const Exception& e) {
        error = e.Message();
        return std::nullopt;
    }
}

// Qt's, colour channels only (alpha is not part of our pictures). Qt leaves pixels that an RLE
// stream does not set as it finds them, so the file is read a second time into a picture of
// Qt's size and format filled with index (or colour) 0, which is what we give such pixels.
std::optional<TPicturePixels> Qts(const QString& path) {
    const QImage first = QImageReader(path).read();
    if (first.isNull())
        return std::nullopt;
    QImage filled(first.size(), first.format());
    filled.fill(0);
    if (!QImageReader(path).read(&filled))
        return std::nullopt;
    const QImage image = filled.convertToFormat(QImage::Format_ARGB32);
    TPicturePixels out{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out.RGB.push_back(static_cast<uint8_t>(qRed(line[x])));
            out.RGB.push_back(static_cast<uint8_t>(qGreen(line[x])));
            out.RGB.push_back(static_cast<uint8_t>(qBlue(line[x])));
        }
    }
    return out;
}

// The raw channels of an uncompressed 16- or 32-bit file, read here from the file's bytes.
class TBitFieldFile {
  public:
    static std::optional<TBitFieldFile> Open(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        TBitFieldFile f;
        const QByteArray bytes = file.readAll();
        f.bytes_.assign(bytes.begin(), bytes.end());
        if (f.bytes_.size() < 54 || f.Get<uint32_t>(14) < 40)
            return std::nullopt;
        f.bits_ = f.Get<uint16_t>(28);
        const uint32_t compression = f.Get<uint32_t>(30);
        if ((f.bits_ != 16 && f.bits_ != 32) || compression > 3)
            return std::nullopt;
        // Masks follow a 40-byte header or fill bytes 40 to 51 of a longer one: file offset 54.
        if (compression == 3)
            f.masks_ = {f.Get<uint32_t>(54), f.Get<uint32_t>(58), f.Get<uint32_t>(62)};
        else if (f.bits_ == 16)
            f.masks_ = {0x7C00, 0x03E0, 0x001F};
        else
            f.masks_ = {0xFF0000, 0xFF00, 0xFF};
        f.offset_ = f.Get<uint32_t>(10);
        f.width_ = f.Get<int32_t>(18);
        f.height_ = f.Get<int32_t>(22);
        return f;
    }

    int Width() const { return width_; }
    int Height() const { return std::abs(height_); }
    uint32_t Mask(int channel) const { return masks_[static_cast<size_t>(channel)]; }

    uint32_t Pixel(int x, int y) const {
        const int64_t rowSize = BytesPerRow(width_, bits_);
        const int64_t row = height_ > 0 ? height_ - 1 - y : y;
        uint32_t pixel = 0;
        std::memcpy(&pixel, bytes_.data() + offset_ + row * rowSize + x * bits_ / 8,
                    static_cast<size_t>(bits_ / 8));
        return pixel;
    }

  private:
    template <typename T>
    T Get(size_t at) const {
        T value;
        std::memcpy(&value, bytes_.data() + at, sizeof value);
        return value;
    }

    std::vector<uint8_t> bytes_;
    int bits_ = 0;
    std::array<uint32_t, 3> masks_{};
    int64_t offset_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// The significant bits of an 8-bit component widened from a channel of `width` bits.
int Top(int component, int width) {
    return width >= 8 ? component : component >> (8 - width);
}

// Checks every pixel of a bit-field file in its channels' own bits; returns the mismatches.
int BitFieldMismatches(const TBitFieldFile& file, const TPicturePixels& ours,
                       const TPicturePixels& qt) {
    int mismatches = 0;
    for (int y = 0; y < file.Height(); ++y) {
        for (int x = 0; x < file.Width(); ++x) {
            const uint32_t pixel = file.Pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                const uint32_t mask = file.Mask(c);
                const int width = std::popcount(mask);
                const uint32_t raw = (pixel & mask) >> std::countr_zero(mask);
                const auto significant = static_cast<int>(width > 8 ? raw >> (width - 8) : raw);
                if (Top(ours.At(x, y)[c], width) != significant)
                    ++mismatches;
                if (width <= 8 && Top(qt.At(x, y)[c], width) != significant)
                    ++mismatches;
            }
        }
    }
    return mismatches;
}

void ExpectSamePicture(const QString& path, const TPicturePixels& ours,
                       const TPicturePixels& reference) {
    ASSERT_EQ(ours.Width, reference.Width);
    ASSERT_EQ(ours.Height, reference.Height);
    if (const auto bitFields = TBitFieldFile::Open(path)) {
        EXPECT_EQ(BitFieldMismatches(*bitFields, ours, reference), 0);
        return;
    }
    int mismatches = 0;
    for (size_t i = 0; i < ours.RGB.size(); ++i)
        mismatches += ours.RGB[i] != reference.RGB[i] ? 1 : 0;
    EXPECT_EQ(mismatches, 0);
}

QStringList FilesIn(const char* folder) {
    return QDir(kSuite + folder).entryList({"*.bmp"}, QDir::Files, QDir::Name);
}

}  // namespace

TEST(BmpSuite, GoodFilesMatchQt) {
    const QStringList files = FilesIn("g");
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = kSuite + "g/" + name;
        std::string error;
        const auto ours = Ours(path, error);
        ASSERT_TRUE(ours) << error;
        const auto qt = Qts(path);
        ASSERT_TRUE(qt);
        ExpectSamePicture(path, *ours, *qt);
    }
}

// Questionable files: each is decoded as Qt decodes it, or refused with our message. Where Qt
// refuses or misreads a file that we read, it is compared with the same picture stored plainly.
TEST(BmpSuite, QuestionableFilesMatchQtOrAreRefused) {
    const std::map<QString, const char*> refused = {
        // The file size in the file header ends before or inside the pixels.
        {"pal1huffmsb.bmp", "TBigBitmap.LoadFromStream: Pixel Data is Too Short"},
        {"pal8os2-hs.bmp", "TBigBitmap.LoadFromStream: Pixel Data is Too Short"},
        {"pal8os2-sz.bmp", "TBigBitmap.LoadFromStream: Pixel Data is Too Short"},
        {"pal8os2v2-40sz.bmp", "TBigBitmap.LoadFromStream: Pixel Data is Too Short"},
        {"pal8os2v2-sz.bmp", "TBigBitmap.LoadFromStream: Pixel Data is Too Short"},
        // Bit counts and header sizes outside the supported set.
        {"pal2.bmp", "LoadDIBFromStream: Invalid BitCout"},
        {"pal2color.bmp", "LoadDIBFromStream: Invalid BitCout"},
        {"rgb24jpeg.bmp", "LoadDIBFromStream: Invalid BitCout"},
        {"rgb24png.bmp", "LoadDIBFromStream: Invalid BitCout"},
        {"rgba64.bmp", "LoadDIBFromStream: Invalid BitCout"},
        {"pal8os2v2-16.bmp", "LoadDIBFromStream: Invalid Bitmap Header Size"},
        // Compressions we do not expand.
        {"rgb24rle24.bmp", "TBigBitmap.LoadFromStream: Unsupported Compression"},
        {"rgba32abf.bmp", "TBigBitmap.LoadFromStream: Unsupported Compression"},
    };
    const std::map<QString, QString> samePicture = {
        {"pal8oversizepal.bmp", "g/pal8.bmp"},  // Qt refuses the 300-entry palette
        {"pal8os2sp.bmp", "g/pal8os2.bmp"},     // Qt ignores the pixel offset here
        {"rgb32h52.bmp", "g/rgb32.bmp"},        // Qt refuses the 52-byte header
        {"rgba32h56.bmp", "q/rgba32-1.bmp"},    // Qt refuses the 56-byte header
    };
    const QStringList files = FilesIn("q");
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = kSuite + "q/" + name;
        std::string error;
        const auto ours = Ours(path, error);
        if (refused.count(name)) {
            EXPECT_FALSE(ours) << "decoded, expected a refusal";
            EXPECT_EQ(error, refused.at(name));
            continue;
        }
        ASSERT_TRUE(ours) << error;
        const QString reference = samePicture.count(name) ? kSuite + samePicture.at(name) : path;
        const auto qt = Qts(reference);
        ASSERT_TRUE(qt);
        ExpectSamePicture(reference, *ours, *qt);
    }
}

// Bad files: each is refused with its own message, or read where what is wrong does not matter
// (an empty string); never a read out of bounds (the sanitizer build watches).
TEST(BmpSuite, BadFilesAreRefusedWithTheirMessage) {
    const std::map<QString, std::string> expected = {
        {"b/badbitcount.bmp", "LoadDIBFromStream: Invalid BitCout"},
        {"b/badbitssize.bmp", ""},  // the image size field is not used
        {"b/baddens1.bmp", ""},     // nor are the resolutions
        {"b/baddens2.bmp", ""},
        {"b/badfilesize.bmp", "Stream read error"},
        {"b/badheadersize.bmp", ""},   // bytes beyond the first 52 of a header are skipped
        {"b/badpalettesize.bmp", ""},  // colours used beyond 256 read 256
        {"b/badplanes.bmp", ""},       // the plane count is not used
        {"b/badrle.bmp", "Convert8BitRLETo8BitRGB: Bad RLE Data 4"},
        {"b/badrle4.bmp", "Convert4BitRLETo4BitRGB: Bad RLE Data 8"},
        {"b/badrle4bis.bmp", "Convert4BitRLETo4BitRGB: Bad RLE Data 6"},
        {"b/badrle4ter.bmp", "Convert4BitRLETo4BitRGB: Bad RLE Data 6"},
        {"b/badrlebis.bmp", "Convert8BitRLETo8BitRGB: Bad RLE Data 2"},
        {"b/badrleter.bmp", "Convert8BitRLETo8BitRGB: Bad RLE Data 2"},
        {"b/badwidth.bmp", "LoadDIBFromStream: Invalid Width"},
        {"b/pal8badindex.bmp", ""},  // indices beyond the palette are kept as they are
        {"b/reallybig.bmp", "Stream read error"},
        {"b/rgb16-880.bmp", "TBigBitmap.LoadFromStream: Invalid Masks"},
        {"b/rletopdown.bmp", ""},  // RLE rows stored top-down are read in that order
        {"b/shortfile.bmp", "Stream read error"},
        {"x/ba-bm.bmp", "LoadDIBFromStream: File type is invalid"},
    };
    int seen = 0;
    for (const char* folder : {"b", "x"}) {
        const QStringList files = FilesIn(folder);
        ASSERT_FALSE(files.isEmpty());
        for (const QString& name : files) {
            const QString key = QString::fromLatin1(folder) + "/" + name;
            SCOPED_TRACE(key.toStdString());
            ASSERT_EQ(expected.count(key), 1u) << "a file without an expected outcome";
            ++seen;
            std::string error;
            const auto ours = Ours(kSuite + key, error);
            EXPECT_EQ(error, expected.at(key));
            EXPECT_EQ(ours.has_value(), expected.at(key).empty());
        }
    }
    EXPECT_EQ(seen, static_cast<int>(expected.size()));
}
