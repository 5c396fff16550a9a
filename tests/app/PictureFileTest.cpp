#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "Canvas.h"
#include "Jpeg.h"
#include "Picture.h"
#include "PictureFile.h"

namespace {

// Only the part after the last slash counts, so a dot in a folder gives no extension. The result
// keeps the dot and is lower-cased, "name." yields ".", and ".ico" is wholly extension.
TEST(LowerCaseExtension, TakesTheLastDotOfTheNamePart) {
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {
        {"photo.JPG", ".jpg"}, {"/home/a.b/photo.Jpeg", ".jpeg"},
        {"x.tar.GZ", ".gz"},   {"/home/a.b/photo", ""},
        {"noext", ""},         {"name.", "."},
        {".ico", ".ico"},      {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LowerCaseExtension(c.name), c.extension) << c.name;
}

// A stand-in decoder for the picture loader: whatever it reads, it gives a 1 × 1 bitmap, so a
// picture that went through the loader shows it.
class TLoaderMark : public TBitmap {
  public:
    std::string ClassName() const override { return "TLoaderMark"; }
    void LoadFromStream(TStream&) override { SetSize(1, 1); }
};

class DecodePictureTest : public testing::Test {
  protected:
    DecodePictureTest() {
        for (const char* extension : {"jpg", "jpeg"})
            TPicture::RegisterFileFormat(extension, "mark",
                                         [] { return std::make_unique<TLoaderMark>(); });
    }
    ~DecodePictureTest() override {
        TPicture::UnregisterGraphicClass("TLoaderMark");
        RegisterJPEGImage();
    }

    // A 40 × 30 JPEG file.
    std::string Jpeg(const char* name) const {
        const std::string path = (dir_.path() + "/" + name).toStdString();
        QImage picture(40, 30, QImage::Format_RGB888);
        picture.fill(QColor(200, 120, 40));
        // ASSERT cannot return from a non-void function, so a failed save is only recorded and the
        // path is returned anyway.
        EXPECT_TRUE(picture.save(QString::fromStdString(path), "JPEG"));
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(DecodePictureTest, JpgOfAnyCaseGoesToTheJpegDecoderAndJpegToTheLoader) {
    const struct {
        const char* name;
        int width;
    } cases[] = {{"photo.jpg", 40}, {"photo.JPG", 40}, {"photo.jpeg", 1}, {"photo.JPEG", 1}};
    for (const auto& c : cases) {
        const auto bitmap = DecodePicture(Jpeg(c.name));
        EXPECT_EQ(bitmap->Width(), c.width) << c.name;
        if (c.width == 40) {
            EXPECT_EQ(bitmap->Height(), 30);
            EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
        }
    }
}

TEST(DecodePicture, PicturesOtherThanBitmapsBecomeBitmapsOfTheirSize) {
    // Makes .jpeg use the real JPEG class, whatever an earlier test registered.
    RegisterJPEGImage();
    QTemporaryDir dir;
    const std::string jpeg = (dir.path() + "/photo.jpeg").toStdString();
    QImage picture(21, 13, QImage::Format_RGB888);
    picture.fill(QColor(10, 200, 90));
    ASSERT_TRUE(picture.save(QString::fromStdString(jpeg), "JPEG"));
    const std::string icon = (dir.path() + "/mark.ico").toStdString();
    QImage clear(16, 24, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(QString::fromStdString(icon), "ICO"));

    const auto fromJpeg = DecodePicture(jpeg);
    // The JPEG result comes back as a plain TBitmap of the image's 21 × 13 size.
    EXPECT_EQ(fromJpeg->ClassName(), "TBitmap");
    EXPECT_EQ(fromJpeg->Width(), 21);
    EXPECT_EQ(fromJpeg->Height(), 13);
    const auto fromIcon = DecodePicture(icon);
    EXPECT_EQ(fromIcon->Width(), 16);
    EXPECT_EQ(fromIcon->Height(), 24);
    // A clear icon lies on white.
    EXPECT_EQ(fromIcon->Canvas().Pixel(3, 5), clWhite);
}

TEST(DecodePicture, DecoderErrorsPropagate) {
    QTemporaryDir dir;
    // A missing bmp or jpg, an emf and an unknown extension must each throw Exception.
    for (const char* name : {"missing.bmp", "missing.jpg", "picture.emf", "picture.xyz"})
        EXPECT_THROW(DecodePicture((dir.path() + "/" + name).toStdString()), Exception) << name;
}

// The formats the read-me beside the program names (its line "読める形式: ...") all open.
TEST(ReadMe, NamesOnlyFormatsThatOpen) {
    const QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const std::string bmp = ZD_TESTDATA "/bmpsuite/g/rgb24.bmp";
    const auto copyAs = [&](const std::string& name) {
        std::filesystem::copy_file(bmp, folder + name);
        return folder + name;
    };
    const auto jpeg = [&] {
        TJPEGImage encoder;
        TBitmap picture;
        picture.LoadFromFile(bmp);
        encoder.Assign(&picture);
        encoder.SaveToFile(folder + "photo.jpg");
        return folder + "photo.jpg";
    };
    // Samples are built lazily, only for names the read-me lists. DIB is the 24-bit bmp copied
    // under a .dib name; JPEG is that bmp re-encoded.
    const std::map<std::string, std::function<std::string()>> samples = {
        {"PNG", [] { return std::string(ZD_TESTDATA "/pngsuite/basn2c08.png"); }},
        {"JPEG", jpeg},
        {"BMP", [&] { return bmp; }},
        {"DIB", [&] { return copyAs("picture.dib"); }},
        {"PCX", [] { return std::string(ZD_TESTDATA "/pcx/24bit.pcx"); }},
    };

    std::ifstream readMe(QFileInfo(ZD_PROGRAM).absolutePath().toStdString() + "/readme.txt");
    ASSERT_TRUE(readMe);
    std::string line;
    while (std::getline(readMe, line) && line.find("読める形式:") == std::string::npos) {
    }
    const std::string marker = "読める形式:";
    ASSERT_NE(line.find(marker), std::string::npos);
    std::istringstream names(line.substr(line.find(marker) + marker.size()));
    int named = 0;
    // A name is cut at the full stop after its leading spaces are trimmed, so " PCX。" becomes
    // "PCX". Trailing spaces stay, so a padded name fails the lookup.
    for (std::string name; std::getline(names, name, ',');) {
        name.erase(0, name.find_first_not_of(' '));
        if (const auto stop = name.find("。"); stop != std::string::npos)
            name.erase(stop);
        SCOPED_TRACE(name);
        ASSERT_EQ(samples.count(name), 1u);
        EXPECT_NO_THROW(DecodePicture(samples.at(name)()));
        ++named;
    }
    EXPECT_GE(named, 3);
}

}  // namespace
