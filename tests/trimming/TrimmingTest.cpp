/*
 * Drives TTrimming the way the program's windows would. Each test opens a generated BMP through
 * OpenPicture, then sets Box or calls a command, and checks Box, Fields, the working bitmap and
 * the shown picture. Pixels come from MakeBitmap with Distinct, so each pixel's place can be told
 * from its colour. Box is the selection in shown coordinates and Fields the values shown for it.
 * The tests expect opening, cutting out and the selection commands to bring the two in step.
 */
#include "Trimming.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <ostream>
#include <string>

#include "Exceptions.h"
#include "TestPictures.h"
#include "Zoom.h"

// Lets gtest print a TSelectionBox as left, top, width, height when an expectation on Box fails.
inline void PrintTo(const TSelectionBox& b, std::ostream* os) {
    *os << b.Left << ", " << b.Top << ", " << b.Width << ", " << b.Height;
}

namespace {

// The workflow with a picture of a size opened, as the windows and zdtool open files.
class TrimmingWorkflow : public testing::Test {
  protected:
    // Writes a picture of the given size to picture.bmp in the temporary directory and opens it,
    // so each test starts from a known file.
    void OpenPicture(int width, int height) {
        const std::string path = Path("picture.bmp");
        MakeBitmap(width, height, Distinct)->SaveToFile(path);
        trimming.Open(path);
    }
    std::string Path(const char* name) const {
        return dir.filePath(QString::fromLatin1(name)).toStdString();
    }
    TBitmap& Shown() const { return trimming.Shown()->Bitmap(); }

    QTemporaryDir dir;
    TTrimming trimming;
};

TEST_F(TrimmingWorkflow, OpeningShowsThePictureAtFullSizeAndSizesTheBoxToIt) {
    // The box is placed before opening to show that opening keeps its position and resizes it. A
    // 60 × 140 picture gives a 60 × 100 box, while Fields start at the origin.
    trimming.Box = {7, 9, 30, 30};
    OpenPicture(60, 140);
    EXPECT_EQ(Pixels(Shown()), Pixels(*MakeBitmap(60, 140, Distinct)));
    EXPECT_EQ(trimming.WorkBitmap().Width(), 60);
    EXPECT_EQ(trimming.WorkBitmap().Height(), 140);
    EXPECT_EQ(trimming.Box, (TSelectionBox{7, 9, 60, 100}));
    EXPECT_EQ(trimming.Fields, (TFieldValues{0, 0, 60, 100}));

    // A failing Open is expected to leave the shown picture, the working bitmap, the box and the
    // fields as they were.
    trimming.Box = {1, 2, 3, 4};
    const TFieldValues fields = trimming.Fields;
    for (const char* name : {"missing.bmp", "picture.xyz"})
        EXPECT_THROW(trimming.Open(Path(name)), Exception) << name;
    EXPECT_EQ(Shown().Width(), 60);
    EXPECT_EQ(trimming.WorkBitmap().Width(), 60);
    EXPECT_EQ(trimming.Box, (TSelectionBox{1, 2, 3, 4}));
    EXPECT_EQ(trimming.Fields, fields);
}

TEST_F(TrimmingWorkflow, ZoomShowsTheWorkingImageResampled) {
    // With no picture open, Zoom reports false and nothing is shown.
    EXPECT_FALSE(trimming.Zoom(2));
    EXPECT_EQ(trimming.Shown()->Graphic(), nullptr);

    OpenPicture(30, 21);
    ASSERT_TRUE(trimming.Zoom(1.5));
    // 30 × 21 at 1.5 gives 45 × 31, since 31.5 is truncated. The shown picture is compared with a
    // resampling at that size.
    const auto expected = ResampleBilinear(trimming.WorkBitmap(), 45, 31);
    TBitmap resampled;
    resampled.Assign(expected.get());
    EXPECT_EQ(Pixels(Shown()), Pixels(resampled));
    // At 0.25, 30 and 21 truncate to 7 and 5.
    ASSERT_TRUE(trimming.Zoom(0.25));
    EXPECT_EQ(trimming.ShownWidth(), 7);
    EXPECT_EQ(trimming.ShownHeight(), 5);
}

// A typed value beyond the shown picture (120 × 90) is brought back before it is applied; only
// the field's own value is tested, and fractions are cut off.
TEST_F(TrimmingWorkflow, FieldsAreClampedToTheShownPicture) {
    OpenPicture(120, 90);
    const struct {
        TBoxField field;
        long double value;
        TSelectionBox box;
    } cases[] = {
        {TBoxField::X, 50, {50, 20, 30, 40}},    {TBoxField::X, 120, {120, 20, 30, 40}},
        {TBoxField::X, 121, {90, 20, 30, 40}},   {TBoxField::X, 12.7L, {12, 20, 30, 40}},
        {TBoxField::Y, 91, {10, 50, 30, 40}},    {TBoxField::Y, 89, {10, 89, 30, 40}},
        {TBoxField::W, 9999, {10, 20, 120, 40}}, {TBoxField::W, 0, {10, 20, 0, 40}},
        {TBoxField::H, 91, {10, 20, 30, 90}},    {TBoxField::H, 90, {10, 20, 30, 90}},
    };
    for (const auto& c : cases) {
        trimming.Box = {10, 20, 30, 40};
        trimming.ApplyField(c.field, c.value);
        EXPECT_EQ(trimming.Box, c.box) << static_cast<int>(c.field) << " " << double(c.value);
    }
    // 121 exceeds the picture's 120, so Left becomes 120 − 130 = −10. The clamp can therefore give
    // a negative Left when the box is wider than the picture.
    trimming.Box = {10, 20, 130, 40};
    trimming.ApplyField(TBoxField::X, 121);
    EXPECT_EQ(trimming.Box.Left, -10);
}

TEST_F(TrimmingWorkflow, ABoxReleasedPastThePictureEndsAtItsEdges) {
    OpenPicture(120, 90);
    const struct {
        TSelectionBox released;
        TSelectionBox kept;
    } cases[] = {
        {{100, 80, 50, 50}, {100, 80, 20, 10}},
        {{0, 0, 120, 90}, {0, 0, 120, 90}},
        {{120, 90, 5, 5}, {120, 90, 0, 0}},
        {{121, 91, 5, 5}, {121, 91, 5, 5}},
    };
    // A box starting inside or on the picture is cut at the right and bottom edges: 100 + 50
    // passes 120, so the width becomes 20. A box starting past the edges, such as 121, 91, is kept
    // unchanged.
    for (const auto& c : cases) {
        trimming.Box = c.released;
        trimming.BoxReleased();
        EXPECT_EQ(trimming.Box, c.kept);
    }
}

// The cut-out is the shown picture under the box, the view's scrolling added; parts past the
// picture are white. The box is first put inside the view's top-left edges.
TEST_F(TrimmingWorkflow, TheCutOutIsTheShownPictureUnderTheBox) {
    OpenPicture(120, 90);
    trimming.Box = {-5, 10, 20, 15};
    // With scrolling 30, 40, the box at 0, 10 takes the picture from 30, 50. Its Left of −5 is
    // first raised to 0, and Fields follow.
    const auto cutOut = trimming.RefreshCutOut({30, 40});
    EXPECT_EQ(trimming.Box, (TSelectionBox{0, 10, 20, 15}));
    EXPECT_EQ(trimming.Fields, (TFieldValues{0, 10, 20, 15}));
    ASSERT_NE(cutOut, nullptr);
    EXPECT_EQ(cutOut->PixelFormat(), pf24bit);
    EXPECT_EQ(Pixels(*cutOut),
              Pixels(*MakeBitmap(20, 15, [](int x, int y) { return Distinct(x + 30, y + 50); })));

    // The box runs 10 columns past the picture's 120. Column 9 of the cut-out is the picture's
    // last column, and column 10 is white.
    trimming.Box = {110, 80, 20, 15};
    const auto past = trimming.RefreshCutOut({0, 0});
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(PixelAt(*past, 9, 9), Distinct(119, 89));
    EXPECT_EQ(PixelAt(*past, 10, 9), clWhite);

    // A box starting on the right or bottom edge gives no cut-out, yet Fields still follow the
    // box.
    for (const TSelectionBox beyond : {TSelectionBox{120, 0, 5, 5}, TSelectionBox{0, 90, 5, 5}}) {
        trimming.Box = beyond;
        EXPECT_EQ(trimming.RefreshCutOut({0, 0}), nullptr);
        EXPECT_EQ(trimming.Fields.X, beyond.Left);
    }
}

TEST_F(TrimmingWorkflow, SelectionCommandsPlaceTheBox) {
    OpenPicture(120, 90);
    // ResetBox puts a 100 × 100 box at the given point, and SelectAll covers the whole picture.
    // BoxToOrigin is expected to move the box to 0, 0, return it to 100 × 100 and update Fields.
    trimming.ResetBox({-40, -30});
    EXPECT_EQ(trimming.Box, (TSelectionBox{-40, -30, 100, 100}));
    trimming.SelectAll({0, 0});
    EXPECT_EQ(trimming.Box, (TSelectionBox{0, 0, 120, 90}));
    trimming.BoxToOrigin();
    EXPECT_EQ(trimming.Box, (TSelectionBox{0, 0, 100, 100}));
    EXPECT_EQ(trimming.Fields, (TFieldValues{0, 0, 100, 100}));
}

}  // namespace
