// The main window driven by the keyboard and the mouse through the widget tree.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include "MainWindowFixture.h"

namespace {

using MainWindowInput = MainWindowTest;

// The user has typed into X but not confirmed it, and has painted into the edit window: clicks
// on the picture, on the empty view and on the box must lose neither.
TEST_F(MainWindowInput, AClickOnThePictureTheViewOrTheBoxLeavesAHalfTypedFieldAlone) {
    Open(WritePicture("picture.bmp", 300, 200));
    form->I1->trigger();
    form->Form2->M1Click();
    const std::vector<TColor> painted = CutOutPixels();
    Activate();
    TypeInto(form->NValEdit1, "25");

    QWidget* view = form->ScrollBox1->Viewport();
    ASSERT_GT(view->width(), 450);
    ASSERT_GT(view->height(), 300);
    const struct {
        const char* what;
        QWidget* target;
        QPoint at;
    } presses[] = {
        {"picture", form->Image1, QPoint(200, 150)},
        {"empty view", view, QPoint(450, 300)},
        {"box", form->SelShape1, QPoint(50, 50)},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.what);
        QTest::mousePress(press.target, Qt::LeftButton, {}, press.at);
        EXPECT_TRUE(form->NValEdit1->hasFocus());
        EXPECT_EQ(form->NValEdit1->text(), "25");
        EXPECT_EQ(Box(), (TBox{0, 0, 100, 100}));
        EXPECT_EQ(CutOutPixels(), painted);
        if (press.target != form->SelShape1)
            QTest::mouseRelease(press.target, Qt::LeftButton, {}, press.at);
    }
    // Releasing the box applies the box itself, as every release does.
    QTest::mouseRelease(form->SelShape1, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(Fields(), (TBox{0, 0, 100, 100}));
}

// Each field, Y too, applies its typed value when the user moves on to another control: by Tab,
// by a click into another field or into the zoom combo.
TEST_F(MainWindowInput, LeavingAFieldForAnotherControlAppliesIt) {
    Open(WritePicture("picture.bmp", 300, 200));
    Activate();
    const auto tab = [](TNValEdit* field) { QTest::keyClick(field, Qt::Key_Tab); };
    const auto clickInto = [](QWidget* control) {
        return [control](TNValEdit*) { QTest::mouseClick(control, Qt::LeftButton); };
    };
    const struct {
        TNValEdit* field;
        const char* typed;
        std::function<void(TNValEdit*)> leave;
        QWidget* focused;
        TBox box;
    } cases[] = {
        {form->NValEdit1, "12", tab, form->NValEdit2, {12, 0, 100, 100}},
        {form->NValEdit2, "30", tab, form->NValEdit3, {12, 30, 100, 100}},
        {form->NValEdit3, "64", clickInto(form->NValEdit1), form->NValEdit1, {12, 30, 64, 100}},
        {form->NValEdit4,
         "48",
         clickInto(form->ComboBox1->lineEdit()),
         form->ComboBox1,
         {12, 30, 64, 48}},
        {form->NValEdit2, "7", clickInto(form->NValEdit4), form->NValEdit4, {12, 7, 64, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::mouseClick(c.field, Qt::LeftButton);
        QTest::keyClick(c.field, Qt::Key_Home);  // selects the whole text: typing replaces it
        QTest::keyClicks(c.field, c.typed);
        c.leave(c.field);
        EXPECT_TRUE(c.focused->hasFocus());
        EXPECT_EQ(Box(), c.box);
        EXPECT_EQ(Fields(), c.box);
        ASSERT_NE(CutOut(), nullptr);
        EXPECT_EQ(CutOut()->Width(), c.box.Width);
        EXPECT_EQ(CutOut()->Height(), c.box.Height);
    }
}

TEST_F(MainWindowInput, EnterAppliesEveryField) {
    Open(WritePicture("picture.bmp", 300, 200));
    Activate();
    const struct {
        TNValEdit* field;
        const char* typed;
        TBox box;
    } cases[] = {
        {form->NValEdit1, "12", {12, 0, 100, 100}},
        {form->NValEdit2, "30", {12, 30, 100, 100}},
        {form->NValEdit3, "64", {12, 30, 64, 100}},
        {form->NValEdit4, "48", {12, 30, 64, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeInto(c.field, "");
        QTest::keyClick(c.field, Qt::Key_Home);
        QTest::keyClicks(c.field, c.typed);
        QTest::keyClick(c.field, Qt::Key_Return);
        EXPECT_TRUE(c.field->hasFocus());
        EXPECT_EQ(Box(), c.box);
    }
}

// Keys that neither confirm nor move the focus apply nothing; nor does the window losing the
// keyboard to another window.
TEST_F(MainWindowInput, OtherKeysAndLeavingTheWindowApplyNothing) {
    Open(WritePicture("picture.bmp", 300, 200));
    Activate();
    TypeInto(form->NValEdit1, "40");
    for (const auto key : {Qt::Key_Escape, Qt::Key_5, Qt::Key_Right, Qt::Key_Delete})
        QTest::keyClick(form->NValEdit1, key);
    EXPECT_EQ(Box().Left, 0);

    QTest::keyClick(form->NValEdit1, Qt::Key_Home);
    QTest::keyClicks(form->NValEdit1, "40");
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(Box().Left, 0);
    EXPECT_EQ(form->NValEdit1->Value(), 40);
}

// Only a double click of the left button puts the box back, on the picture and on the empty view.
TEST_F(MainWindowInput, OnlyALeftDoubleClickPutsTheBoxAtTheOrigin) {
    Open(WritePicture("picture.bmp", 300, 200));
    const struct {
        const char* where;
        QWidget* target;
        QPoint at;
    } places[] = {{"picture", form->Image1, QPoint(250, 150)},
                  {"empty view", form->ScrollBox1->Viewport(), QPoint(450, 300)}};
    for (const auto& place : places) {
        for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
            SCOPED_TRACE(std::string(place.where) + " " + std::to_string(button));
            form->SelShape1->setGeometry(20, 30, 40, 50);
            QTest::mouseDClick(place.target, button, {}, place.at);
            EXPECT_EQ(Box(),
                      button == Qt::LeftButton ? (TBox{0, 0, 100, 100}) : (TBox{20, 30, 40, 50}));
        }
    }
}

// The edit window is an owned tool window: it stays above the main window, and showing it
// leaves the keyboard where the user is typing.
TEST_F(MainWindowInput, TheEditWindowAppearsAboveWithoutTakingTheKeyboard) {
    Open(WritePicture("picture.bmp", 300, 200));
    Activate();
    ASSERT_FALSE(form->Form2->isVisible());
    TypeInto(form->NValEdit1, "20");
    QTest::keyClick(form->NValEdit1, Qt::Key_Return);
    ASSERT_TRUE(form->Form2->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), form.get());
    EXPECT_TRUE(form->NValEdit1->hasFocus());
    // Keys go where the keyboard focus is, as the user's keys do.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Home);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "35");
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    EXPECT_EQ(Box().Left, 35);
    EXPECT_TRUE(form->NValEdit2->hasFocus());

    EXPECT_EQ(form->Form2->windowType(), Qt::Tool);
    EXPECT_EQ(form->Form2->parentWidget(), form.get());
    ASSERT_NE(form->Form2->windowHandle(), nullptr);
    EXPECT_EQ(form->Form2->windowHandle()->transientParent(), form->windowHandle());
}

// The menu's short-cuts act wherever the keyboard focus is, the zoom combo's text box too.
TEST_F(MainWindowInput, MenuShortcutsActFromEveryControl) {
    Open(WritePicture("picture.bmp", 300, 200));
    form->I1->trigger();
    Activate();
    auto pasted = MakeBitmap(70, 50, [](int x, int y) { return RGB(x, y, 7); });
    const auto press = [](Qt::Key key) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, Qt::ControlModifier);
    };
    for (QWidget* control : {static_cast<QWidget*>(form->ComboBox1->lineEdit()),
                             static_cast<QWidget*>(form->NValEdit3)}) {
        SCOPED_TRACE(control->metaObject()->className());
        Open(WritePicture("picture.bmp", 300, 200));
        form->I1->trigger();
        QTest::mouseClick(control, Qt::LeftButton);
        ASSERT_TRUE(control->hasFocus() || control->parentWidget()->hasFocus());
        const QString comboText = form->ComboBox1->currentText();

        Clipboard().Clear();
        press(Qt::Key_C);
        EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
        press(Qt::Key_A);
        EXPECT_EQ(Box(), (TBox{0, 0, 300, 200}));
        press(Qt::Key_D);
        EXPECT_EQ(Box(), (TBox{0, 0, 100, 100}));
        Clipboard().Assign(pasted.get());
        press(Qt::Key_V);
        EXPECT_EQ(form->Image1->Width(), 70);
        dialogs->openAnswers.push_back({false, ""});
        const int opened = dialogs->openShown;
        press(Qt::Key_O);
        EXPECT_EQ(dialogs->openShown, opened + 1);
        EXPECT_EQ(form->ComboBox1->currentText(), comboText);
    }
}

// Drags data over a point of the window and drops it there, as the desktop delivers a drop:
// enter, a move that is accepted when the enter was, and the drop when the move was accepted.
void DropOnWindow(QWidget& window, const QPoint& at, const QMimeData& data) {
    QWindow* handle = window.windowHandle();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    if (enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction) {
        move.setDropAction(enter.dropAction());
        move.accept();
    }
    QCoreApplication::sendEvent(handle, &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(at), move.dropAction(), &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
}

// A file dropped on the zoom combo opens as one dropped anywhere on the window; the combo's
// text stays.
TEST_F(MainWindowInput, AFileDroppedOnTheZoomComboOpens) {
    // File managers offer the file's address as plain text too, which a text box takes.
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(WritePicture("a.bmp", 20, 10)));
    QMimeData data;
    data.setUrls({file});
    data.setText(file.toString());
    const struct {
        const char* where;
        QWidget* target;
    } places[] = {{"zoom combo", form->ComboBox1->lineEdit()}, {"view", form->Image1}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        form->Panel2->clear();
        DropOnWindow(*form, place.target->mapTo(form.get(), QPoint(5, 5)), data);
        EXPECT_EQ(Status(), "W:20 H:10");
        EXPECT_EQ(ComboText(), "100%");
    }
}

}  // namespace
