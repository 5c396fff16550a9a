/*
 * Checks the main window's fixed set-up and its life from creation to close: title, size and font,
 * menus and toolbar, the exact layout geometry, the group boxes as drawn, the fields, the zoom
 * combo, the selection box's pen, the dialogs' filters, the settings read when the window is made
 * and when it is activated and written when it closes, exit, the about box and help failures. Most
 * tests use the fixture's window `form` and its `dialogs` object. Tests push answers onto
 * `dialogs` before the dialog is raised, and read back any messages the window showed from
 * `dialogs->messages`, so no real modal dialog blocks a test. The `Program` tests start the built
 * executable named by `ZD_PROGRAM` as a separate process.
 */
#include <QAction>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "ModalAnswer.h"

namespace {

TEST_F(MainWindowTest, StartsAtFourFifthsOfTheScreenCentredAndCloses) {
    const QRect screen = form->screen()->geometry();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zodidir"));
    // Integer division comes first, so the size is a whole number of fifths: a screen 1366 wide
    // gives 1366 / 5 = 273, then 273 × 4 = 1092, not a rounded 1092.8.
    EXPECT_EQ(form->ClientWidth(), screen.width() / 5 * 4);
    EXPECT_EQ(form->ClientHeight(), screen.height() / 5 * 4);
    // Centred as far as the frame, which the desktop adds around the window, allows.
    const QPoint offset = form->frameGeometry().center() - screen.center();
    // The Manhattan length is |dx| + |dy|, so the centres may differ by up to 8 pixels in total
    // over both axes.
    EXPECT_LE(offset.manhattanLength(), 8) << offset.x() << ", " << offset.y();

    // close() returns true only when the close was accepted, which is what lets the window be
    // hidden next.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowTest, UsesTheJapaneseUiFontAt12Pixels) {
    EXPECT_EQ(form->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(form->font().pixelSize(), 12);
    // QFontInfo reports the family the font actually resolved to on this machine, so this check
    // passes only where that font is installed; the two checks above compare the font only as
    // requested.
    EXPECT_EQ(QFontInfo(form->font()).family(), QStringLiteral("IPAPGothic"));
}

TEST_F(MainWindowTest, StartsWithNothingShownAndTheBoxAtTheOrigin) {
    EXPECT_EQ(form->Image1->Picture().Graphic(), nullptr);
    EXPECT_EQ(form->Image1->Width(), 0);
    EXPECT_EQ(form->Image1->Height(), 0);
    // These are the reset values that many other tests compare against: box and fields at 0, 0
    // with a 100 × 100 size.
    EXPECT_EQ(Box(), (TBox{0, 0, 100, 100}));
    EXPECT_EQ(Fields(), (TBox{0, 0, 100, 100}));
    EXPECT_EQ(Status(), "");
    // An empty working bitmap means no picture has been loaded into the trimming state yet.
    EXPECT_EQ(form->Trimming.WorkBitmap().Width(), 0);
    EXPECT_FALSE(form->Form2->isVisible());
}

TEST_F(MainWindowTest, MenusCarryTheirCaptionsAndShortcuts) {
    const QList<QAction*> menus = form->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), "ファイル(&F)");
    EXPECT_EQ(menus[1]->text(), "編集(&E)");
    EXPECT_EQ(menus[2]->text(), "ヘルプ(&H)");
    EXPECT_EQ(form->B1->title(), "表示倍率(&R)");
    // The zoom submenu's own action must be the last entry of the edit menu, so the submenu sits
    // at that menu's end.
    EXPECT_EQ(form->B1->menuAction(), form->Edit1->actions().back());

    const struct {
        QAction* item;
        QMenu* menu;
        const char* caption;
        const char* shortcut;
    } items[] = {
        {form->Open1, form->File1, "開く(&O)", "Ctrl+O"},
        {form->Save1, form->File1, "保存(&S)", "Ctrl+S"},
        {form->N3, form->File1, "クリップボードにコピー(&C)", "Ctrl+C"},
        {form->Exit1, form->File1, "終了(&X)", ""},
        {form->N1, form->Edit1, "クリップボードから貼り付け(&P)", "Ctrl+V"},
        {form->A1, form->Edit1, "全選択(&A)", "Ctrl+A"},
        {form->I1, form->Edit1, "選択ボックスを初期値にする(&I)", "Ctrl+D"},
        {form->B2, form->B1, "300%(&A)", ""},
        {form->N2, form->B1, "200%(&B)", ""},
        {form->N150C1, form->B1, "150%(&C)", ""},
        {form->N100C1, form->B1, "100%(&D)", ""},
        {form->N75D1, form->B1, "75%(&E)", ""},
        {form->N50E1, form->B1, "50%(&F)", ""},
        {form->N25G1, form->B1, "25%(&G)", ""},
        {form->Contents1, form->Help1, "目次(&C)", ""},
        {form->HowtoUseHelp1, form->Help1, "ホームページへ(G&)", ""},
        {form->About1, form->Help1, "バージョン情報(&A)...", ""},
    };
    for (const auto& c : items) {
        EXPECT_EQ(c.item->text().toStdString(), c.caption);
        // QKeySequence::toString gives text such as "Ctrl+O"; an item with no shortcut gives "",
        // which the table entries with "" check.
        EXPECT_EQ(c.item->shortcut().toString().toStdString(), c.shortcut) << c.caption;
        // Membership is checked by pointer, so an item placed in the wrong menu fails even when
        // its caption and shortcut match.
        EXPECT_TRUE(c.menu->actions().contains(c.item)) << c.caption;
        // Saving arrives with the PNG and DIB writers.
        EXPECT_EQ(c.item->isEnabled(), c.item != form->Save1) << c.caption;
    }
}

TEST_F(MainWindowTest, TheToolbarHasFiveButtonsWithHintsAndTheStatusPanel) {
    const struct {
        QToolButton* button;
        const char* hint;
    } buttons[] = {
        {form->ToolButton1, "開く"},
        {form->ToolButton2, "保存"},
        {form->ToolButton3, "クリップボードにコピー"},
        {form->ToolButton6, "クリップボードから貼り付け"},
        {form->ToolButton4, "ヘルプ"},
    };
    // Starts at -1 so the first button, at x = 0, passes the greater-than check; every later
    // button must then lie strictly right of the one before, which fixes the table's left-to-right
    // order.
    int left = -1;
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->toolTip().toStdString(), b.hint);
        EXPECT_FALSE(b.button->icon().isNull()) << b.hint;
        // The Save button is the only disabled button, matching the disabled Save menu item.
        EXPECT_EQ(b.button->isEnabled(), b.button != form->ToolButton2) << b.hint;
        // With NoFocus, clicking a button does not take the keyboard focus away from a field that
        // is being typed into.
        EXPECT_EQ(b.button->focusPolicy(), Qt::NoFocus) << b.hint;
        EXPECT_GT(b.button->x(), left) << b.hint;
        left = b.button->x();
    }
    EXPECT_EQ(form->ImageList1.size(), 5u);
    // QList::value(0) returns an empty QSize when the icon has no sizes, so an empty icon makes
    // the check fail instead of reading out of range.
    EXPECT_EQ(form->ImageList1[0].availableSizes().value(0), QSize(16, 16));
    // The status panel must lie right of the last button, whose x is still held in left after the
    // loop.
    EXPECT_GT(form->Panel2->x(), left);
    EXPECT_EQ(form->Panel2->size(), QSize(157, 22));
    EXPECT_EQ(form->Panel1->height(), 69);
}

TEST_F(MainWindowTest, TheToolbarButtonsRunTheirCommands) {
    // The next open dialog is answered with a 30 × 20 picture, so the open button loads it without
    // any real dialog.
    dialogs->openAnswers.push_back({true, WritePicture("picture.bmp", 30, 20)});
    form->ToolButton1->click();
    EXPECT_EQ(Status(), "W:30 H:20");

    // Select-all comes first so there is a cut-out for the copy button to put on the clipboard.
    form->A1->trigger();
    form->ToolButton3->click();
    EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));

    // The clipboard is emptied so that the paste button must report that no picture is on it, the
    // only message expected.
    Clipboard().Clear();
    form->ToolButton6->click();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "クリップボードに画像が入っていません。");
}

// At the design size every control sits exactly where the layout puts it; at any other size the
// full-width ones follow the window and the others stay.
TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem) {
    QWidget* client = form->centralWidget();
    const struct {
        const char* name;
        QWidget* control;
        QWidget* parent;
        QRect geometry;
        // fullWidth marks the rows whose width grows by the same amount as the client; the other
        // rows keep their design geometry at any size.
        bool fullWidth;
    } rows[] = {
        {"Panel1", form->Panel1, client, {0, 0, 310, 69}, true},
        {"CoolBar1", form->CoolBar1, form->Panel1, {0, 0, 310, 28}, true},
        {"ToolBar1", form->ToolBar1, form->CoolBar1, {9, 0, 293, 24}, true},
        {"Panel2", form->Panel2, form->ToolBar1, {131, 2, 157, 22}, false},
        {"GroupBox1", form->GroupBox1, form->Panel1, {2, 28, 226, 37}, false},
        {"NValEdit1", form->NValEdit1, form->GroupBox1, {19, 12, 37, 20}, false},
        {"NValEdit2", form->NValEdit2, form->GroupBox1, {72, 12, 37, 20}, false},
        {"NValEdit3", form->NValEdit3, form->GroupBox1, {126, 12, 36, 20}, false},
        {"NValEdit4", form->NValEdit4, form->GroupBox1, {177, 12, 37, 20}, false},
        {"GroupBox2", form->GroupBox2, form->Panel1, {230, 28, 74, 37}, false},
        {"ComboBox1", form->ComboBox1, form->GroupBox2, {7, 11, 61, 20}, false},
        {"ScrollBox1", form->ScrollBox1, client, {0, 69, 310, 242}, true},
    };
    const struct {
        QWidget* control;
        int x;
    } buttons[] = {{form->ToolButton1, 0},
                   {form->ToolButton2, 23},
                   {form->ToolButton3, 46},
                   {form->ToolButton6, 77},
                   {form->ToolButton4, 108}};
    const struct {
        const char* caption;
        QPoint at;
    } labels[] = {{"X:", {8, 16}}, {"Y:", {61, 16}}, {"W:", {113, 15}}, {"H:", {165, 15}}};

    // Pass 0 is the design client size of 310 × 311; pass 190 makes it 500 × 501.
    for (const int extra : {0, 190}) {
        SCOPED_TRACE(extra);
        form->SetClientSize(310 + extra, 311 + extra);
        // Lets the resize reach the layout before any geometry is read.
        QApplication::processEvents();
        ASSERT_EQ(client->size(), QSize(310 + extra, 311 + extra));
        for (const auto& row : rows) {
            QRect expected = row.geometry;
            if (row.fullWidth)
                expected.setWidth(expected.width() + extra);
            if (row.control == form->ScrollBox1)
                expected.setHeight(expected.height() + extra);
            EXPECT_EQ(row.control->parentWidget(), row.parent) << row.name;
            EXPECT_EQ(row.control->geometry(), expected) << row.name;
        }
        for (const auto& button : buttons) {
            EXPECT_EQ(button.control->parentWidget(), form->ToolBar1);
            // Button positions follow from 23-pixel steps plus the 8-pixel separators: 46 + 23 =
            // 69 for the first separator, 69 + 8 = 77 for the next button, 77 + 23 = 100 for the
            // second separator and 100 + 8 = 108 for the help button.
            EXPECT_EQ(button.control->pos(), QPoint(button.x, 0));
        }
        std::vector<QRect> separators;
        // Separators are taken as the direct QFrame children drawn as vertical lines, collected in
        // child order, so the first one found must be the left one at 69.
        for (const QFrame* frame :
             form->ToolBar1->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
            if (frame->frameShape() == QFrame::VLine)
                separators.push_back(frame->geometry());
        ASSERT_EQ(separators.size(), 2u);
        EXPECT_EQ(separators[0].x(), 69);
        EXPECT_EQ(separators[1].x(), 100);
        EXPECT_EQ(separators[0].width(), 8);
        EXPECT_EQ(separators[1].width(), 8);
        for (const auto& label : labels) {
            const QLabel* found = nullptr;
            // If two labels carried the same caption, the last one found would be checked.
            for (const QLabel* child : form->GroupBox1->findChildren<QLabel*>())
                if (child->text() == label.caption)
                    found = child;
            ASSERT_NE(found, nullptr) << label.caption;
            EXPECT_EQ(found->pos(), label.at) << label.caption;
        }
    }
}

// Each group box draws its frame around its fields and its caption above them: nothing it draws
// lies under a field or the combo. The box is drawn alone, without its children.
TEST_F(MainWindowTest, TheGroupBoxesFrameTheirFields) {
    const struct {
        QWidget* box;
        std::vector<QWidget*> inside;
    } boxes[] = {
        {form->GroupBox1, {form->NValEdit1, form->NValEdit2, form->NValEdit3, form->NValEdit4}},
        {form->GroupBox2, {form->ComboBox1}},
    };
    for (const auto& group : boxes) {
        SCOPED_TRACE(group.box->objectName().toStdString() + group.box->metaObject()->className());
        QImage drawn(group.box->size(), QImage::Format_RGB32);
        const QColor background = group.box->palette().color(QPalette::Window);
        drawn.fill(background);
        // Empty render flags draw neither the window background nor the children, so every pixel
        // that differs from the fill colour is the box's own frame or caption.
        group.box->render(&drawn, QPoint(), QRegion(), {});
        const auto ink = [&](int x, int y) { return drawn.pixelColor(x, y) != background; };
        // The frame: its left, right and bottom edges through the middle, its top edge left of
        // the caption.
        const int middleRow = drawn.height() / 2;
        // Scans inward from the left along the middle row to the frame's left edge; a box drawn
        // with no ink leaves left at the image width and the checks below fail.
        int left = 0;
        while (left < drawn.width() && !ink(left, middleRow))
            ++left;
        int right = drawn.width() - 1;
        while (right >= 0 && !ink(right, middleRow))
            --right;
        // Scans upward along the middle column to the frame's bottom edge.
        int bottom = drawn.height() - 1;
        while (bottom >= 0 && !ink(drawn.width() / 2, bottom))
            --bottom;
        int top = 0;
        // Scans down two pixels inside the left edge, a column that crosses the top frame line
        // left of the caption.
        while (top < drawn.height() && !ink(left + 2, top))
            ++top;
        for (const QWidget* control : group.inside) {
            const QRect place = control->geometry();
            EXPECT_LT(left, place.left()) << control->metaObject()->className();
            EXPECT_GT(right, place.right());
            EXPECT_LT(top, place.top());
            EXPECT_GT(bottom, place.bottom());
            // Every pixel of the control's rectangle must still be the background, so no frame or
            // caption line runs under the field.
            int covered = 0;
            for (int y = place.top(); y <= place.bottom(); ++y)
                for (int x = place.left(); x <= place.right(); ++x)
                    covered += ink(x, y);
            EXPECT_EQ(covered, 0) << control->metaObject()->className();
        }
        // The caption is drawn above the fields.
        int captionInk = 0;
        // Counts ink above the first control, between four pixels inside each vertical edge so the
        // side lines are not counted; more than 40 pixels of ink means the caption was drawn
        // there.
        for (int y = 0; y < group.inside.front()->y(); ++y)
            for (int x = left + 4; x < right - 4; ++x)
                captionInk += ink(x, y);
        EXPECT_GT(captionInk, 40);
    }
}

TEST_F(MainWindowTest, TheFieldsTakeFourDigitsWithoutSignOrDecimals) {
    const std::vector<TNValEdit*> fields = {form->NValEdit1, form->NValEdit2, form->NValEdit3,
                                            form->NValEdit4};
    for (TNValEdit* field : fields) {
        EXPECT_EQ(field->MaxDigits(), 4);
        EXPECT_FALSE(field->PrmtNegative());
        EXPECT_EQ(field->FixDecimal(), 0);
        EXPECT_TRUE(field->ZeroDisplay());
        EXPECT_FALSE(field->PutAComma());
        EXPECT_EQ(field->parentWidget(), form->GroupBox1);
    }
    EXPECT_EQ(form->GroupBox1->title(), "選択ボックス");
    // Tab goes X, Y, W, H.
    for (size_t i = 0; i + 1 < fields.size(); ++i) {
        QWidget* next = fields[i]->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, fields[i + 1]) << i;
    }
    // With ZeroDisplay a value of 0 shows as "0" rather than an empty field.
    EXPECT_EQ(form->NValEdit1->text(), "0");
    EXPECT_EQ(form->NValEdit3->text(), "100");
}

TEST_F(MainWindowTest, TheZoomComboListsTheStepsAndShows100) {
    EXPECT_EQ(form->GroupBox2->title(), "表示倍率");
    EXPECT_TRUE(form->ComboBox1->isEditable());
    QStringList items;
    for (int i = 0; i < form->ComboBox1->count(); ++i)
        items << form->ComboBox1->itemText(i);
    EXPECT_EQ(items, QStringList({"300%", "200%", "150%", "100%", "75%", "50%", "25%"}));
    EXPECT_EQ(ComboText(), "100%");
    // The edit text shows 100% while no entry is selected, so choosing the 100% entry from the
    // list is still a change the combo reports.
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
}

TEST_F(MainWindowTest, TheBoxIsADottedWhiteXorOutlineBoundByTheView) {
    const TSelShape& box = *form->SelShape1;
    EXPECT_EQ(box.parentWidget(), form->ScrollBox1->Viewport());
    EXPECT_EQ(box.Pen().Color, clWhite);
    EXPECT_EQ(box.Pen().Width, 2);
    EXPECT_EQ(box.Pen().Style, psDot);
    EXPECT_EQ(box.Pen().Mode, pmXor);
    EXPECT_EQ(box.Brush().Style, bsClear);
    EXPECT_EQ(box.SizeSense, 5);
    EXPECT_EQ(box.MinWidth, 5);
    EXPECT_EQ(box.MinHeight, 5);
    // MaxBottom and MaxRight at 0 put no limit of their own on the box; the window keeps it on the
    // picture itself.
    EXPECT_EQ(box.MaxBottom, 0);
    EXPECT_EQ(box.MaxRight, 0);
    EXPECT_EQ(box.SelOption, TSelOptSet({ResizeX, ResizeY, MoveX, MoveY}));
    // Above the picture, which lies in the same view.
    EXPECT_EQ(form->Image1->parentWidget(), form->ScrollBox1->Viewport());
    const QObjectList children = form->ScrollBox1->Viewport()->children();
    // Qt paints later children above earlier siblings, so the box must come after the picture in
    // the viewport's child list to be drawn over it.
    EXPECT_GT(children.indexOf(form->SelShape1), children.indexOf(form->Image1));
}

TEST_F(MainWindowTest, TheDialogsCarryTheirFilters) {
    // Each filter is a description and a pattern separated by '|', and FilterIndex 1 selects the
    // first pair.
    EXPECT_EQ(form->OpenPictureDialog1.Filter,
              "すべてのファイル (*.png;*.dib;*.mag;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf)|*.png;*.dib;*."
              "mag;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf|PNG Format (*.png)|*.png|Device Independent "
              "Bitmap (*.dib)|*.dib|MAki chan Graphic format (*.mag)|*.mag|JPEG イメージファイル "
              "(*.jpg)|*.jpg|JPEG イメージファイル (*.jpeg)|*.jpeg|ビットマップ "
              "(*.bmp)|*.bmp|エンハンス メタファイル (*.emf)|*.emf|メタファイル (*.wmf)|*.wmf");
    EXPECT_EQ(form->OpenPictureDialog1.FilterIndex, 1);
    EXPECT_TRUE(form->OpenPictureDialog1.ShowPreview);
    EXPECT_EQ(form->SaveDialog1.Filter, "*.png|*.png|*.jpg|*.jpg");
    EXPECT_EQ(form->SaveDialog1.DefaultExt, "png");
    EXPECT_EQ(form->SaveDialog1.FilterIndex, 1);
    EXPECT_EQ(form->ZdIni1.DefaultDir(), ddApplication);
    EXPECT_EQ(form->ZdIni1.Fence(), fnNone);
    // The settings object uses the file the fixture set up, so tests can write settings before the
    // window reads them.
    EXPECT_EQ(form->ZdIni1.Path(), SettingsPath());
}

// Without a file name of its own the settings file lies beside the program, named after it.
TEST(MainWindowSettingsFile, IsNamedAfterTheProgram) {
    // Declared before the form, so it is destroyed after it and any dialog the form raises while
    // being destroyed is still scripted.
    TScriptedDialogScope dialogs;
    const TForm1 form;
    // The settings file is named after the test executable, as the window itself is built into it
    // here.
    EXPECT_EQ(form.ZdIni1.FileName(), "App_tests.ini");
    EXPECT_EQ(QFileInfo(QString::fromStdString(form.ZdIni1.Path())).absolutePath(),
              QCoreApplication::applicationDirPath());
}

TEST_F(MainWindowTest, CreationReadsTheFoldersAndActivationTheSaveFormat) {
    // The settings are written before the window is made, since construction is when the folder
    // keys are read.
    std::ofstream(SettingsPath(), std::ios::binary)
        << "[Path]\nOpen=/pictures/in\nSave=/pictures/out\n[Basic]\nExt=jpg\n";
    TForm1 other(SettingsPath());
    EXPECT_EQ(other.OpenPictureDialog1.InitialDir, "/pictures/in");
    EXPECT_EQ(other.SaveDialog1.InitialDir, "/pictures/out");
    // The stored Ext is not taken at construction; DefaultExt stays "png" until the window is
    // activated.
    EXPECT_EQ(other.SaveDialog1.DefaultExt, "png");

    const struct {
        const char* stored;
        const char* extension;
        int filterIndex;
    } cases[] = {{"jpg", "jpg", 2}, {"png", "png", 1}, {"bmp", "bmp", 1}, {"JPG", "JPG", 1}};
    for (const auto& c : cases) {
        // A separate settings object rewrites the file between activations, so each FormActivate
        // reads the new value from the file.
        TZdIni settings;
        settings.SetFileName(SettingsPath());
        settings.WriteString("Basic", "Ext", c.stored);
        other.FormActivate();
        EXPECT_EQ(other.SaveDialog1.DefaultExt, c.extension);
        EXPECT_EQ(other.SaveDialog1.FilterIndex, c.filterIndex) << c.stored;
    }
}

TEST_F(MainWindowTest, ActivationKeepsTheDefaultExtensionWithoutASetting) {
    form->SaveDialog1.DefaultExt = "jpg";
    form->FormActivate();
    EXPECT_EQ(form->SaveDialog1.DefaultExt, "jpg");
    // Without a stored Ext the extension already set is kept and the filter index is derived from
    // it: "jpg" gives 2.
    EXPECT_EQ(form->SaveDialog1.FilterIndex, 2);
}

// The window reads the setting when it becomes active, not only when it is made.
TEST_F(MainWindowTest, BecomingActiveReadsTheSaveFormat) {
    std::ofstream(SettingsPath(), std::ios::binary) << "[Basic]\nExt=jpg\n";
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget other;
    // Switching to another window and back gives the form a real activation after the settings
    // file exists, so the value must come from the activation handler and not from construction.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->SaveDialog1.DefaultExt, "jpg");
    EXPECT_EQ(form->SaveDialog1.FilterIndex, 2);
}

TEST_F(MainWindowTest, ClosingWritesTheFoldersAndTheSaveFormatInOrder) {
    QDir(dir.path()).mkpath("in");
    Open(WritePicture("in/picture.bmp", 20, 10));
    form->SaveDialog1.DefaultExt = "jpg";
    form->close();
    // The whole file is compared, so the order of sections and keys is checked too; no save took
    // place, so Save is written empty.
    EXPECT_EQ(SettingsText(), "[Path]\nOpen=" + Path("in") + "\nSave=\n[Basic]\nExt=jpg\n");
}

// With the dialog's file name empty (cancelled, or pictures only dropped) the folder read at
// start is written back.
TEST_F(MainWindowTest, ClosingAfterACancelledOpenKeepsTheInitialFolder) {
    std::ofstream(SettingsPath(), std::ios::binary)
        << "[Path]\nOpen=/pictures/in\nSave=/pictures/out\n";
    TForm1 other(SettingsPath());
    // A dropped picture opens without the dialog, leaving the dialog's file name empty.
    other.WMDropFiles({WritePicture("dropped.bmp", 5, 5)});
    dialogs->openAnswers.push_back({false, ""});
    other.Open1->trigger();
    other.close();
    // Open keeps the folder read at start because the dialog never got a file name.
    EXPECT_EQ(SettingsText(), "[Path]\nOpen=/pictures/in\nSave=\n[Basic]\nExt=png\n");
}

// A settings file that cannot be written is reported, and the window closes all the same.
TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenStillLetsTheWindowClose) {
    // The folder does not exist, so the settings file cannot be written there when the window
    // closes.
    const std::string unwritable = Path("missing/Zodidir.ini");
    TForm1 other(unwritable);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.Exit1->trigger();
    EXPECT_FALSE(other.isVisible());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    // The message is the path followed by a fixed text, and it is shown as an error.
    EXPECT_EQ(dialogs->messages[0].text, unwritable + " に書き込めません");
    EXPECT_EQ(dialogs->messages[0].type, mtError);
}

TEST_F(MainWindowTest, ExitClosesTheWindowAndTheEditWindow) {
    Open(WritePicture("picture.bmp", 20, 10));
    // Select-all makes a cut-out, which shows the edit window, so there are two windows to close.
    form->A1->trigger();
    ASSERT_TRUE(form->Form2->isVisible());
    form->Exit1->trigger();
    // The program ends when its last window closes.
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
    // Exit also releases the working image.
    EXPECT_EQ(form->Trimming.WorkBitmap().Width(), 0);
}

TEST_F(MainWindowTest, TheAboutBoxNamesTheVersion) {
    QString text;
    // The callback answers the next message box as it appears, recording its text and accepting it
    // so that trigger() returns.
    AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
    form->About1->trigger();
    EXPECT_TRUE(text.startsWith("Zodidir Ver 1.00\n")) << text.toStdString();
    // The version line must be followed by more text.
    EXPECT_GT(text.size(), QString("Zodidir Ver 1.00\n").size());
}

// Without a program on the desktop to open a document or a web page (none can be found on an
// empty search path), the user is told so.
TEST_F(MainWindowTest, AReadMeOrHomepageThatCannotBeOpenedIsReported) {
    const QByteArray searchPath = qgetenv("PATH");
    const QTemporaryDir nowhere;
    // An empty temporary folder as the only search path leaves no program to open the documents
    // with.
    qputenv("PATH", nowhere.path().toLocal8Bit());
    form->Contents1->trigger();
    form->HowtoUseHelp1->trigger();
    // PATH is restored before any assertion, so a failure below cannot leave later tests without
    // their search path.
    qputenv("PATH", searchPath);
    const std::string readMe = QCoreApplication::applicationDirPath().toStdString() + "/readme.txt";
    // Both failures are reported, read-me first, each as an error.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].text, readMe + " を開けませんでした。");
    EXPECT_EQ(dialogs->messages[0].type, mtError);
    EXPECT_EQ(dialogs->messages[1].text, "https://zodidir.example.org/ を開けませんでした。");
    EXPECT_EQ(dialogs->messages[1].type, mtError);
}

TEST(Program, KeepsItsReadMeBesideIt) {
    const QFileInfo program(QStringLiteral(ZD_PROGRAM));
    // The read-me must sit in the built program's folder.
    EXPECT_TRUE(QFileInfo::exists(program.absolutePath() + "/readme.txt"));
}

TEST(Program, WithoutADisplaySaysSoAndExits) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables Qt can find no display platform.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZD_PROGRAM));
    // Waits at most 30 seconds for the program to end.
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(errors.startsWith("zodidir: no display found")) << errors.toStdString();
    // Exactly one newline: the error is a single line.
    EXPECT_EQ(errors.count('\n'), 1);
}

}  // namespace
