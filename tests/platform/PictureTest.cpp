/*
 * Tests the picture container that picks a graphic class by file extension or clipboard format,
 * loads into it, and hands it out as a bitmap on demand: Qt-read formats keep their pixel format,
 * icons draw with transparency and flatten onto white as bitmaps, failed or refused loads leave
 * the held graphic untouched, and registrations can be added and removed at run time. Small
 * helpers write Qt-encoded bytes and set up and check a 2 × 1 bitmap, and a marker graphic serves
 * as a registered class.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "Canvas.h"
#include "Icon.h"
#include "Jpeg.h"
#include "Picture.h"
#include "TestFiles.h"
#include "TestPictures.h"

namespace {

// Encodes the image in the Qt format named, such as "png", "ico" or "ppm", into a byte vector.
std::vector<uint8_t> QtFile(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return {bytes.begin(), bytes.end()};
}

// A picture holding a 2 × 1 bitmap, to see that failed loads leave it alone.
void HoldBitmap(TPicture& picture) {
    picture.SetGraphic(WhiteBitmap(pf24bit, 2, 1));
}

// Checks every trait of the bitmap set up by HoldBitmap: still present, still a TBitmap, still 2 ×
// 1.
void ExpectStillHoldsTheBitmap(const TPicture& picture, const std::string& what) {
    ASSERT_NE(picture.Graphic(), nullptr) << what;
    EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap") << what;
    EXPECT_EQ(picture.Width(), 2) << what;
    EXPECT_EQ(picture.Height(), 1) << what;
}

// A graphic that only remembers that it was loaded.
class TMarker : public TGraphic {
  public:
    std::string ClassName() const override { return "TMarker"; }
    void Draw(TCanvas&, const TRect&) const override {}
    // Any stream counts as a load; its bytes are not read.
    void LoadFromStream(TStream&) override { loaded_ = true; }
    void SaveToStream(TStream&) const override {}
    void LoadFromClipboardFormat(uint16_t, const HGLOBAL&, const HPALETTE&) override {
        loaded_ = true;
    }
    void SaveToClipboardFormat(uint16_t&, HGLOBAL&, HPALETTE&) const override {}

  protected:
    // Empty and 0 × 0 until a load, then 1 × 1, which the registration test reads through Width.
    bool GetEmpty() const override { return !loaded_; }
    int GetWidth() const override { return loaded_ ? 1 : 0; }
    int GetHeight() const override { return loaded_ ? 1 : 0; }
    void SetWidthValue(int) override {}
    void SetHeightValue(int) override {}

  private:
    bool loaded_ = false;
};

}  // namespace

TEST(Picture, PicksTheGraphicClassByTheLowerCaseExtension) {
    TTempDir dir;
    auto bitmap = WhiteBitmap(pf8bit, 5, 3);
    bitmap->Canvas().SetPixel(1, 1, clRed);
    // The upper-case .BMP name shows the extension is compared in lower case.
    WriteFile(dir / "X.BMP", Saved(*bitmap));
    TPicture picture;
    int changes = 0;
    // Counts change notifications: one for the load, and one more when the graphic's canvas is
    // drawn on.
    picture.OnChange = [&](TObject*) { ++changes; };
    picture.LoadFromFile((dir / "X.BMP").string());
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(Art(picture.Bitmap()), Art(*bitmap));
    EXPECT_EQ(picture.Bitmap().PixelFormat(), pf8bit);
    EXPECT_EQ(changes, 1);
    picture.Bitmap().Canvas().SetPixel(0, 0, clBlack);
    EXPECT_EQ(changes, 2) << "changes of the graphic reach the picture";
}

TEST(Picture, RefusesMetafilesAndUnknownExtensionsByName) {
    TTempDir dir;
    const std::pair<const char*, const char*> cases[] = {
        {"drawing.emf", "(.emf)"},
        {"drawing.WMF", "(.wmf)"},
        {"notes.xyz", "Unknown picture file extension (.xyz)"},
        {"no-extension", "Unknown picture file extension ()"},
    };
    for (const auto& [file, message] : cases) {
        // Three arbitrary bytes: these files are refused by name, and for EMF and WMF only the
        // extension in parentheses is checked in the message.
        WriteFile(dir / file, {1, 2, 3});
        TPicture picture;
        HoldBitmap(picture);
        try {
            picture.LoadFromFile((dir / file).string());
            ADD_FAILURE() << file << " was accepted";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        // A refused load must keep the graphic held before it.
        ExpectStillHoldsTheBitmap(picture, file);
    }
}

TEST(Picture, ReadsQtsFormatsIntoBitmapsOfTheirOwnPixelFormat) {
    TTempDir dir;
    QImage colour(4, 2, QImage::Format_RGB32);
    colour.fill(qRgb(10, 200, 30));
    colour.setPixel(3, 1, qRgb(250, 0, 0));
    QImage indexed(4, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(9, 8, 7)});
    indexed.fill(2);
    indexed.setPixel(1, 0, 1);
    QImage clear(4, 2, QImage::Format_ARGB32);
    clear.fill(qRgba(0, 0, 0, 0));
    clear.setPixel(0, 0, qRgba(0, 0, 255, 255));
    // at00 and at31 are the colours expected at pixels (0, 0) and (3, 1). The clear case has only
    // (0, 0) opaque, so its bitmap comes out 24-bit with the transparent pixel white; the indexed
    // case is all colour 2 except (1, 0), so both probed pixels are RGB(9, 8, 7).
    struct Case {
        const char* file;
        QImage image;
        TPixelFormat format;
        TColor at00;
        TColor at31;
    } cases[] = {
        {"colour.png", colour, pf32bit, RGB(10, 200, 30), RGB(250, 0, 0)},
        {"indexed.png", indexed, pf8bit, RGB(9, 8, 7), RGB(9, 8, 7)},
        {"clear.png", clear, pf24bit, RGB(0, 0, 255), clWhite},
        {"colour.ppm", colour, pf32bit, RGB(10, 200, 30), RGB(250, 0, 0)},
    };
    for (const Case& c : cases) {
        // Qt names its formats without the dot, so "colour.png" gives "png".
        const std::string extension = std::filesystem::path(c.file).extension().string().substr(1);
        WriteFile(dir / c.file, QtFile(c.image, extension.c_str()));
        TPicture picture;
        picture.LoadFromFile((dir / c.file).string());
        TBitmap& bitmap = picture.Bitmap();
        EXPECT_EQ(bitmap.PixelFormat(), c.format) << c.file;
        EXPECT_EQ(bitmap.Width(), 4) << c.file;
        EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), c.at00) << c.file;
        EXPECT_EQ(bitmap.Canvas().Pixel(3, 1), c.at31) << c.file;
    }
}

TEST(Picture, IconsBecomeBitmapsOfTheirOwnSize) {
    TTempDir dir;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 255));
    WriteFile(dir / "app.ico", QtFile(image, "ico"));
    TPicture picture;
    picture.LoadFromFile((dir / "app.ico").string());
    ASSERT_EQ(picture.Graphic()->ClassName(), "TIcon");
    EXPECT_EQ(picture.Width(), 16);

    auto below = WhiteBitmap(pf24bit, 16, 16);
    below->Canvas().Brush.Color = clBlack;
    below->Canvas().FillRect(Rect(0, 0, 16, 16));
    // Drawing the icon onto black shows its transparency is kept while it is still a TIcon.
    below->Canvas().Draw(0, 0, *picture.Graphic());
    EXPECT_EQ(below->Canvas().Pixel(2, 5), clBlack) << "clear parts show what lies below";
    EXPECT_EQ(below->Canvas().Pixel(12, 5), clRed);

    TBitmap& bitmap = picture.Bitmap();
    EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(bitmap.Width(), 16);
    EXPECT_EQ(bitmap.Height(), 16);
    // Once turned into a bitmap, the clear half reads white rather than the black it was drawn
    // over.
    EXPECT_EQ(bitmap.Canvas().Pixel(2, 5), clWhite);
    EXPECT_EQ(bitmap.Canvas().Pixel(12, 5), clRed);
}

// Our own readers refuse every cut file; for formats Qt reads, Qt decides, but what loads is a
// whole picture.
TEST(Picture, BrokenFilesFailAndLeaveThePictureAlone) {
    TTempDir dir;
    RegisterJPEGImage();
    QImage photo(32, 24, QImage::Format_RGB32);
    photo.fill(qRgb(30, 60, 90));
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        bool ours;
    } cases[] = {
        {"broken.bmp", Saved(*WhiteBitmap(pf24bit, 32, 24)), true},
        {"broken.jpg", QtFile(photo, "jpeg"), true},
        {"broken.ico", QtFile(photo.convertToFormat(QImage::Format_ARGB32), "ico"), false},
        {"broken.ppm", QtFile(photo, "ppm"), false},
    };
    for (const Case& c : cases) {
        // Tries every cut length early on, then a step of 1 + cut / 16, so 160 bytes in it is 11.
        for (size_t cut = 0; cut < c.bytes.size(); cut += 1 + cut / 16) {
            const std::string what = std::string(c.file) + " cut at " + std::to_string(cut);
            WriteFile(dir / c.file, std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + cut));
            TPicture picture;
            HoldBitmap(picture);
            try {
                picture.LoadFromFile((dir / c.file).string());
                // Only Qt-read formats may accept a cut file, and the picture must then still be
                // the full 32 × 24.
                EXPECT_FALSE(c.ours) << what << " was accepted";
                EXPECT_EQ(picture.Width(), 32) << what;
                EXPECT_EQ(picture.Height(), 24) << what;
                // A load that succeeded replaced the bitmap, so the untouched-bitmap check below
                // does not apply.
                continue;
            } catch (const EInvalidGraphic&) {
            } catch (const EReadError&) {
            }
            ExpectStillHoldsTheBitmap(picture, what);
        }
    }
    TPicture picture;
    HoldBitmap(picture);
    // A missing file raises EInOutError, unlike refused or broken data.
    EXPECT_THROW(picture.LoadFromFile((dir / "missing.bmp").string()), EInOutError);
    ExpectStillHoldsTheBitmap(picture, "missing");
}

TEST(Picture, RegistrationsCanBeAddedReplacedAndRemoved) {
    TTempDir dir;
    WriteFile(dir / "a.zzz", {1});
    TPicture picture;
    // Nothing is registered for .zzz yet, so the first load is refused.
    EXPECT_THROW(picture.LoadFromFile((dir / "a.zzz").string()), EInvalidGraphic);
    // The registration is upper case while the file is a.zzz, so extensions match without case.
    TPicture::RegisterFileFormat("ZZZ", "Markers", [] { return std::make_unique<TMarker>(); });
    TPicture::RegisterClipboardFormat(99, [] { return std::make_unique<TMarker>(); });
    picture.LoadFromFile((dir / "a.zzz").string());
    EXPECT_EQ(picture.Graphic()->ClassName(), "TMarker");
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(99));
    // Null handles suffice because TMarker ignores the clipboard data it gets.
    picture.LoadFromClipboardFormat(99, nullptr, nullptr);
    EXPECT_EQ(picture.Width(), 1);

    // Unregistering by class name removes both the file extension and the clipboard format.
    TPicture::UnregisterGraphicClass("TMarker");
    EXPECT_THROW(picture.LoadFromFile((dir / "a.zzz").string()), EInvalidGraphic);
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(99));
    EXPECT_THROW(picture.LoadFromClipboardFormat(99, nullptr, nullptr), EInvalidGraphic);

    // CF_BITMAP stays supported after the removal; a bitmap saved to the clipboard format loads
    // back as a 3 × 2 TBitmap.
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_BITMAP));
    uint16_t format = 0;
    HGLOBAL data;
    HPALETTE palette;
    WhiteBitmap(pf24bit, 3, 2)->SaveToClipboardFormat(format, data, palette);
    picture.LoadFromClipboardFormat(format, data, palette);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(picture.Width(), 3);
}

TEST(Picture, AssignCopiesTheGraphicOfTheSameClass) {
    RegisterJPEGImage();
    auto bitmap = WhiteBitmap(pf24bit, 4, 3);
    bitmap->Canvas().SetPixel(2, 1, clRed);
    TJPEGImage jpeg;
    jpeg.Assign(bitmap.get());

    TPicture source;
    source.SetGraphic(std::make_unique<TJPEGImage>());
    source.Graphic()->Assign(&jpeg);
    TPicture copy;
    copy.Assign(&source);
    // The copy gets its own graphic of the source's class, not the source's object.
    ASSERT_NE(copy.Graphic(), source.Graphic());
    EXPECT_EQ(copy.Graphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(copy.Width(), 4);

    // Assigning a plain bitmap switches the held graphic to a TBitmap with the same pixels.
    copy.Assign(bitmap.get());
    EXPECT_EQ(copy.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(Art(copy.Bitmap()), Art(*bitmap));

    TBitmap out;
    // AssignTo copies the held graphic into the bitmap given.
    copy.AssignTo(&out);
    EXPECT_EQ(Art(out), Art(*bitmap));

    copy.Assign(nullptr);
    EXPECT_EQ(copy.Graphic(), nullptr);
    // With no graphic, Bitmap still returns an object, an empty one.
    EXPECT_TRUE(copy.Bitmap().Empty());
}
