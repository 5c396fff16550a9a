/*
 * Tests the JPEG graphic against Qt's reader and writer and against libjpeg directly: decoding
 * agrees with Qt within a small error, grey and CMYK files become 24-bit colour, saving writes
 * baseline or progressive, colour or grey at the quality set, and broken, cut or oversized input
 * is refused while the image keeps its earlier picture and saved bytes. Helpers build JPEG bytes,
 * compare a 24-bit bitmap with a QImage pixel by pixel, and locate markers by their bytes.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstdio>
#include <cstring>
#include <functional>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "Canvas.h"
#include "Jpeg.h"
#include "Picture.h"
#include "TestFiles.h"
#include "TestPictures.h"

namespace {

const std::string kPhotos = std::string(ZD_TESTDATA) + "/photos/";

// With a width, keeps only the top-left corner at a 4:3 shape, so 64 gives a 64 × 48 picture.
QImage Photo(const char* name, int width = 0) {
    QImage photo(QString::fromStdString(kPhotos + name));
    EXPECT_FALSE(photo.isNull()) << name;
    if (width > 0)
        photo = photo.copy(0, 0, width, width * 3 / 4);
    return photo;
}

std::vector<uint8_t> ToBytes(const QByteArray& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A JPEG file image written by Qt's own writer.
std::vector<uint8_t> QtJpeg(const QImage& image, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image));
    return ToBytes(bytes);
}

QImage QtRead(const std::vector<uint8_t>& bytes) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Converting to RGB32 gives every source, grey included, the same pixel layout for Compare.
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

struct Difference {
    int largest = 0;
    double mean = 0;
};

// The bitmap stores each pixel as blue, green, red, so byte 3x is set against qBlue; the mean
// divides the summed differences by three channels times the pixel count.
Difference Compare(const TBitmap& ours, const QImage& theirs) {
    Difference d;
    EXPECT_EQ(ours.Width(), theirs.width());
    EXPECT_EQ(ours.Height(), theirs.height());
    int64_t sum = 0;
    for (int y = 0; y < theirs.height(); ++y) {
        const uint8_t* row = ours.ScanLine(y);
        for (int x = 0; x < theirs.width(); ++x) {
            const QRgb c = theirs.pixel(x, y);
            for (const int diff :
                 {std::abs(row[3 * x] - qBlue(c)), std::abs(row[3 * x + 1] - qGreen(c)),
                  std::abs(row[3 * x + 2] - qRed(c))}) {
                d.largest = std::max(d.largest, diff);
                sum += diff;
            }
        }
    }
    d.mean = static_cast<double>(sum) / (3.0 * theirs.width() * theirs.height());
    return d;
}

// The offset of the first marker FF code, or npos.
size_t FindMarker(const std::vector<uint8_t>& bytes, uint8_t code) {
    // Scans byte pairs from the start, so it returns the first FF followed by the code wherever it
    // lies in the data.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == code)
            return i;
    return std::string::npos;
}

// A 2 × 1 CMYK JPEG stored with Adobe's inverted inks, written straight through libjpeg.
std::vector<uint8_t> CmykJpeg(const uint8_t (&pixels)[8]) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and reports its size here; it is copied out and released
    // with free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 2;
    info.image_height = 1;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    // Quality 100 keeps the decoded inks close to those given.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // JSAMPROW points to non-const samples, hence the cast; compressing only reads the row.
    JSAMPROW row = const_cast<uint8_t*>(pixels);
    jpeg_write_scanlines(&info, &row, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

}  // namespace

TEST(Jpeg, DecodingAgreesWithQtsReader) {
    for (const char* name : {"kodim01.png", "kodim23.png"}) {
        const std::vector<uint8_t> file = QtJpeg(Photo(name));
        TJPEGImage jpeg;
        LoadBytes(jpeg, file);
        EXPECT_EQ(jpeg.Bitmap().PixelFormat(), pf24bit);
        const Difference d = Compare(jpeg.Bitmap(), QtRead(file));
        // At most two steps of difference on any channel, and a mean under a tenth of a step.
        EXPECT_LE(d.largest, 2) << name;
        EXPECT_LT(d.mean, 0.1) << name;
    }
}

TEST(Jpeg, GreyAndCmykPicturesBecome24BitColour) {
    const std::vector<uint8_t> grey =
        QtJpeg(Photo("kodim05.png", 64).convertToFormat(QImage::Format_Grayscale8));
    TJPEGImage jpeg;
    LoadBytes(jpeg, grey);
    EXPECT_LE(Compare(jpeg.Bitmap(), QtRead(grey)).largest, 2);
    // The pixel at column 20 of row 10 starts 3 × 20 = 60 bytes into the scan line; a grey source
    // must give three equal channels.
    const uint8_t* p = jpeg.Bitmap().ScanLine(10) + 3 * 20;
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);

    const uint8_t inks[8] = {255, 0, 0, 255, 255, 255, 255, 0};  // red, then black
    const std::vector<uint8_t> cmyk = CmykJpeg(inks);
    LoadBytes(jpeg, cmyk);
    EXPECT_LE(Compare(jpeg.Bitmap(), QtRead(cmyk)).largest, 2);
    const uint8_t* row = jpeg.Bitmap().ScanLine(0);
    // Byte 2 is red in blue-green-red order; the second pixel starts at byte 3.
    EXPECT_GT(row[2], 240);  // red
    EXPECT_LT(row[1], 15);
    EXPECT_LT(row[0], 15);
    EXPECT_LT(row[3] + row[4] + row[5], 45);  // black
}

TEST(Jpeg, EncodesBaselineColourAtTheQualityAsked) {
    const QImage photo = Photo("kodim03.png").convertToFormat(QImage::Format_BGR888);
    TBitmap bitmap;
    bitmap.Allocate(photo.width(), photo.height(), pf24bit);
    for (int y = 0; y < photo.height(); ++y)
        std::memcpy(bitmap.ScanLine(y), photo.constScanLine(y),
                    3 * static_cast<size_t>(photo.width()));

    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    const std::vector<uint8_t> file = Saved(jpeg);
    // A JPEG file starts with the FF D8 start-of-image marker.
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);
    const size_t sof = FindMarker(file, 0xC0);
    ASSERT_NE(sof, std::string::npos) << "no baseline frame";
    // In a frame header, bytes 2–3 after the marker hold the length, 4 the precision, 5–6 the
    // height, 7–8 the width and 9 the component count.
    EXPECT_EQ(file[sof + 9], 3) << "components";
    EXPECT_EQ(FindMarker(file, 0xC2), std::string::npos);
    const size_t dqt = FindMarker(file, 0xDB);
    ASSERT_NE(dqt, std::string::npos);
    // Byte 5 after FF DB is the first entry of the first table. libjpeg scales the standard first
    // luminance step 16 by 20% at quality 90, (16 × 20 + 50) / 100 = 3, and by 100% at quality 50,
    // giving 16; no quality was set here, so 90 is what the image uses by default.
    EXPECT_EQ(file[dqt + 5], 3) << "first luminance step of quality 90";
    const QImage back = QtRead(file);
    ASSERT_FALSE(back.isNull());
    EXPECT_LT(Compare(bitmap, back).mean, 3.0);

    jpeg.CompressionQuality = 50;  // a later setting is honoured when saving
    const std::vector<uint8_t> coarse = Saved(jpeg);
    EXPECT_EQ(coarse[FindMarker(coarse, 0xDB) + 5], 16);
    jpeg.ProgressiveEncoding = true;
    EXPECT_NE(FindMarker(Saved(jpeg), 0xC2), std::string::npos);
    jpeg.ProgressiveEncoding = false;
    jpeg.Grayscale = true;
    const std::vector<uint8_t> grey = Saved(jpeg);
    // Grayscale saving writes a single component.
    EXPECT_EQ(grey[FindMarker(grey, 0xC0) + 9], 1);

    TBitmap decoded;
    decoded.Assign(&jpeg);
    EXPECT_EQ(decoded.PixelFormat(), pf24bit);
    // The decoded block equals the source exactly although JPEG is lossy and Grayscale is now set,
    // so assigning from the image hands back the bitmap it was given.
    EXPECT_EQ(BlockOf(decoded), BlockOf(bitmap));
}

TEST(Jpeg, OtherFormatsAreEncodedAsTheirColours) {
    // An 8-bit bitmap, left half red and right half white, checked in the saved file at one point
    // in each half.
    auto bitmap = WhiteBitmap(pf8bit, 16, 16);
    bitmap->Canvas().Brush.Color = clRed;
    bitmap->Canvas().FillRect(Rect(0, 0, 8, 16));
    TJPEGImage jpeg;
    jpeg.Assign(bitmap.get());
    const QImage back = QtRead(Saved(jpeg));
    EXPECT_GT(qRed(back.pixel(2, 8)), 230);
    EXPECT_LT(qGreen(back.pixel(2, 8)), 30);
    EXPECT_GT(qGreen(back.pixel(13, 8)), 230);
}

TEST(Jpeg, BrokenDataIsRefusedAndChangesNothing) {
    const std::vector<uint8_t> valid = QtJpeg(Photo("kodim07.png", 64));
    TJPEGImage jpeg;
    LoadBytes(jpeg, valid);
    const std::vector<uint8_t> before = BlockOf(jpeg.Bitmap());
    const auto expectUnchanged = [&](const std::string& what) {
        EXPECT_EQ(jpeg.Width(), 64) << what;
        EXPECT_EQ(BlockOf(jpeg.Bitmap()), before) << what;
        // The saved bytes must still equal the original file, so a failed load keeps the stored
        // JPEG data as well as the bitmap.
        EXPECT_EQ(Saved(jpeg), valid) << what;
    };
    // Tries every cut early on, then ever more sparsely: the step is 1 + cut / 40, so at cut 400
    // it is 11.
    for (size_t cut = 0; cut < valid.size(); cut += 1 + cut / 40) {
        try {
            LoadBytes(jpeg, std::vector<uint8_t>(valid.begin(), valid.begin() + cut));
            ADD_FAILURE() << "cut at " << cut << " was accepted";
        } catch (const EInvalidGraphic&) {
        }
        expectUnchanged("cut at " + std::to_string(cut));
    }
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* message;
    } cases[] = {
        {"not a JPEG", [](auto& b) { b[0] = 'B'; }, "Not a JPEG file"},
        {"premature end", [](auto& b) { b.resize(b.size() - 2); }, "Premature end"},
        {"scrambled scan", [](auto& b) { std::fill(b.end() - 300, b.end() - 2, 0xFF); }, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = valid;
        c.spoil(bytes);
        try {
            LoadBytes(jpeg, bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const EInvalidGraphic& e) {
            // The empty message of the scrambled case matches any text, since finding an empty
            // string succeeds at offset 0.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        expectUnchanged(c.what);
    }
    // Headers claiming more than the platform holds, or more than the 1 GiB the program opens,
    // are refused before the picture's memory is asked for.
    for (const auto& [height, width] : {std::pair<uint16_t, uint16_t>{60000, 60000},
                                        std::pair<uint16_t, uint16_t>{20000, 30000}}) {
        std::vector<uint8_t> huge = valid;
        const size_t sof = FindMarker(huge, 0xC0);
        // Height then width, big-endian, at frame-header bytes 5–8. 60000 × 60000 × 3 bytes is
        // about 10.8 × 10⁹; 20000 × 30000 × 3 = 1.8 × 10⁹ bytes, above the 1 073 741 824 of 1 GiB.
        huge[sof + 5] = static_cast<uint8_t>(height >> 8);
        huge[sof + 6] = static_cast<uint8_t>(height);
        huge[sof + 7] = static_cast<uint8_t>(width >> 8);
        huge[sof + 8] = static_cast<uint8_t>(width);
        const std::string what = std::to_string(width) + " x " + std::to_string(height);
        try {
            LoadBytes(jpeg, huge);
            ADD_FAILURE() << what << " was accepted";
        } catch (const EOutOfResources& e) {
            EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
        }
        expectUnchanged(what);
    }
}

TEST(Jpeg, SizeIsFixedAndEmptyPicturesAreNotSaved) {
    TJPEGImage jpeg;
    EXPECT_TRUE(jpeg.Empty());
    // An empty image has nothing to encode, so saving throws.
    EXPECT_THROW(Saved(jpeg), EInvalidGraphic);
    // A JPEG's size comes only from its data, so setting it is refused.
    EXPECT_THROW(jpeg.SetWidth(5), EInvalidGraphic);
    auto bitmap = WhiteBitmap(pf24bit, 3, 2);
    jpeg.Assign(bitmap.get());
    EXPECT_EQ(jpeg.Width(), 3);
    TJPEGImage copy;
    copy.Assign(&jpeg);
    EXPECT_EQ(Saved(copy), Saved(jpeg));
    jpeg.Assign(nullptr);
    EXPECT_TRUE(jpeg.Empty());
}

TEST(Jpeg, ThePictureLoaderTakesJpegFilesOnceRegistered) {
    RegisterJPEGImage();
    TTempDir dir;
    WriteFile(dir / "photo.JPG", QtJpeg(Photo("kodim09.png", 64)));
    TPicture picture;
    // The upper-case .JPG name still reaches the JPEG class.
    picture.LoadFromFile((dir / "photo.JPG").string());
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(picture.Bitmap().Width(), 64);
    // Asking for Bitmap replaced the picture's graphic with a TBitmap.
    EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");
}
