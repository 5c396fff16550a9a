/*
 * Tests the cut-out editor's effects. Each effect painted at a box must equal the same paint done
 * directly on a copy of the original, must move to a new box without being applied again, and must
 * be taken back by one undo. The fixture shows an 80 × 60 ramp and keeps an untouched copy to
 * compare against. It also writes a 4 × 3 red bitmap to a temporary folder for the picture effect.
 * Further tests cover text resized to a followed box, boxes released with nothing following,
 * picture files that cannot be read, and forgetting the undo state.
 */
#include "CutOutEditor.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <string>

#include "Exceptions.h"
#include "Mosaic.h"
#include "TestPictures.h"

namespace {

class CutOutEditorTest : public testing::Test {
  protected:
    // The editor gets its own copy, so the original stays the reference for every expectation.
    CutOutEditorTest() {
        original = MakeRamp(80, 60);
        editor.Show(Copy(*original));
        picturePath = dir.filePath(QStringLiteral("red.bmp")).toStdString();
        MakeSolid(4, 3, clRed)->SaveToFile(picturePath);
    }

    // The picture on screen, and below it the picture an undo would restore.
    std::vector<TColor> Shown() const { return Pixels(editor.Picture()->Bitmap()); }
    std::vector<TColor> Undo() const { return Pixels(editor.UndoPicture()->Bitmap()); }
    // Applies an effect to a fresh copy of the original, giving the pixels the editor should show.
    std::vector<TColor> OriginalWith(const std::function<void(TBitmap&)>& effect) const {
        auto expected = Copy(*original);
        effect(*expected);
        return Pixels(*expected);
    }

    // A QTemporaryDir removes its folder when destroyed, so the saved picture lasts as long as the
    // fixture.
    QTemporaryDir dir;
    std::string picturePath;
    std::unique_ptr<TBitmap> original;
    TCutOutEditor editor;
};

// Every effect of the table paints at the box, follows it to a new place without asking again
// (the old place shows the picture from before) and is taken back by one undo.
TEST_F(CutOutEditorTest, EveryEffectPaintsFollowsTheBoxAndUndoes) {
    TEffectSettings settings;
    settings.Color = clBlue;
    settings.Text = "Ab";
    settings.Font.Color = clRed;
    settings.Font.SetSize(14);
    settings.PictureFile = picturePath;
    const TRect first = Bounds(5, 6, 30, 20);
    const TRect second = Bounds(40, 30, 30, 25);
    // Each entry pairs an action with the direct paint the editor's result must equal. The mosaic
    // uses 5 × 5 blocks, and the picture effect is the 4 × 3 red bitmap drawn at the box's
    // top-left.
    const struct {
        int32_t action;
        std::function<void(TBitmap&, const TRect&)> paint;
    } cases[] = {
        {baMosaic, [](TBitmap& b, const TRect& r) { MosaicRect(b, 5, 5, r); }},
        {baFilledRect, [](TBitmap& b, const TRect& r) { PaintFilledBox(b.Canvas(), r, clBlue); }},
        {baOutlinedRect,
         [](TBitmap& b, const TRect& r) { DrawShape(b.Canvas(), baOutlinedRect, r, clBlue); }},
        {baOutlinedRoundRect,
         [](TBitmap& b, const TRect& r) { DrawShape(b.Canvas(), baOutlinedRoundRect, r, clBlue); }},
        {baFilledRoundRect,
         [](TBitmap& b, const TRect& r) { DrawShape(b.Canvas(), baFilledRoundRect, r, clBlue); }},
        {baFilledEllipse,
         [](TBitmap& b, const TRect& r) { DrawShape(b.Canvas(), baFilledEllipse, r, clBlue); }},
        {baOutlinedEllipse,
         [](TBitmap& b, const TRect& r) { DrawShape(b.Canvas(), baOutlinedEllipse, r, clBlue); }},
        {baPicture,
         [](TBitmap& b, const TRect& r) {
             b.Canvas().Draw(r.Left, r.Top, *MakeSolid(4, 3, clRed));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Each case starts from a fresh copy of the original, so one effect cannot leave traces in
        // the next.
        editor.Show(Copy(*original));
        editor.Apply(c.action, first, settings);
        EXPECT_EQ(editor.LastAction(), c.action);
        EXPECT_EQ(Shown(), OriginalWith([&](TBitmap& b) { c.paint(b, first); }));
        EXPECT_EQ(Undo(), Pixels(*original));

        EXPECT_TRUE(editor.FollowBox(second));
        // Following repaints on the original, not on top of the first result, so the first box
        // leaves no trace.
        EXPECT_EQ(Shown(), OriginalWith([&](TBitmap& b) { c.paint(b, second); }));
        // The undo picture is still the original after a follow, so one undo takes back the whole
        // chain.
        EXPECT_EQ(Undo(), Pixels(*original));

        // After the undo the editor shows the original and reports baUndone.
        EXPECT_TRUE(editor.Undo());
        EXPECT_EQ(Shown(), Pixels(*original));
        EXPECT_EQ(editor.LastAction(), baUndone);
    }
}

// Text is drawn at the size it was applied with, and at the size of the new box's height when
// it follows the box.
TEST_F(CutOutEditorTest, FollowingTextTakesItsSizeFromTheBox) {
    TEffectSettings settings;
    settings.Text = "Ab";
    settings.Font.SetSize(12);
    // The first apply draws at the font size given in the settings, 12 points.
    editor.Apply(baText, Bounds(4, 4, 60, 30), settings);
    EXPECT_EQ(Shown(), OriginalWith([&](TBitmap& b) {
                  DrawHaloText(b.Canvas(), Bounds(4, 4, 60, 30), "Ab", settings.Font);
              }));

    editor.FollowBox(Bounds(6, 8, 60, 50));
    TFont followed = settings.Font;
    followed.SetSize(40);
    // The new box is 50 pixels high and the editor derives 40 points from it. This is checked so
    // the expectation below uses the same size.
    EXPECT_EQ(TextSizeForBox(Bounds(6, 8, 60, 50)), 40);
    EXPECT_EQ(Shown(), OriginalWith([&](TBitmap& b) {
                  DrawHaloText(b.Canvas(), Bounds(6, 8, 60, 50), "Ab", followed);
              }));
}

// With nothing that follows (nothing applied yet, undone, committed), a released box changes
// nothing and nothing follows from then on.
TEST_F(CutOutEditorTest, ABoxReleasedWithNothingFollowingChangesNothing) {
    // Three states in which nothing follows: fresh, after an undo, and after StopFollowing. Each
    // runs on its own editor.
    const std::function<void(TCutOutEditor&)> states[] = {
        [](TCutOutEditor&) {},
        [](TCutOutEditor& e) {
            e.Apply(baMosaic, Bounds(5, 5, 12, 7), {});
            e.Undo();
        },
        [](TCutOutEditor& e) {
            e.Apply(baMosaic, Bounds(5, 5, 12, 7), {});
            e.StopFollowing();
        },
    };
    for (const auto& state : states) {
        TCutOutEditor fresh;
        fresh.Show(Copy(*original));
        state(fresh);
        const auto before = Pixels(fresh.Picture()->Bitmap());
        // With nothing following, FollowBox reports false and the pixels stay as they were.
        EXPECT_FALSE(fresh.FollowBox(Bounds(40, 30, 12, 7)));
        EXPECT_EQ(Pixels(fresh.Picture()->Bitmap()), before);
        // A released box sets LastAction to baCommitted, even in the undone state where it was
        // baUndone before.
        EXPECT_EQ(fresh.LastAction(), baCommitted);
    }
}

// A picture file that cannot be read changes nothing when applied; when the box moves after
// the file went away, the effect is taken back and the error reported, and it still follows.
TEST_F(CutOutEditorTest, APictureFileThatCannotBeReadIsReportedBeforePainting) {
    editor.Apply(baMosaic, Bounds(5, 5, 12, 7), {});
    const auto mosaic = Shown();
    TEffectSettings missing;
    missing.PictureFile = dir.filePath(QStringLiteral("gone.bmp")).toStdString();
    // Applying a picture from a missing file throws, leaving the mosaic shown, the undo picture at
    // the original and LastAction at baMosaic.
    EXPECT_THROW(editor.Apply(baPicture, Bounds(10, 10, 30, 30), missing), Exception);
    EXPECT_EQ(Shown(), mosaic);
    EXPECT_EQ(Undo(), Pixels(*original));
    EXPECT_EQ(editor.LastAction(), baMosaic);

    TEffectSettings settings;
    settings.PictureFile = picturePath;
    editor.Apply(baPicture, Bounds(10, 10, 30, 30), settings);
    // Deleting the file after a successful apply makes the next follow fail when it reads the file
    // again.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(picturePath)));
    EXPECT_THROW(editor.FollowBox(Bounds(50, 40, 30, 30)), Exception);
    // After the failed follow the picture effect is gone from the view, yet LastAction stays
    // baPicture.
    EXPECT_EQ(Shown(), mosaic);
    EXPECT_EQ(editor.LastAction(), baPicture);
}

TEST_F(CutOutEditorTest, OpeningAnotherPictureForgetsTheUndoStateAndTheFollowingEffect) {
    editor.Apply(baMosaic, Bounds(5, 5, 12, 7), {});
    const auto mosaic = Shown();
    // ForgetUndo drops the undo picture and ends following, yet keeps the mosaic on screen.
    editor.ForgetUndo();
    EXPECT_EQ(editor.UndoPicture()->Graphic(), nullptr);
    EXPECT_EQ(editor.LastAction(), baCommitted);
    EXPECT_FALSE(editor.Undo());
    EXPECT_EQ(Shown(), mosaic);

    // Clear leaves the editor without a shown picture.
    editor.Clear();
    EXPECT_EQ(editor.Picture()->Graphic(), nullptr);
}

}  // namespace
