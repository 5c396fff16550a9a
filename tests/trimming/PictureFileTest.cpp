/*
 * Checks how file names pick a decoder and how DecodePicture turns files into bitmaps.
 * LowerCaseExtension is checked against a table of names. A fixture registers TLoaderMark for jpg
 * and jpeg, and its destructor puts the usual formats back. The decode tests write real JPEG and
 * ICO files into temporary directories with Qt, then compare the decoded class, size and pixels. A
 * last test expects an exception for files that are missing or of a kind no decoder reads.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <string>

#include "Canvas.h"
#include "Picture.h"
#include "PictureFile.h"
#include "PictureFormats.h"

namespace {

// Only the part after the last dot of the file name counts, lower-cased. "/home/a.b/photo" gives
// nothing because its only dot is in a directory, "name." gives a lone dot, and ".ico" counts
// wholly as an extension.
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

// The constructor registers TLoaderMark for both extensions. The test below still expects ".jpg"
// files to reach a real JPEG decoder, and only ".jpeg" files to reach TLoaderMark.
class DecodePictureTest : public testing::Test {
  protected:
    DecodePictureTest() {
        for (const char* extension : {"jpg", "jpeg"})
            TPicture::RegisterFileFormat(extension, "mark",
                                         [] { return std::make_unique<TLoaderMark>(); });
    }
    // Unregistering by class name and calling RegisterPictureFormats again keeps TLoaderMark out
    // of the tests that run after this one.
    ~DecodePictureTest() override {
        TPicture::UnregisterGraphicClass("TLoaderMark");
        RegisterPictureFormats();
    }

    // A 40 × 30 JPEG file.
    std::string Jpeg(const char* name) const {
        const std::string path = (dir_.path() + "/" + name).toStdString();
        QImage picture(40, 30, QImage::Format_RGB888);
        picture.fill(QColor(200, 120, 40));
        EXPECT_TRUE(picture.save(QString::fromStdString(path), "JPEG"));
        return path;
    }

    QTemporaryDir dir_;
};

// A width of 1 marks a file read by TLoaderMark. A width of 40 is the JPEG's own width, decoded to
// 24 bits with its height of 30.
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
    RegisterPictureFormats();
    QTemporaryDir dir;
    const std::string jpeg = (dir.path() + "/photo.jpeg").toStdString();
    QImage picture(21, 13, QImage::Format_RGB888);
    picture.fill(QColor(10, 200, 90));
    ASSERT_TRUE(picture.save(QString::fromStdString(jpeg), "JPEG"));
    const std::string icon = (dir.path() + "/mark.ico").toStdString();
    QImage clear(16, 24, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(QString::fromStdString(icon), "ICO"));

    // The JPEG is expected back as a plain TBitmap of the file's size, not as another graphic
    // class.
    const auto fromJpeg = DecodePicture(jpeg);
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
    for (const char* name : {"missing.bmp", "missing.jpg", "picture.emf", "picture.xyz"})
        EXPECT_THROW(DecodePicture((dir.path() + "/" + name).toStdString()), Exception) << name;
}

}  // namespace
