/*
 * Checks TImage, the control that shows a TPicture: auto size, pictures shared through
 * ShowPicture, painting in several pixel formats, and mouse events. Pictures come from MakeSolid
 * and MakeBitmap. What the control paints is read back with grab(). Mouse input is simulated with
 * QTest and recorded through the OnMouseDown, OnMouseMove, OnMouseUp and OnDblClick handlers.
 */
#include "ImageControl.h"

#include <gtest/gtest.h>

#include <QTest>
#include <ostream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "TestPictures.h"

namespace {

TEST(ImageControlTest, AutoSizeFollowsThePicture) {
    TImage image;
    image.resize(5, 5);
    // With auto size on and no picture, the control shrinks to 0 × 0; assigning a picture then
    // resizes it.
    image.SetAutoSize(true);
    EXPECT_EQ(image.size(), QSize(0, 0));
    image.Picture().Assign(MakeSolid(30, 20, clRed).get());
    EXPECT_EQ(image.size(), QSize(30, 20));
}

TEST(ImageControlTest, WithoutAutoSizeTheSizeStays) {
    TImage image;
    image.resize(5, 6);
    image.Picture().Assign(MakeSolid(30, 20, clRed).get());
    EXPECT_EQ(image.size(), QSize(5, 6));
}

// A picture the control shows but others hold: the control follows its changes while it shows
// it, and leaves it alone once it shows another or is gone.
TEST(ImageControlTest, ShowsAPictureHeldElsewhereForAsLongAsItLives) {
    // Held through a shared_ptr, so the picture outlives the control made in the inner block.
    auto held = std::make_shared<TPicture>();
    held->Assign(MakeSolid(8, 6, clRed).get());
    {
        TImage image;
        image.SetAutoSize(true);
        image.ShowPicture(held);
        EXPECT_EQ(&image.Picture(), held.get());
        EXPECT_EQ(image.size(), QSize(8, 6));
        held->Assign(MakeSolid(30, 20, clBlue).get());
        EXPECT_EQ(image.size(), QSize(30, 20));
        EXPECT_EQ(image.grab().toImage().pixelColor(29, 19), QColor(Qt::blue));

        // Once another picture is shown, changes to held no longer resize the control.
        image.ShowPicture(std::make_shared<TPicture>());
        held->Assign(MakeSolid(3, 3, clRed).get());
        EXPECT_EQ(image.size(), QSize(0, 0));
        // held is shown again just before the control is destroyed; the Assign below checks that
        // held is still usable afterwards.
        image.ShowPicture(held);
    }
    held->Assign(MakeSolid(5, 5, clRed).get());
    EXPECT_EQ(held->Width(), 5);
}

struct PaintCase {
    const char* name;
    TPixelFormat format;
    friend void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }
};

class ImagePaintTest : public ::testing::TestWithParam<PaintCase> {};

// The picture appears unscaled and upright from the control's top-left corner.
TEST_P(ImagePaintTest, ShowsThePictureUpright) {
    // Only the top-left pixel is red and only the bottom row blue, so a flipped or shifted picture
    // fails the checks.
    auto bitmap = MakeBitmap(7, 5, [](int x, int y) {
        return x == 0 && y == 0 ? clRed : y == 4 ? clBlue : clWhite;
    });
    bitmap->SetPixelFormat(GetParam().format);
    TImage image;
    image.SetAutoSize(true);
    image.Picture().Assign(bitmap.get());
    const QImage shown = image.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(7, 5));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(1, 0), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(6, 4), QColor(Qt::blue));
}

// Pictures Qt cannot read in place are shown through a copy, which drawing must renew.
TEST_P(ImagePaintTest, ShowsWhatIsDrawnOnThePicture) {
    auto bitmap = MakeSolid(4, 4, clWhite);
    bitmap->SetPixelFormat(GetParam().format);
    TImage image;
    image.SetAutoSize(true);
    image.Picture().Assign(bitmap.get());
    EXPECT_EQ(image.grab().toImage().pixelColor(2, 3), QColor(Qt::white));
    // The pixel is drawn through the picture's own canvas, not through the control, between the
    // two grabs.
    image.Picture().Bitmap().Canvas().SetPixel(2, 3, clBlack);
    EXPECT_EQ(image.grab().toImage().pixelColor(2, 3), QColor(Qt::black));
}

// Named cases, so failures report Bits24, Bits32 or Palette8.
INSTANTIATE_TEST_SUITE_P(Formats, ImagePaintTest,
                         ::testing::Values(PaintCase{"Bits24", pf24bit},
                                           PaintCase{"Bits32", pf32bit},
                                           PaintCase{"Palette8", pf8bit}),
                         [](const auto& info) { return std::string(info.param.name); });

// One recorded handler call. Moves and double clicks have no button of their own, so they record
// mbLeft to fill the field.
struct MouseRecord {
    const char* what;
    TMouseButton button;
    int x;
    int y;
    friend bool operator==(const MouseRecord& a, const MouseRecord& b) {
        return std::string(a.what) == b.what && a.button == b.button && a.x == b.x && a.y == b.y;
    }
};

TEST(ImageControlTest, MouseEventsInControlCoordinates) {
    TImage image;
    image.resize(50, 50);
    std::vector<MouseRecord> seen;
    image.OnMouseDown = [&](TObject* sender, TMouseButton b, TShiftState, int x, int y) {
        EXPECT_EQ(sender, &image);
        seen.push_back({"down", b, x, y});
    };
    image.OnMouseMove = [&](TObject*, TShiftState shift, int x, int y) {
        // The right button is held during the move, so it must show in the shift state.
        EXPECT_TRUE(shift.Contains(ssRight));
        seen.push_back({"move", mbLeft, x, y});
    };
    image.OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        seen.push_back({"up", b, x, y});
    };
    // A double click carries no position here; 0, 0 only fill the record.
    image.OnDblClick = [&](TObject*) { seen.push_back({"double", mbLeft, 0, 0}); };
    QTest::mousePress(&image, Qt::RightButton, {}, QPoint(3, 4));
    QTest::mouseMove(&image, QPoint(7, 8));
    QTest::mouseRelease(&image, Qt::RightButton, {}, QPoint(7, 8));
    QTest::mouseDClick(&image, Qt::LeftButton, {}, QPoint(10, 11));
    // A double click reports the double click first, then the press that made it.
    const std::vector<MouseRecord> expected{
        {"down", mbRight, 3, 4},  {"move", mbLeft, 7, 8},   {"up", mbRight, 7, 8},
        {"double", mbLeft, 0, 0}, {"down", mbLeft, 10, 11},
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace
