/*
 * Drives the trimming workflow: a picture is opened, dropped or pasted into a full-resolution
 * working image, shown at a zoom factor, and the part of the shown picture under the selection box
 * becomes the cut-out in the edit window, from where it can be copied. The fixture's Open,
 * WritePicture and Enter helpers act as the user does; Box and Fields read the box and the four
 * fields, Shown the displayed bitmap, and CutOut the edit window's picture. Distinct(x, y) gives
 * the colour WritePicture puts at each pixel, so any pixel can be traced back to its place in the
 * file. Tests that change the registered picture formats put them back before they end.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "Jpeg.h"
#include "MainWindowFixture.h"
#include "Picture.h"
#include "PictureFormats.h"
#include "Zoom.h"

namespace {

using Trimming = MainWindowTest;

TEST_F(Trimming, OpeningShowsThePictureAtFullSizeWithABoxOfAtMost100) {
    const struct {
        int width;
        int height;
        TBox fields;
    } cases[] = {
        {300, 200, {0, 0, 100, 100}},
        {40, 70, {0, 0, 40, 70}},
        {150, 99, {0, 0, 100, 99}},
        {1, 1, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The first entry is chosen first, so the check below shows that opening sets the combo
        // back to 100 %.
        form->ComboBox1->setCurrentIndex(0);
        Open(WritePicture("picture.bmp", c.width, c.height));
        EXPECT_EQ(Status(), "W:" + std::to_string(c.width) + " H:" + std::to_string(c.height));
        EXPECT_EQ(form->Image1->Width(), c.width);
        EXPECT_EQ(form->Image1->Height(), c.height);
        EXPECT_EQ(ComboText(), "100%");
        EXPECT_EQ(form->ComboBox1->currentIndex(), 3);
        // Each side of the box is the picture's side capped at 100: 150 × 99 gives 100 × 99, and 1
        // × 1 gives 1 × 1.
        EXPECT_EQ(Fields(), c.fields);
        EXPECT_EQ(Box().Width, c.fields.Width);
        EXPECT_EQ(Box().Height, c.fields.Height);
        EXPECT_EQ(form->Trimming.WorkBitmap().Width(), c.width);
        EXPECT_EQ(form->Trimming.WorkBitmap().Height(), c.height);
        // The last pixel matches the file's, so the picture is shown unscaled.
        EXPECT_EQ(PixelAt(Shown(), c.width - 1, c.height - 1), Distinct(c.width - 1, c.height - 1));
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

// Only the fields go back to the origin; the box keeps its place, and no cut-out is made.
TEST_F(Trimming, OpeningMovesTheFieldsNotTheBoxAndClearsTheEditWindow) {
    Open(WritePicture("first.bmp", 300, 200));
    // RefreshCutOut cuts under the moved box, so there is a cut-out and a visible edit window to
    // be cleared.
    form->SelShape1->setGeometry(30, 40, 60, 50);
    form->RefreshCutOut();
    ASSERT_NE(CutOut(), nullptr);
    ASSERT_TRUE(form->Form2->isVisible());

    Open(WritePicture("second.bmp", 250, 150));
    // The box keeps its left and top from before but takes the 100 × 100 size again.
    EXPECT_EQ(Box(), (TBox{30, 40, 100, 100}));
    EXPECT_EQ(Fields(), (TBox{0, 0, 100, 100}));
    EXPECT_EQ(CutOut(), nullptr);
    EXPECT_EQ(form->Form2->Image1->Width(), 0);
    EXPECT_EQ(form->Form2->Image1->Height(), 0);
}

// After another picture is opened or pasted, neither undo nor a release of the edit window's
// box brings back a cut-out of the picture before, and nothing follows the box.
TEST_F(Trimming, OpeningOrPastingForgetsTheEditWindowsUndoAndItsFollowingEffect) {
    auto pasted = MakeBitmap(70, 50, [](int x, int y) { return RGB(x, y, 7); });
    for (const bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "paste" : "open");
        Open(WritePicture("first.bmp", 300, 200));
        form->I1->trigger();
        form->Form2->SelShape1->setGeometry(0, 0, 30, 30);
        // Edits the cut-out in the edit window, so it differs from the edit window's undo copy.
        form->Form2->M1Click();
        const std::vector<TColor> before = CutOutPixels();
        // Without this difference an undo would restore the same pixels and the checks below would
        // prove nothing.
        ASSERT_NE(before, Pixels(form->Form2->Image2->Picture().Bitmap()));
        if (paste) {
            Clipboard().Assign(pasted.get());
            form->N1->trigger();
        } else {
            Open(WritePicture("second.bmp", 250, 150));
        }
        EXPECT_EQ(form->Form2->LastAction(), baCommitted);
        // The undo copy is dropped along with the last action.
        EXPECT_EQ(form->Form2->Image2->Picture().Graphic(), nullptr);
        // A click on the edit window's box is a press and a release; the release must not cut
        // anything from the old picture.
        QTest::mouseClick(form->Form2->SelShape1, Qt::LeftButton, {}, QPoint(10, 10));
        form->Form2->U1->trigger();
        // Opening empties the edit window; pasting leaves it showing what it showed.
        if (paste) {
            ASSERT_NE(CutOut(), nullptr);
            EXPECT_EQ(CutOutPixels(), before);
        } else {
            EXPECT_EQ(CutOut(), nullptr);
            // After an open there is no cut-out, so copy puts no bitmap on the clipboard.
            form->N3->trigger();
            EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));
        }
    }
}

// A stand-in for the picture loader's JPEG decoder that gives a 1 × 1 bitmap, so that a file
// that went through the loader shows it.
class TLoaderMark : public TBitmap {
  public:
    // The class name is what the test unregisters it by once it is done.
    std::string ClassName() const override { return "TLoaderMark"; }
    // Ignores the stream's content, so any file decoded through this class shows as 1 × 1.
    void LoadFromStream(TStream&) override { SetSize(1, 1); }
};

TEST_F(Trimming, JpgOfAnyCaseIsDecodedAsJpegAndJpegThroughTheLoader) {
    // Registers the marking decoder for both extensions, so a file that is passed to the loader
    // shows 1 × 1.
    for (const char* extension : {"jpg", "jpeg"})
        TPicture::RegisterFileFormat(extension, "mark",
                                     [] { return std::make_unique<TLoaderMark>(); });
    auto jpeg = MakeBitmap(40, 30, [](int, int) { return RGB(200, 100, 50); });
    TJPEGImage encoder;
    encoder.Assign(jpeg.get());
    for (const char* name : {"photo.JPG", "photo.jpeg"})
        encoder.SaveToFile(Path(name));

    Open(Path("photo.JPG"));
    // The full 40 × 30 size shows the upper-case .JPG was decoded as JPEG and not through the
    // loader.
    EXPECT_EQ(Status(), "W:40 H:30");
    Open(Path("photo.jpeg"));
    EXPECT_EQ(Status(), "W:1 H:1");
    // Removes the marking class and registers the normal formats again, so later tests load JPEG
    // files as usual.
    TPicture::UnregisterGraphicClass("TLoaderMark");
    RegisterPictureFormats();
}

TEST_F(Trimming, AFileThatCannotBeReadChangesNothing) {
    const std::string good = WritePicture("good.bmp", 120, 90);
    Open(good);
    // The bitmap file starts like a bitmap but holds no valid data; the JPEG file holds plain
    // text.
    std::ofstream(Path("broken.bmp"), std::ios::binary) << "BM not a bitmap";
    std::ofstream(Path("broken.jpg"), std::ios::binary) << "not a jpeg";
    for (const char* name : {"broken.bmp", "broken.jpg", "missing.png", "drawing.emf"}) {
        SCOPED_TRACE(name);
        dialogs->messages.clear();
        Open(Path(name));
        // Each failure shows exactly one error message.
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].type, mtError);
        EXPECT_EQ(Status(), "W:120 H:90");
        EXPECT_EQ(form->Trimming.WorkBitmap().Width(), 120);
        EXPECT_EQ(Shown().Width(), 120);
        // No override cursor may remain after a failed load.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(Trimming, CancellingTheOpenDialogOpensNothing) {
    dialogs->openAnswers.push_back({false, ""});
    form->Open1->trigger();
    // The open dialog was shown exactly once and answered with cancel.
    EXPECT_EQ(dialogs->openShown, 1);
    EXPECT_EQ(form->Image1->Picture().Graphic(), nullptr);
    EXPECT_EQ(form->OpenPictureDialog1.FileName, "");
    EXPECT_TRUE(form->OpenPictureDialog1.ShowPreview);
}

TEST_F(Trimming, DroppedFilesOpenTheFirstAndRefuseIcons) {
    const std::string first = WritePicture("first.bmp", 64, 48);
    const std::string second = WritePicture("second.bmp", 32, 16);
    // Only the first of the dropped files is opened.
    form->WMDropFiles({first, second});
    EXPECT_EQ(Status(), "W:64 H:48");

    for (const char* icon : {"mark.ico", "MARK.ICO"}) {
        // An icon is refused whatever the case of its extension, and the picture after it in the
        // drop is not opened in its place.
        form->WMDropFiles({Path(icon), second});
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, "拡張子 .～ico の画像形式は処理できません.");
        EXPECT_EQ(dialogs->messages[0].type, mtError);
        EXPECT_EQ(dialogs->messages[0].buttons, mbOK);
        // The picture opened before stays shown.
        EXPECT_EQ(Status(), "W:64 H:48");
        dialogs->messages.clear();
    }
}

// A drop arrives as the desktop delivers it: local file addresses.
TEST_F(Trimming, TheShownWindowTakesDroppedFiles) {
    EXPECT_TRUE(form->acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(WritePicture("a.bmp", 20, 10)))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    // The window must accept the enter event, or no drop would follow.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(Status(), "W:20 H:10");
}

TEST_F(Trimming, ZoomingWithNothingOpenOnlyShows150) {
    for (QAction* item : {form->B2, form->N25G1}) {
        item->trigger();
        // With nothing open both the 300 % and the 25 % items leave the combo on its third entry,
        // 150 %, and change nothing else.
        EXPECT_EQ(ComboText(), "150%");
        EXPECT_EQ(form->ComboBox1->currentIndex(), 2);
        EXPECT_EQ(form->Image1->Picture().Graphic(), nullptr);
        EXPECT_EQ(Box(), (TBox{0, 0, 100, 100}));
        EXPECT_EQ(Fields(), (TBox{0, 0, 100, 100}));
        EXPECT_FALSE(form->Form2->isVisible());
        EXPECT_EQ(Status(), "");
    }
}

TEST_F(Trimming, ZoomResamplesTheWorkingImageAndResetsTheBox) {
    Open(WritePicture("picture.bmp", 120, 90));
    const struct {
        QAction* item;
        int width;
        int height;
    } cases[] = {
        {form->B2, 360, 270},    {form->N2, 240, 180},  {form->N150C1, 180, 135},
        {form->N100C1, 120, 90}, {form->N75D1, 90, 67}, {form->N50E1, 60, 45},
        {form->N25G1, 30, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The box is moved before each zoom so that its reset to the origin can be seen.
        form->SelShape1->setGeometry(7, 8, 9, 10);
        c.item->trigger();
        EXPECT_EQ(Shown().Width(), c.width);
        EXPECT_EQ(Shown().Height(), c.height);
        EXPECT_EQ(Shown().PixelFormat(), pf24bit);
        EXPECT_EQ(form->Image1->Width(), c.width);
        EXPECT_EQ(form->ScrollBox1->HorzPosition(), 0);
        EXPECT_EQ(form->ScrollBox1->VertPosition(), 0);
        EXPECT_EQ(Box(), (TBox{0, 0, 100, 100}));
        EXPECT_EQ(Fields(), (TBox{0, 0, 100, 100}));
        // The menu leaves the combo as it was.
        EXPECT_EQ(ComboText(), "100%");
        // Each zoom cuts again under the reset box and shows the edit window.
        ASSERT_NE(CutOut(), nullptr);
        EXPECT_EQ(CutOut()->Width(), 100);
        EXPECT_TRUE(form->Form2->isVisible());
    }
    // The working image stays at full resolution.
    EXPECT_EQ(form->Trimming.WorkBitmap().Width(), 120);
}

TEST_F(Trimming, FullSizeZoomEqualsTheWorkingImage) {
    Open(WritePicture("picture.bmp", 77, 41));
    // Zooming to 300 % and back to 100 % must give the original pixels, so each zoom starts from
    // the working image and not from the shown one.
    form->B2->trigger();
    form->N100C1->trigger();
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 77; ++x)
            ASSERT_EQ(PixelAt(Shown(), x, y), Distinct(x, y)) << x << ", " << y;
}

// A 16-bit picture widens its channels once, as the working image does: the picture just opened
// or pasted and the same picture chosen at 100 % are the same pixels. So do 32-bit pictures.
TEST_F(Trimming, SixteenBitPicturesShowTheWorkingImagesPixels) {
    for (const char* name :
         {"rgb16.bmp", "rgb16-565.bmp", "rgb16bfdef.bmp", "rgb32.bmp", "rgb32bf.bmp"}) {
        for (const bool paste : {false, true}) {
            SCOPED_TRACE(std::string(name) + (paste ? " pasted" : " opened"));
            // Test pictures with 16-bit and 32-bit pixel layouts from the bitmap test suite.
            const std::string path = std::string(ZD_TESTDATA "/bmpsuite/g/") + name;
            if (paste) {
                TBitmap picture;
                picture.LoadFromFile(path);
                Clipboard().Assign(&picture);
                form->N1->trigger();
            } else {
                Open(path);
            }
            const std::vector<TColor> opened = Pixels(Shown());
            // Redrawing at 100 % from the working image must give the same pixels as those shown
            // when the picture arrived.
            form->N100C1->trigger();
            EXPECT_EQ(Pixels(Shown()), opened);
        }
    }
}

// A two-colour palette picture: zooming blends the colours, not the palette indices.
TEST_F(Trimming, PalettePicturesZoomThroughTheirColours) {
    TBitmap picture;
    // A two-pixel picture whose palette holds a red entry and a blue entry.
    picture.Allocate(2, 1, pf8bit, CreatePalette({{255, 0, 0, 0}, {0, 0, 255, 0}}));
    picture.ScanLine(0)[0] = 0;
    picture.ScanLine(0)[1] = 1;
    Open(WriteBitmap("palette.bmp", picture));
    // The working image keeps the 8-bit palette format.
    EXPECT_EQ(form->Trimming.WorkBitmap().PixelFormat(), bbpf8bit);
    // 200 % makes the 2 × 1 picture 4 × 2.
    form->N2->trigger();
    EXPECT_EQ(PixelAt(Shown(), 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(Shown(), 1, 0), RGB(128, 0, 128));  // 127.5 each, to even
    // The last column takes the second colour unmixed.
    EXPECT_EQ(PixelAt(Shown(), 2, 1), RGB(0, 0, 255));
}

TEST_F(Trimming, AQuarterOfAPictureThreePixelsWideCutsNothing) {
    Open(WritePicture("narrow.bmp", 3, 50));
    form->N25G1->trigger();
    // A quarter of 3 is 0.75, which drops to 0, so nothing is shown and nothing is cut; a quarter
    // of 50 is 12.5, giving 12.
    EXPECT_EQ(form->Image1->Width(), 0);
    EXPECT_EQ(form->Image1->Height(), 12);
    EXPECT_EQ(Box(), (TBox{0, 0, 100, 100}));
    EXPECT_EQ(Fields(), (TBox{0, 0, 100, 100}));
    EXPECT_EQ(CutOut(), nullptr);
    EXPECT_FALSE(form->Form2->isVisible());
    // A later zoom still starts from the working image.
    form->N100C1->trigger();
    EXPECT_EQ(form->Image1->Width(), 3);
    // The cut-out keeps the box's 100-pixel width although the picture is only 3 wide.
    EXPECT_EQ(CutOut()->Width(), 100);
}

TEST_F(Trimming, TheComboZoomsByItsEntriesOnly) {
    Open(WritePicture("picture.bmp", 120, 90));
    form->ComboBox1->setFocus();
    // Down moves from the 100 % entry, the fourth, to the fifth, 75 %: 120 becomes 90.
    QTest::keyClick(form->ComboBox1, Qt::Key_Down);  // from "100%" to the next entry
    EXPECT_EQ(ComboText(), "75%");
    EXPECT_EQ(Shown().Width(), 90);

    // Typed text, even one of the entries, does nothing, whether Enter ends it or leaving.
    QLineEdit* edit = form->ComboBox1->lineEdit();
    for (const bool enter : {true, false}) {
        for (const char* typed : {"50%", "80%"}) {
            form->ComboBox1->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            if (enter)
                QTest::keyClick(edit, Qt::Key_Return);
            form->NValEdit2->setFocus();
            EXPECT_EQ(Shown().Width(), 90) << typed;
            // Seven entries still: Enter adds no typed text to the list.
            EXPECT_EQ(form->ComboBox1->count(), 7);
        }
    }
    // Choosing again from the list still zooms.
    form->ComboBox1->setFocus();
    QTest::keyClick(form->ComboBox1, Qt::Key_Up);
    const int index = form->ComboBox1->currentIndex();
    ASSERT_GE(index, 0);
    // The expected width uses the chosen index into the zoom factor table, so the combo's entries
    // must be listed in the table's order.
    EXPECT_EQ(Shown().Width(), ZoomedSize(120, ZoomFactors[static_cast<size_t>(index)]));
}

TEST_F(Trimming, TheComboChangeHandlerZoomsByTheChosenIndex) {
    Open(WritePicture("picture.bmp", 120, 90));
    form->ComboBox1->setCurrentIndex(5);
    form->ComboBox1Change();
    // Index 5 is 50 %: 120 × 0.5 = 60.
    EXPECT_EQ(Shown().Width(), 60);
    form->ComboBox1->setCurrentIndex(-1);
    form->ComboBox1->setEditText(QStringLiteral("75%"));
    form->ComboBox1Change();
    // With no entry chosen the typed 75 % is ignored and the width stays 60.
    EXPECT_EQ(Shown().Width(), 60);
}

// The cut-out is the shown picture under the box: view coordinates plus the scroll offsets.
TEST_F(Trimming, TheCutOutIsTheShownPictureUnderTheBoxAfterScrolling) {
    Open(WritePicture("big.bmp", 900, 700));
    form->N2->trigger();  // 1800 × 1400 shown
    form->ScrollBox1->SetHorzPosition(130);
    form->ScrollBox1->SetVertPosition(95);
    ASSERT_EQ(form->ScrollBox1->HorzPosition(), 130);
    ASSERT_EQ(form->ScrollBox1->VertPosition(), 95);
    Enter(form->NValEdit1, 17);
    Enter(form->NValEdit2, 23);
    // X and Y count from the view's corner, not from the picture's.
    Enter(form->NValEdit3, 141);
    Enter(form->NValEdit4, 129);
    EXPECT_EQ(Box(), (TBox{17, 23, 141, 129}));
    TBitmap& cut = CutOutBitmap();
    ASSERT_EQ(cut.Width(), 141);
    ASSERT_EQ(cut.Height(), 129);
    EXPECT_EQ(cut.PixelFormat(), pf24bit);
    for (int y = 0; y < 129; ++y)
        for (int x = 0; x < 141; ++x)
            ASSERT_EQ(PixelAt(cut, x, y), PixelAt(Shown(), 17 + 130 + x, 23 + 95 + y))
                << x << ", " << y;
    // The undo copy holds the same picture.
    TBitmap& backup = form->Form2->Image2->Picture().Bitmap();
    EXPECT_EQ(PixelAt(backup, 140, 128), PixelAt(cut, 140, 128));
    EXPECT_EQ(form->Form2->Image1->Width(), 141);
    EXPECT_EQ(form->Form2->Image1->Height(), 129);
    EXPECT_TRUE(form->Form2->isVisible());
}

// The part of a box beyond the picture's edge stays white in the cut-out.
TEST_F(Trimming, ABoxReachingPastThePictureCutsWhiteThere) {
    Open(WritePicture("picture.bmp", 120, 90));
    Enter(form->NValEdit1, 119);
    // The height is 90 because the picture is only 90 high; the width stays 100.
    EXPECT_EQ(Box(), (TBox{119, 0, 100, 90}));
    EXPECT_EQ(PixelAt(CutOutBitmap(), 0, 0), Distinct(119, 0));
    // Only column 0 lies on the picture, at x = 119; column 1 would be x = 120, past the right
    // edge.
    EXPECT_EQ(PixelAt(CutOutBitmap(), 1, 0), clWhite);
    Enter(form->NValEdit2, 89);
    EXPECT_EQ(PixelAt(CutOutBitmap(), 0, 0), Distinct(119, 89));
    EXPECT_EQ(PixelAt(CutOutBitmap(), 0, 1), clWhite);
    // With Y at 89 only the cut-out's first row lies on the picture, so its far corner is white.
    EXPECT_EQ(PixelAt(CutOutBitmap(), 99, 89), clWhite);
}

// Room for the toolbar above the cut-out and for the whole cut-out beside it: no scroll bars,
// no toolbar button out of sight; a cut-out taller than the screen gets the screen's height.
TEST_F(Trimming, TheEditWindowFitsItsToolbarAndTheWholeCutOut) {
    const QRect available = form->screen()->availableGeometry();
    const struct {
        int width;
        int height;
    } cases[] = {{20, 10}, {141, 129}, {300, 280}, {100, available.height() + 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Open(WritePicture("picture.bmp", c.width, c.height));
        form->A1->trigger();
        ASSERT_EQ(CutOut()->Height(), c.height);
        QApplication::processEvents();
        TForm2& edit = *form->Form2;
        for (QToolButton* button :
             {edit.ToolButton1, edit.ToolButton2, edit.ToolButton4, edit.ToolButton5}) {
            EXPECT_TRUE(button->isVisible()) << button->toolTip().toStdString();
            EXPECT_TRUE(edit.ToolBar1->rect().contains(button->geometry()));
        }
        EXPECT_TRUE(edit.rect().contains(edit.ToolBar1->geometry()));
        const QRect whole = edit.frameGeometry();
        // A cut-out under half the available height fits without any scroll range; a taller one
        // may scroll vertically but never horizontally, and the window stays within the screen's
        // height.
        if (c.height < available.height() / 2) {
            EXPECT_EQ(edit.ScrollBox1->horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(edit.ScrollBox1->verticalScrollBar()->maximum(), 0);
        } else {
            EXPECT_EQ(edit.ScrollBox1->horizontalScrollBar()->maximum(), 0);
            EXPECT_LE(whole.height(), available.height());
        }
        EXPECT_LE(whole.width(), available.width());
    }
}

TEST_F(Trimming, AWideCutOutGivesTheEditWindowTwoFifthsOfTheScreen) {
    const QRect screen = form->screen()->geometry();
    Open(WritePicture("wide.bmp", screen.width() / 2 + 10, 60));
    form->A1->trigger();
    EXPECT_EQ(CutOut()->Width(), screen.width() / 2 + 10);
    // Two fifths with integer division first, as for the main window.
    EXPECT_EQ(form->Form2->width(), screen.width() / 5 * 2);
    EXPECT_EQ(form->Form2->height(), screen.height() / 5 * 2);
}

TEST_F(Trimming, TypedValuesBeyondThePictureAreBroughtBack) {
    Open(WritePicture("picture.bmp", 200, 150));
    Enter(form->NValEdit1, 500);  // beyond the width: width − box width
    // On a 200 × 150 picture, X = 500 is past the width, so it becomes 200 − 100 = 100.
    EXPECT_EQ(Box(), (TBox{100, 0, 100, 100}));
    EXPECT_EQ(Fields(), (TBox{100, 0, 100, 100}));
    Enter(form->NValEdit2, 151);
    // 151 is past the height of 150, so Y becomes 150 − 100 = 50.
    EXPECT_EQ(Box(), (TBox{100, 50, 100, 100}));
    Enter(form->NValEdit3, 9999);
    // A width past the picture is brought back to the picture's own width, 200, not to what is
    // left right of X.
    EXPECT_EQ(Box(), (TBox{100, 50, 200, 100}));
    Enter(form->NValEdit4, 150);  // not beyond: taken as it is
    EXPECT_EQ(Box(), (TBox{100, 50, 200, 150}));
    Enter(form->NValEdit1, 199);  // only the field's own value is tested
    // 199 is not past the width of 200 and is kept, although the box now runs past the right edge.
    EXPECT_EQ(Box(), (TBox{199, 50, 200, 150}));
    EXPECT_EQ(CutOut()->Width(), 200);
}

// With a box wider than the picture the position comes out negative and goes to 0.
TEST_F(Trimming, APositionBroughtBackBelowZeroStartsAtTheEdge) {
    Open(WritePicture("small.bmp", 50, 40));
    form->I1->trigger();
    ASSERT_EQ(Box(), (TBox{0, 0, 100, 100}));
    Enter(form->NValEdit1, 80);
    // 80 is past the width of 50, so X becomes 50 − 100 = −50, which is raised to 0.
    EXPECT_EQ(Box(), (TBox{0, 0, 100, 100}));
    EXPECT_EQ(Fields(), (TBox{0, 0, 100, 100}));
}

TEST_F(Trimming, ResetSelectAllAndDoubleClickPlaceTheBox) {
    Open(WritePicture("picture.bmp", 900, 700));
    form->ScrollBox1->SetHorzPosition(40);
    form->ScrollBox1->SetVertPosition(30);
    // Scrolled 40 right, the picture's left edge is at −40 in the view.
    ASSERT_EQ(form->Image1->Left(), -40);

    // Reset puts the box on the picture's corner, which lies outside the view: back to 0.
    form->I1->trigger();
    EXPECT_EQ(Box(), (TBox{0, 0, 100, 100}));
    // The box at the view's corner lies over picture pixel (40, 30), the scroll offset.
    EXPECT_EQ(PixelAt(CutOutBitmap(), 0, 0), Distinct(40, 30));

    form->A1->trigger();
    // Select-all scrolls back to the origin and puts the box over the whole picture.
    EXPECT_EQ(form->ScrollBox1->HorzPosition(), 0);
    EXPECT_EQ(Box(), (TBox{0, 0, 900, 700}));
    EXPECT_EQ(Fields(), (TBox{0, 0, 900, 700}));
    EXPECT_EQ(CutOut()->Width(), 900);
    EXPECT_EQ(PixelAt(CutOutBitmap(), 899, 699), Distinct(899, 699));

    // A double click only moves the box and the fields; the cut-out stays.
    QTest::mouseDClick(form->Image1, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(Box(), (TBox{0, 0, 100, 100}));
    EXPECT_EQ(Fields(), (TBox{0, 0, 100, 100}));
    EXPECT_EQ(CutOut()->Width(), 900);
}

TEST_F(Trimming, ADoubleClickOnTheEmptyViewPutsTheBoxAtTheOrigin) {
    Open(WritePicture("small.bmp", 40, 30));
    form->SelShape1->setGeometry(20, 30, 40, 50);
    // The click lands on the view right of the 40 × 30 picture.
    QTest::mouseDClick(form->ScrollBox1->Viewport(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(Box(), (TBox{0, 0, 100, 100}));
    EXPECT_EQ(Fields(), (TBox{0, 0, 100, 100}));
}

// Releasing a box that reaches past the picture's right or bottom edge ends it there.
TEST_F(Trimming, ReleasingTheBoxKeepsItOnThePicture) {
    Open(WritePicture("picture.bmp", 200, 150));
    const struct {
        TBox before;
        TBox after;
    } cases[] = {
        {{150, 10, 100, 50}, {150, 10, 50, 50}},
        {{10, 120, 50, 60}, {10, 120, 50, 30}},
        {{180, 140, 50, 60}, {180, 140, 20, 10}},
        {{20, 20, 60, 60}, {20, 20, 60, 60}},
        {{201, 20, 60, 60}, {201, 20, 60, 60}},
        // Starting on the edge itself the box keeps no width at all.
        {{200, 20, 60, 60}, {200, 20, 0, 60}},
    };
    for (const auto& c : cases) {
        form->SelShape1->setGeometry(c.before.Left, c.before.Top, c.before.Width, c.before.Height);
        // The click is a press and a release on the box; the release applies it.
        QTest::mouseClick(form->SelShape1, Qt::LeftButton, {}, QPoint(15, 15));
        EXPECT_EQ(Box(), c.after) << c.before;
        EXPECT_EQ(Fields(), c.after) << c.before;
    }
    // The last box, with no width, leaves the cut-out 60 wide.
    EXPECT_EQ(CutOut()->Width(), 60);
}

TEST_F(Trimming, DraggingThePictureScrollsTheView) {
    Open(WritePicture("big.bmp", 1500, 1200));
    QTest::mousePress(form->Image1, Qt::LeftButton, {}, QPoint(300, 250));
    QTest::mouseMove(form->Image1, QPoint(260, 220));
    // Moving from (300, 250) to (260, 220) scrolls by the difference, 40 across and 30 down.
    EXPECT_EQ(form->ScrollBox1->HorzPosition(), 40);
    EXPECT_EQ(form->ScrollBox1->VertPosition(), 30);
    // The picture moved with the view: the pointer is over the same picture point again.
    QTest::mouseMove(form->Image1, QPoint(300, 250));
    EXPECT_EQ(form->ScrollBox1->HorzPosition(), 40);
    QTest::mouseRelease(form->Image1, Qt::LeftButton, {}, QPoint(300, 250));
    // After the release, moving the pointer scrolls nothing.
    QTest::mouseMove(form->Image1, QPoint(100, 100));
    EXPECT_EQ(form->ScrollBox1->HorzPosition(), 40);
    EXPECT_EQ(form->ScrollBox1->VertPosition(), 30);
}

TEST_F(Trimming, CopyPutsTheCutOutOnTheClipboard) {
    Clipboard().SetAsText("before");
    form->N3->trigger();
    // Copying with nothing open takes the text off the clipboard and puts no picture there.
    EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
    EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));

    Open(WritePicture("picture.bmp", 120, 90));
    Enter(form->NValEdit1, 10);
    form->N3->trigger();
    ASSERT_TRUE(Clipboard().HasFormat(CF_BITMAP));
    TBitmap copied;
    copied.Assign(&Clipboard());
    // With X at 10 the cut-out is 100 wide and 90 high, the picture's full height.
    EXPECT_EQ(copied.Width(), 100);
    EXPECT_EQ(PixelAt(copied, 0, 0), Distinct(10, 0));
    // Cut-out pixel (99, 89) is picture pixel (10 + 99, 89).
    EXPECT_EQ(PixelAt(copied, 99, 89), Distinct(109, 89));
}

// Copy takes the edit window's picture as the user has changed it, not the cut-out as made.
TEST_F(Trimming, CopyTakesTheEditedPicture) {
    Open(WritePicture("picture.bmp", 120, 90));
    Enter(form->NValEdit1, 10);
    const std::vector<TColor> cut = CutOutPixels();
    form->Form2->SelShape1->setGeometry(5, 5, 40, 30);
    // The first edit changes the cut-out's pixels under the edit window's box.
    form->Form2->M1->trigger();
    // The colour dialog is answered with red for the next edit.
    dialogs->colorAnswers.push_back({true, clRed});
    form->Form2->SelShape1->setGeometry(50, 40, 20, 20);
    form->Form2->W3->trigger();
    const std::vector<TColor> edited = CutOutPixels();
    ASSERT_NE(edited, cut);
    // Pixel (60, 50) lies inside the filled box at 50, 40.
    ASSERT_EQ(PixelAt(CutOutBitmap(), 60, 50), clRed);

    form->N3->trigger();
    ASSERT_TRUE(Clipboard().HasFormat(CF_BITMAP));
    TBitmap copied;
    copied.Assign(&Clipboard());
    ASSERT_EQ(copied.Width(), CutOutBitmap().Width());
    ASSERT_EQ(copied.Height(), CutOutBitmap().Height());
    // The clipboard holds the edited pixels, not those first cut.
    EXPECT_EQ(Pixels(copied), edited);
}

TEST_F(Trimming, PasteShowsTheClipboardPictureAndKeepsTheBox) {
    form->N1->trigger();
    // An empty clipboard gives one message and shows nothing.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "クリップボードに画像が入っていません。");
    EXPECT_EQ(form->Image1->Picture().Graphic(), nullptr);

    Open(WritePicture("picture.bmp", 120, 90));
    form->SelShape1->setGeometry(30, 20, 60, 40);
    // The first entry is chosen so that the check below shows paste sets the combo back to 100 %.
    form->ComboBox1->setCurrentIndex(0);
    auto pasted = MakeBitmap(70, 50, [](int x, int y) { return RGB(x, y, 7); });
    Clipboard().Assign(pasted.get());
    form->N1->trigger();
    // No second message: the paste succeeded.
    EXPECT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(Box(), (TBox{30, 20, 60, 40}));
    EXPECT_EQ(Fields(), (TBox{0, 0, 100, 100}));
    EXPECT_EQ(ComboText(), "100%");
    // The status still reads the opened picture's size; paste does not change it.
    EXPECT_EQ(Status(), "W:120 H:90");
    EXPECT_EQ(form->Image1->Width(), 70);
    EXPECT_EQ(PixelAt(Shown(), 69, 49), RGB(69, 49, 7));
    EXPECT_EQ(form->Trimming.WorkBitmap().Width(), 70);
    form->N2->trigger();
    // The pasted picture becomes the working image: 200 % of 70 is 140.
    EXPECT_EQ(Shown().Width(), 140);
}

TEST_F(Trimming, ABrokenClipboardPictureChangesNothing) {
    Open(WritePicture("picture.bmp", 120, 90));
    HGLOBAL broken = GlobalAlloc(GMEM_MOVEABLE, 12);
    // Twelve bytes of 0xFF put on the clipboard as a device-independent bitmap cannot be read as a
    // picture.
    std::fill(broken->bytes_.begin(), broken->bytes_.end(), uint8_t{0xFF});
    Clipboard().SetAsHandle(CF_DIB, broken);
    form->N1->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].type, mtError);
    EXPECT_EQ(Shown().Width(), 120);
    EXPECT_EQ(form->Trimming.WorkBitmap().Width(), 120);
    // The failed paste leaves no override cursor and no change.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Trimming, OperationsOnBigPicturesLeaveNoBusyCursor) {
    Open(WritePicture("picture.bmp", 640, 480));
    form->N50E1->trigger();
    form->A1->trigger();
    form->N1->trigger();
    // After a zoom, a select-all and a paste on a 640 × 480 picture no override cursor remains.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
