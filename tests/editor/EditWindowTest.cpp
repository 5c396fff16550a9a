/*
 * Drives the editing window TForm2 through its handlers, and in some tests through real Qt mouse
 * and key events. After each step it checks the picture in Image1, the undo copy in Image2, and
 * LastAction. The fixture loads an 80 × 60 ramp as a cut-out and keeps a copy in original.
 * Expected pictures are built by drawing the same helper (MosaicRect, PaintFilledBox, DrawShape,
 * DrawHaloText) on that copy. Dialogs are scripted through TScriptedDialogScope's queued answers
 * and show counts. The text dialog TForm3 is answered through AnswerNextModal.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "DragState.h"
#include "ImageControl.h"
#include "ModalAnswer.h"
#include "Mosaic.h"
#include "PictureView.h"
#include "PopupMenu.h"
#include "ScriptedDialogs.h"
#include "SelShape.h"
#include "TestPictures.h"
#include "Unit2.h"
#include "Unit3.h"

namespace {

class EditWindowTest : public ::testing::Test {
  protected:
    EditWindowTest() { LoadCutOut(*MakeRamp(80, 60)); }

    // What the main window does with a new cut-out.
    void LoadCutOut(const TBitmap& cutOut) {
        // Image2 gets the same picture and serves as the undo copy. original is a separate copy,
        // so later edits to the window never change it.
        form.Image1->Picture().Assign(&cutOut);
        form.Image1->SetWidth(cutOut.Width());
        form.Image1->SetHeight(cutOut.Height());
        form.Image2->Picture().Assign(&form.Image1->Picture());
        original = Copy(Picture());
    }

    TBitmap& Picture() { return form.Image1->Picture().Bitmap(); }
    TBitmap& UndoPicture() { return form.Image2->Picture().Bitmap(); }

    void PlaceBox(const TRect& box) {
        form.SelShape1->SetLeft(box.Left);
        form.SelShape1->SetTop(box.Top);
        form.SelShape1->SetWidth(box.Width());
        form.SelShape1->SetHeight(box.Height());
    }
    // The box dragged with the left button to a new place and let go there.
    void MoveBoxTo(const TRect& box) {
        // The release is what redraws the following effect at the new place. So the box is placed
        // between the press and the release.
        form.SelShape1MouseDown(form.SelShape1, mbLeft, {}, 1, 1);
        PlaceBox(box);
        form.SelShape1MouseUp(form.SelShape1, mbLeft, {}, 1, 1);
    }
    TRect BoxPlace() const {
        return Bounds(form.SelShape1->Left(), form.SelShape1->Top(), form.SelShape1->Width(),
                      form.SelShape1->Height());
    }

    // The original picture with an effect drawn at a box.
    std::vector<TColor> OriginalWith(const std::function<void(TBitmap&)>& effect) {
        // The effect is drawn on a copy, so original stays as loaded.
        auto expected = Copy(*original);
        effect(*expected);
        return Pixels(*expected);
    }

    // Answers the text dialog once it is shown modally.
    static void AnswerTextDialog(const QString& text, bool apply) {
        // The answer is queued before the dialog is shown modally. Without apply, the dialog is
        // left without Button2 being clicked.
        AnswerNextModal<TForm3>([text, apply](TForm3* dialog) {
            dialog->Edit1->setPlainText(text);
            if (apply)
                dialog->Button2->click();
        });
    }

    // Members are built in declaration order: the scripted dialogs exist before form and outlive
    // it.
    TScriptedDialogScope dialogs;
    TForm2 form;
    std::unique_ptr<TBitmap> original;
};

TEST_F(EditWindowTest, MosaicFollowsTheBoxAndTheOldPlaceComesBack) {
    const TRect first = Bounds(5, 5, 12, 7);
    const TRect second = Bounds(40, 30, 12, 7);
    PlaceBox(first);
    form.M1Click();
    EXPECT_EQ(form.LastAction(), baMosaic);
    EXPECT_EQ(Pixels(Picture()), OriginalWith([&](TBitmap& b) { MosaicRect(b, 5, 5, first); }));

    MoveBoxTo(second);
    EXPECT_EQ(Pixels(Picture()), OriginalWith([&](TBitmap& b) { MosaicRect(b, 5, 5, second); }));
    // The undo copy still holds the picture from before the mosaic, and the old place returns to
    // that picture.
    EXPECT_EQ(Pixels(UndoPicture()), Pixels(*original));
    EXPECT_EQ(form.LastAction(), baMosaic);
}

TEST_F(EditWindowTest, FilledRectangleFollowsInTheLastColourWithoutAsking) {
    // One colour answer is queued, yet the dialog shows only once. Moving the box reuses red
    // without asking.
    dialogs->colorAnswers.push_back({true, clRed});
    PlaceBox(Bounds(10, 10, 10, 10));
    form.W3Click();
    // The box fills through (20, 20), so (21, 20) keeps its original colour.
    EXPECT_EQ(PixelAt(Picture(), 20, 20), clRed);
    EXPECT_EQ(PixelAt(Picture(), 21, 20), PixelAt(*original, 21, 20));

    MoveBoxTo(Bounds(30, 20, 10, 10));
    EXPECT_EQ(dialogs->colorShown, 1);
    EXPECT_EQ(Pixels(Picture()), OriginalWith([](TBitmap& b) {
                  PaintFilledBox(b.Canvas(), Bounds(30, 20, 10, 10), clRed);
              }));
}

struct ShapeItem {
    const char* name;
    void (TForm2::*click)();
    int32_t action;
    friend void PrintTo(const ShapeItem& c, std::ostream* os) { *os << c.name; }
};

class EditWindowShapeTest : public EditWindowTest,
                            public ::testing::WithParamInterface<ShapeItem> {};

TEST_P(EditWindowShapeTest, ShapeIsDrawnAndFollowsTheBox) {
    const ShapeItem& item = GetParam();
    dialogs->colorAnswers.push_back({true, clBlue});
    PlaceBox(Bounds(5, 5, 30, 20));
    (form.*item.click)();
    EXPECT_EQ(form.LastAction(), item.action);
    EXPECT_EQ(Pixels(Picture()), OriginalWith([&](TBitmap& b) {
                  DrawShape(b.Canvas(), item.action, Bounds(5, 5, 30, 20), clBlue);
              }));

    MoveBoxTo(Bounds(40, 30, 30, 20));
    EXPECT_EQ(dialogs->colorShown, 1);
    EXPECT_EQ(Pixels(Picture()), OriginalWith([&](TBitmap& b) {
                  DrawShape(b.Canvas(), item.action, Bounds(40, 30, 30, 20), clBlue);
              }));
}

INSTANTIATE_TEST_SUITE_P(
    Items, EditWindowShapeTest,
    ::testing::Values(ShapeItem{"OutlinedRect", &TForm2::N2Click, baOutlinedRect},
                      ShapeItem{"OutlinedRoundRect", &TForm2::R1Click, baOutlinedRoundRect},
                      ShapeItem{"FilledRoundRect", &TForm2::R2Click, baFilledRoundRect},
                      ShapeItem{"FilledEllipse", &TForm2::N3Click, baFilledEllipse},
                      ShapeItem{"OutlinedEllipse", &TForm2::D1Click, baOutlinedEllipse}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancelled dialog changes nothing: not the picture, not the undo state, and the mosaic made
// before still follows the box (its old place comes back when it moves).
TEST_F(EditWindowTest, CancelledDialogsChangeNothing) {
    const TRect first = Bounds(5, 5, 12, 7);
    const TRect second = Bounds(40, 30, 12, 7);
    // No colour answers are queued, so each of the six colour items shows its dialog and is
    // cancelled. The text item is answered without applying.
    const struct {
        const char* item;
        QAction* action;
    } items[] = {
        {"filled rectangle", form.W3},
        {"outlined rectangle", form.N2},
        {"outlined round", form.R1},
        {"filled round", form.R2},
        {"filled ellipse", form.N3},
        {"outlined ellipse", form.D1},
        {"text", form.T1},
    };
    for (const auto& c : items) {
        SCOPED_TRACE(c.item);
        // Each item starts from a fresh cut-out with a fresh mosaic.
        LoadCutOut(*MakeRamp(80, 60));
        PlaceBox(first);
        form.M1Click();
        const auto mosaic = Pixels(Picture());
        if (c.action == form.T1)
            AnswerTextDialog(QStringLiteral("abc"), false);
        c.action->trigger();
        EXPECT_EQ(Pixels(Picture()), mosaic);
        EXPECT_EQ(Pixels(UndoPicture()), Pixels(*original));
        EXPECT_EQ(form.LastAction(), baMosaic);
        MoveBoxTo(second);
        EXPECT_EQ(Pixels(Picture()),
                  OriginalWith([&](TBitmap& b) { MosaicRect(b, 5, 5, second); }));
    }
    // Six of the seven items show the colour dialog; the text item does not.
    EXPECT_EQ(dialogs->colorShown, 6);
}

// The text that follows the box is the one applied, not one typed later into a dialog that
// was then closed without applying.
TEST_F(EditWindowTest, TextFollowingTheBoxIsTheTextApplied) {
    PlaceBox(Bounds(4, 4, 70, 30));
    AnswerTextDialog(QStringLiteral("A"), true);
    form.T1Click();
    // Text B is typed but not applied. The box must still carry A.
    AnswerTextDialog(QStringLiteral("B"), false);
    form.T1Click();
    MoveBoxTo(Bounds(6, 20, 70, 30));
    TFont font = form.Form3->FontDialog1.Font;
    // A box 30 high gives a 24-point font, as TextIsSizedFromTheBoxAndRedrawnAtTheNewHeight shows.
    font.SetSize(24);
    EXPECT_EQ(Pixels(Picture()), OriginalWith([&](TBitmap& b) {
                  DrawHaloText(b.Canvas(), Bounds(6, 20, 70, 30), "A", font);
              }));
}

TEST_F(EditWindowTest, AfterCommitMovingTheBoxChangesNothingAndUndoStillWorks) {
    PlaceBox(Bounds(5, 5, 12, 7));
    form.M1Click();
    const auto committed = Pixels(Picture());
    // After E1Click, LastAction is baCommitted. Moving the box then redraws nothing, but U1Click
    // still brings back the picture from before the mosaic.
    form.E1Click();
    EXPECT_EQ(form.LastAction(), baCommitted);
    MoveBoxTo(Bounds(40, 30, 12, 7));
    EXPECT_EQ(Pixels(Picture()), committed);
    form.U1Click();
    EXPECT_EQ(Pixels(Picture()), Pixels(*original));
}

TEST_F(EditWindowTest, UndoGoesBackOneStepOnly) {
    PlaceBox(Bounds(5, 5, 12, 7));
    form.M1Click();
    const auto afterFirst = Pixels(Picture());
    PlaceBox(Bounds(40, 30, 12, 7));
    form.M1Click();
    // The first undo restores the picture after the first mosaic. A second undo leaves it there.
    form.U1Click();
    EXPECT_EQ(Pixels(Picture()), afterFirst);
    EXPECT_EQ(form.LastAction(), baUndone);
    form.U1Click();
    EXPECT_EQ(Pixels(Picture()), afterFirst);
    // Nothing follows the box after an undo.
    MoveBoxTo(Bounds(20, 20, 12, 7));
    EXPECT_EQ(Pixels(Picture()), afterFirst);
    EXPECT_EQ(form.LastAction(), baCommitted);
}

TEST_F(EditWindowTest, NonLeftPressOnTheBoxStopsTheEffectFollowing) {
    PlaceBox(Bounds(5, 5, 12, 7));
    form.M1Click();
    // A non-left press on the box sets RightButtonPressed and commits the effect. A following left
    // press clears the flag.
    form.SelShape1MouseDown(form.SelShape1, mbRight, {}, 1, 1);
    EXPECT_TRUE(form.RightButtonPressed);
    EXPECT_EQ(form.LastAction(), baCommitted);
    form.SelShape1MouseDown(form.SelShape1, mbLeft, {}, 1, 1);
    EXPECT_FALSE(form.RightButtonPressed);
}

TEST_F(EditWindowTest, ReleaseAfterANonLeftPressReappliesNothing) {
    // The right press on the picture comes before the mosaic. The right-button release on the box
    // afterwards must not redraw the mosaic at the new place.
    form.Image1MouseDown(form.Image1, mbRight, {}, 1, 1);
    PlaceBox(Bounds(5, 5, 12, 7));
    form.M1Click();  // chosen from the menu the press opened
    const auto mosaic = Pixels(Picture());
    PlaceBox(Bounds(40, 30, 12, 7));
    form.SelShape1MouseUp(form.SelShape1, mbRight, {}, 1, 1);
    EXPECT_EQ(form.LastAction(), baCommitted);
    EXPECT_EQ(Pixels(Picture()), mosaic);
}

TEST_F(EditWindowTest, PressOnThePictureStartsPanningAndNonLeftStopsFollowing) {
    form.M1Click();
    // A left press on the picture records where panning starts. The mosaic keeps following.
    form.Image1MouseDown(form.Image1, mbLeft, {}, 12, 34);
    EXPECT_TRUE(DragState().Dragging);
    EXPECT_EQ(DragState().DragStartX, 12);
    EXPECT_EQ(DragState().DragStartY, 34);
    EXPECT_FALSE(form.RightButtonPressed);
    EXPECT_EQ(form.LastAction(), baMosaic);
    form.Image1MouseUp(form.Image1, mbLeft, {}, 12, 34);
    EXPECT_FALSE(DragState().Dragging);

    // The middle button counts as a non-left press, so it commits the effect like a right press
    // does.
    form.Image1MouseDown(form.Image1, mbMiddle, {}, 1, 2);
    EXPECT_TRUE(form.RightButtonPressed);
    EXPECT_EQ(form.LastAction(), baCommitted);
    form.Image1MouseUp(form.Image1, mbMiddle, {}, 1, 2);
}

TEST_F(EditWindowTest, BoxReachingPastThePictureIsCutBackOnRelease) {
    // The picture is 80 × 60, so a 30 × 30 box at (70, 50) is cut to 10 × 10, ending at the
    // picture's edge.
    MoveBoxTo(Bounds(70, 50, 30, 30));
    EXPECT_EQ(BoxPlace(), Bounds(70, 50, 10, 10));
    MoveBoxTo(Bounds(10, 10, 30, 30));
    EXPECT_EQ(BoxPlace(), Bounds(10, 10, 30, 30));
}

// A double click of the left button only.
TEST_F(EditWindowTest, DoubleClickPutsTheBoxBackAtTheOrigin) {
    form.show();
    PlaceBox(Bounds(40, 30, 20, 10));
    // A middle-button double click leaves the box where it is. A left double click moves it to the
    // origin and makes it 30 × 30.
    QTest::mouseDClick(form.Image1, Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_EQ(BoxPlace(), Bounds(40, 30, 20, 10));
    QTest::mouseDClick(form.Image1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(BoxPlace(), Bounds(0, 0, 30, 30));
}

class ScrolledEditWindowTest : public EditWindowTest {
  protected:
    ScrolledEditWindowTest() {
        // A 400 × 300 picture in a 200 × 150 window needs scrolling. processEvents lets the layout
        // settle first.
        LoadCutOut(*MakeRamp(400, 300));
        form.resize(200, 150);
        form.show();
        QApplication::processEvents();
    }
};

TEST_F(ScrolledEditWindowTest, DraggingThePictureKeepsTheGrabbedPointUnderThePointer) {
    QWidget* view = form.ScrollBox1->Viewport();
    form.Image1MouseDown(form.Image1, mbLeft, {}, 100, 80);
    // The pointer moves from (100, 80) to (90, 75), and the view scrolls by the difference, 10 and
    // 5.
    form.Image1MouseMove(form.Image1, {ssLeft}, 90, 75);
    EXPECT_EQ(form.ScrollBox1->HorzPosition(), 10);
    EXPECT_EQ(form.ScrollBox1->VertPosition(), 5);
    // The pointer stayed at (90, 75) in the view; the point grabbed is there again.
    EXPECT_EQ(form.Image1->mapFrom(view, QPoint(90, 75)), QPoint(100, 80));
    form.Image1MouseUp(form.Image1, mbLeft, {}, 100, 80);
    // After the release, moving the pointer scrolls nothing.
    form.Image1MouseMove(form.Image1, {}, 0, 0);
    EXPECT_EQ(form.ScrollBox1->HorzPosition(), 10);
}

TEST_F(ScrolledEditWindowTest, EffectsLandAtTheBoxInPictureCoordinates) {
    form.ScrollBox1->SetHorzPosition(20);
    form.ScrollBox1->SetVertPosition(10);
    dialogs->colorAnswers.push_back({true, clRed});
    // The box sits at (0, 0) in the view. With the view scrolled by (20, 10), the fill lands at
    // (20, 10) in the picture.
    PlaceBox(Bounds(0, 0, 10, 10));
    form.W3Click();
    EXPECT_EQ(Pixels(Picture()), OriginalWith([](TBitmap& b) {
                  PaintFilledBox(b.Canvas(), Bounds(20, 10, 10, 10), clRed);
              }));
}

TEST_F(EditWindowTest, TextIsSizedFromTheBoxAndRedrawnAtTheNewHeight) {
    PlaceBox(Bounds(4, 4, 70, 30));
    AnswerTextDialog(QStringLiteral("■"), true);
    form.T1Click();
    // A box 30 high gives 24 points. The size appears in the dialog's font, in Edit2 and on the
    // picture's canvas.
    EXPECT_EQ(form.Form3->FontDialog1.Font.Size(), 24);
    EXPECT_EQ(form.Form3->Edit2->text(), QStringLiteral("24"));
    EXPECT_EQ(form.LastAction(), baText);
    EXPECT_EQ(Picture().Canvas().Font.Size(), 24);
    TFont font = form.Form3->FontDialog1.Font;
    EXPECT_EQ(Pixels(Picture()), OriginalWith([&](TBitmap& b) {
                  DrawHaloText(b.Canvas(), Bounds(4, 4, 70, 30), "■", font);
              }));

    MoveBoxTo(Bounds(6, 5, 70, 50));
    // Moving to a box 50 high redraws the text at 40 points.
    EXPECT_EQ(form.Form3->FontDialog1.Font.Size(), 40);
    EXPECT_EQ(Picture().Canvas().Font.Size(), 40);
    font.SetSize(40);
    EXPECT_EQ(Pixels(Picture()), OriginalWith([&](TBitmap& b) {
                  DrawHaloText(b.Canvas(), Bounds(6, 5, 70, 50), "■", font);
              }));
}

TEST_F(EditWindowTest, TextInkIsWhiteHaloAndTextColourInsideTheBox) {
    LoadCutOut(*MakeSolid(80, 60, RGB(0x80, 0x80, 0x80)));
    PlaceBox(Bounds(10, 10, 60, 40));
    AnswerTextDialog(QStringLiteral("■"), true);
    form.T1Click();
    int white = 0;
    int text = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            const TColor pixel = PixelAt(Picture(), x, y);
            white += pixel == clWhite;
            // The text dialog was answered without choosing a colour, so the text comes out black.
            text += pixel == clBlack;  // the window text colour
            if (pixel != RGB(0x80, 0x80, 0x80)) {
                // All ink lies at or beyond one pixel before the box's top-left corner (10, 10).
                EXPECT_TRUE(x >= 9 && y >= 9) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(text, 100);
}

// A small picture file of one colour.
class InsertPictureTest : public EditWindowTest {
  protected:
    InsertPictureTest() {
        picturePath = directory.filePath(QStringLiteral("red.bmp")).toStdString();
        // The 4 × 3 red file lives in a temporary directory that is removed with the fixture.
        MakeSolid(4, 3, clRed)->SaveToFile(picturePath);
    }
    void RightClickPicture() {
        // A right press and release on the picture, as done before N1 is triggered in these tests.
        form.Image1MouseDown(form.Image1, mbRight, {}, 1, 1);
        form.Image1MouseUp(form.Image1, mbRight, {}, 1, 1);
    }
    std::vector<TColor> OriginalWithRedAt(int left, int top) {
        return OriginalWith([&](TBitmap& b) {
            for (int y = top; y < top + 3; ++y)
                for (int x = left; x < left + 4; ++x)
                    b.Canvas().SetPixel(x, y, clRed);
        });
    }

    QTemporaryDir directory;
    std::string picturePath;
};

TEST_F(InsertPictureTest, PictureIsDrawnAtTheBoxAndFollowsIt) {
    PlaceBox(Bounds(10, 20, 30, 30));
    RightClickPicture();
    dialogs->openAnswers.push_back({true, picturePath});
    // The picture is drawn at the box's top-left corner with its own 4 × 3 size.
    form.N1->trigger();
    EXPECT_EQ(dialogs->openShown, 1);
    EXPECT_EQ(form.LastAction(), baPicture);
    EXPECT_EQ(Pixels(Picture()), OriginalWithRedAt(10, 20));

    MoveBoxTo(Bounds(50, 40, 30, 30));
    // Moving the box redraws from the chosen file without showing the open dialog again.
    EXPECT_EQ(dialogs->openShown, 1);
    EXPECT_EQ(Pixels(Picture()), OriginalWithRedAt(50, 40));
}

TEST_F(InsertPictureTest, NonLeftClickOnPictureOrBoxAlwaysShowsTheOpenDialog) {
    dialogs->openAnswers.push_back({true, picturePath});
    dialogs->openAnswers.push_back({true, picturePath});
    RightClickPicture();
    form.N1->trigger();
    form.SelShape1MouseDown(form.SelShape1, mbRight, {}, 1, 1);
    form.SelShape1MouseUp(form.SelShape1, mbRight, {}, 1, 1);
    // The second right click, on the box this time, shows the open dialog again even though a file
    // was already chosen.
    form.N1->trigger();
    EXPECT_EQ(dialogs->openShown, 2);
}

// The undo state stays the picture from before the mosaic.
TEST_F(InsertPictureTest, CancelledOpenDialogChangesNothing) {
    PlaceBox(Bounds(5, 5, 12, 7));
    form.M1Click();
    const auto mosaic = Pixels(Picture());
    RightClickPicture();
    // No open answer is queued, so the dialog is cancelled. The right click has already committed
    // the mosaic, which is why LastAction is baCommitted.
    form.N1->trigger();
    EXPECT_EQ(dialogs->openShown, 1);
    EXPECT_EQ(Pixels(Picture()), mosaic);
    EXPECT_EQ(Pixels(UndoPicture()), Pixels(*original));
    EXPECT_EQ(form.LastAction(), baCommitted);
    form.U1Click();
    EXPECT_EQ(Pixels(Picture()), Pixels(*original));
}

TEST_F(InsertPictureTest, PictureThatCannotBeLoadedLeavesTheWindowAsItWas) {
    const std::string unreadable = directory.filePath(QStringLiteral("bad.bmp")).toStdString();
    // The 14 bytes are the whole literal: a file that starts like a bitmap but is not one.
    TFileStream(unreadable, fmCreate).WriteBuffer("BMnot a bitmap", 14);
    const std::string unknown = directory.filePath(QStringLiteral("red.xyz")).toStdString();
    MakeSolid(4, 3, clRed)->SaveToFile(unknown);
    const std::string missing = directory.filePath(QStringLiteral("gone.bmp")).toStdString();

    PlaceBox(Bounds(5, 5, 12, 7));
    form.M1Click();
    const auto mosaic = Pixels(Picture());
    // Each of the three bad files must give exactly one error message and leave the picture, the
    // undo copy and LastAction as they were.
    for (const std::string& file : {unreadable, unknown, missing}) {
        SCOPED_TRACE(file);
        RightClickPicture();
        dialogs->openAnswers.push_back({true, file});
        dialogs->messages.clear();
        form.N1->trigger();
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].type, mtError);
        EXPECT_FALSE(dialogs->messages[0].text.empty());
        EXPECT_EQ(Pixels(Picture()), mosaic);
        EXPECT_EQ(Pixels(UndoPicture()), Pixels(*original));
        EXPECT_EQ(form.LastAction(), baCommitted);
    }
}

TEST_F(InsertPictureTest, PictureFileGoneWhenTheBoxMovesIsReported) {
    PlaceBox(Bounds(10, 20, 30, 30));
    RightClickPicture();
    dialogs->openAnswers.push_back({true, picturePath});
    form.N1->trigger();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(picturePath)));
    // The press and release go through the shape's OnMouseDown and OnMouseUp handlers. By then the
    // file is gone, so redrawing the picture reports one error, and LastAction stays baPicture.
    form.SelShape1->OnMouseDown(form.SelShape1, mbLeft, {}, 1, 1);
    PlaceBox(Bounds(50, 40, 30, 30));
    form.SelShape1->OnMouseUp(form.SelShape1, mbLeft, {}, 1, 1);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].type, mtError);
    EXPECT_EQ(form.LastAction(), baPicture);
}

TEST_F(InsertPictureTest, NoFileChosenYetIsAClearError) {
    PlaceBox(Bounds(5, 5, 12, 7));
    form.M1Click();  // something follows the box, so the last file would be used
    const auto mosaic = Pixels(Picture());
    // N1 is triggered without a right click while the mosaic follows. No file has been chosen yet,
    // so an error is shown and the open dialog is not.
    form.N1->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "挿入する画像ファイルがまだ選ばれていません。");
    EXPECT_EQ(dialogs->messages[0].type, mtError);
    EXPECT_EQ(dialogs->openShown, 0);
    EXPECT_EQ(Pixels(Picture()), mosaic);
    EXPECT_EQ(form.LastAction(), baMosaic);
}

TEST(EmptyEditWindowTest, EffectsWithoutACutOutChangeNothing) {
    TScriptedDialogScope dialogs;
    // Without a cut-out, every effect, release and undo must leave Image1's bitmap empty.
    dialogs->colorAnswers.assign(6, {true, clRed});
    TForm2 form;
    form.M1Click();
    form.W3Click();
    form.N2Click();
    form.R2Click();
    form.N3Click();
    form.SelShape1MouseUp(form.SelShape1, mbLeft, {}, 0, 0);
    AnswerNextModal<TForm3>([](TForm3* dialog) {
        dialog->Edit1->setPlainText(QStringLiteral("x"));
        dialog->Button2->click();
    });
    form.T1Click();
    form.SelShape1MouseUp(form.SelShape1, mbLeft, {}, 0, 0);
    form.U1Click();
    EXPECT_TRUE(form.Image1->Picture().Bitmap().Empty());
}

TEST_F(EditWindowTest, ToolButtonsRunTheirMenuItems) {
    PlaceBox(Bounds(5, 5, 12, 7));
    form.ToolButton1->click();
    EXPECT_EQ(form.LastAction(), baMosaic);
    EXPECT_EQ(Pixels(Picture()),
              OriginalWith([](TBitmap& b) { MosaicRect(b, 5, 5, Bounds(5, 5, 12, 7)); }));
    form.ToolButton5->click();
    EXPECT_EQ(form.LastAction(), baUndone);
    EXPECT_EQ(Pixels(Picture()), Pixels(*original));
    form.ToolButton4->click();
    EXPECT_EQ(form.LastAction(), baCommitted);
    // The text dialog opened by ToolButton2 is closed without applying.
    AnswerTextDialog(QString(), false);
    form.ToolButton2->click();
    EXPECT_EQ(form.Label1->text(), QStringLiteral("99"));
    EXPECT_EQ(form.ToolButton2->toolTip(), QStringLiteral("文字挿入"));
}

TEST_F(EditWindowTest, CtrlZUndoes) {
    form.show();
    form.activateWindow();
    // The shortcut reaches the form only while its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    PlaceBox(Bounds(5, 5, 12, 7));
    form.M1Click();
    QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form.LastAction(), baUndone);
    EXPECT_EQ(Pixels(Picture()), Pixels(*original));
}

// Driven through the mouse as the user does it.
TEST_F(EditWindowTest, DraggingTheBoxWithTheMouseMovesTheMosaic) {
    form.show();
    QApplication::processEvents();
    PlaceBox(Bounds(5, 5, 20, 20));
    form.M1Click();
    QTest::mouseMove(form.SelShape1, QPoint(10, 10));  // inside, away from the edges
    QTest::mousePress(form.SelShape1, Qt::LeftButton, {}, QPoint(10, 10));
    // The press is at (10, 10) and the move to (30, 20), so the box moves by (20, 10), from (5, 5)
    // to (25, 15).
    QTest::mouseMove(form.SelShape1, QPoint(30, 20));
    QTest::mouseRelease(form.SelShape1, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(BoxPlace(), Bounds(25, 15, 20, 20));
    EXPECT_EQ(Pixels(Picture()),
              OriginalWith([](TBitmap& b) { MosaicRect(b, 5, 5, Bounds(25, 15, 20, 20)); }));
}

TEST_F(EditWindowTest, RightClickOpensTheMenuAfterTheBoxHasSeenTheRelease) {
    form.show();
    QApplication::processEvents();
    PlaceBox(Bounds(5, 5, 20, 20));
    QTest::mouseMove(form.SelShape1, QPoint(10, 10));
    // The popup opens after the box has seen the release. So the box's drag has ended, and the
    // move below leaves it in place.
    QTest::mouseClick(form.SelShape1, Qt::RightButton, {}, QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_TRUE(form.PopupMenu1->isVisible());
    EXPECT_EQ(form.LastAction(), baCommitted);
    form.PopupMenu1->hide();
    // The box's drag ended with the release: moving over it does not drag it along.
    QTest::mouseMove(form.SelShape1, QPoint(15, 15));
    EXPECT_EQ(BoxPlace(), Bounds(5, 5, 20, 20));
}

}  // namespace
