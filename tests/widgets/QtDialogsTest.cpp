/*
 * Tests the Qt-backed dialogs: QtNameFilters, which turns "label|pattern" pairs into Qt name
 * filters, and TQtDialogService's save, open, message, colour and font dialogs. Each dialog test
 * first queues a callback with AnswerNextModal; that callback inspects and answers the next modal
 * dialog of the given type. The test then calls the service method that opens the dialog and
 * checks the returned flag and the fields written back into the settings struct. The fixture gives
 * every test its own temporary folder.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "ModalAnswer.h"
#include "QtDialogs.h"

namespace {

// Semicolons between patterns become spaces, and empty patterns from ";;" are dropped, so
// "Pictures|*.png;;*.bmp" gives "Pictures (*.png *.bmp)". A trailing label with no pattern ("Half
// a pair") is dropped. A label that already lists its patterns in parentheses does not get them a
// second time. An empty string gives no filters.
TEST(QtNameFilters, TranslatesPairsToQtFilters) {
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"*.png|*.png|*.jpg|*.jpg", {"*.png (*.png)", "*.jpg (*.jpg)"}},
        {"すべてのファイル (*.png;*.dib;*.jpg)|*.png;*.dib;*.jpg|PNG Format (*.png)|*.png",
         {"すべてのファイル (*.png *.dib *.jpg)", "PNG Format (*.png)"}},
        {"Pictures|*.png;;*.bmp|Half a pair", {"Pictures (*.png *.bmp)"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // Puts the failing case's filter string into the failure output.
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(QtNameFilters(c.filter), c.expected);
    }
}

class QtDialogsTest : public testing::Test {
  protected:
    // QTemporaryDir creates a fresh folder for each test and removes it when the fixture is
    // destroyed.
    QString Folder() const { return dir_.path(); }
    TQtDialogService service_;

  private:
    QTemporaryDir dir_;
};

// FilterIndex counts from 1, so index 2 first selects "*.jpg (*.jpg)". The user then picks the png
// filter and types a name with no extension. The service appends DefaultExt, giving "切り抜き.png",
// and reports the chosen filter back as index 1. Overwrite confirmation is switched off.
TEST_F(QtDialogsTest, SaveDialogAppendsTheDefaultExtensionAndReportsTheFilter) {
    TSaveDialog settings;
    settings.Filter = "*.png|*.png|*.jpg|*.jpg";
    settings.FilterIndex = 2;
    settings.DefaultExt = "png";
    settings.InitialDir = Folder().toStdString();

    QString shownFilter;
    bool asksAboutOverwriting = true;
    AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        shownFilter = dialog->selectedNameFilter();
        asksAboutOverwriting = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(Folder()).absolutePath());
        dialog->selectNameFilter(QStringLiteral("*.png (*.png)"));
        dialog->selectFile(QStringLiteral("切り抜き"));
        QMetaObject::invokeMethod(dialog, "accept");  // as the Save button does
    });
    // ASSERT stops the test on a false result, so the FileName and FilterIndex checks never run on
    // a cancelled dialog.
    ASSERT_TRUE(service_.ExecuteSave(settings));
    EXPECT_EQ(shownFilter, QStringLiteral("*.jpg (*.jpg)"));
    EXPECT_FALSE(asksAboutOverwriting);
    EXPECT_EQ(settings.FileName, (Folder() + "/切り抜き.png").toStdString());
    EXPECT_EQ(settings.FilterIndex, 1);
}

// A rejected dialog returns false and leaves FileName as it was.
TEST_F(QtDialogsTest, CancelledOpenDialogKeepsTheSettings) {
    TOpenDialog settings;
    settings.FileName = "old.png";
    settings.FilterIndex = 1;
    AnswerNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(service_.ExecuteOpen(settings));
    EXPECT_EQ(settings.FileName, "old.png");
}

// Emitting currentChanged stands in for the cursor moving onto the file. The preview labels then
// show the size as "(300 x 150)" and a thumbnail scaled to fit: 300×150 keeps its 2:1 ratio at
// 200×100.
TEST_F(QtDialogsTest, OpenDialogPreviewsThePictureUnderTheCursor) {
    const QString picture = Folder() + "/picture.png";
    QImage(300, 150, QImage::Format_RGB32).save(picture);
    TOpenDialog settings;
    settings.ShowPreview = true;
    settings.InitialDir = Folder().toStdString();

    QStringList shown;
    AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        emit dialog->currentChanged(picture);
        for (const auto* label : dialog->findChildren<QLabel*>()) {
            // The size label is recognised by its leading '('; any other label holding a pixmap is
            // taken to be the thumbnail.
            if (label->text().startsWith('('))
                shown << label->text();
            else if (!label->pixmap().isNull())
                shown << QStringLiteral("%1x%2")
                             .arg(label->pixmap().width())
                             .arg(label->pixmap().height());
        }
        dialog->reject();
    });
    // The result is not checked because the callback always rejects the dialog.
    service_.ExecuteOpen(settings);
    EXPECT_TRUE(shown.contains(QStringLiteral("(300 x 150)"))) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("200x100"))) << shown.join(", ").toStdString();
}

// Each message type maps to an icon, a caption and localised button texts. Closing the box without
// pressing a button gives mrCancel, as the last case shows.
TEST_F(QtDialogsTest, MessageBoxShowsIconTextAndButtons) {
    const struct {
        TMsgDlgType type;
        int buttons;
        QMessageBox::Icon icon;
        const char* caption;
        QStringList buttonTexts;
        QMessageBox::StandardButton press;  // NoButton: close the box
        int result;
    } cases[] = {
        {mtConfirmation,
         mbYes | mbNo,
         QMessageBox::Question,
         "確認",
         {"はい(&Y)", "いいえ(&N)"},
         QMessageBox::No,
         mrNo},
        {mtWarning,
         mbYes | mbNo,
         QMessageBox::Warning,
         "警告",
         {"はい(&Y)", "いいえ(&N)"},
         QMessageBox::Yes,
         mrYes},
        {mtError, mbOK, QMessageBox::Critical, "エラー", {"OK"}, QMessageBox::Ok, mrOk},
        {mtInformation,
         mbOK | mbCancel,
         QMessageBox::Information,
         "情報",
         {"OK", "キャンセル"},
         QMessageBox::NoButton,
         mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // One answer is queued per case, because each MessageDlg call opens exactly one box.
        AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(box->text(), QStringLiteral("ファイルが既に存在します。"));
            QStringList texts;
            for (const auto* button : box->buttons())
                texts << button->text();
            // Both lists are sorted so the check does not depend on the order in which the style
            // lays out the buttons.
            texts.sort();
            QStringList expected = c.buttonTexts;
            expected.sort();
            EXPECT_EQ(texts, expected);
            if (c.press == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(service_.MessageDlg("ファイルが既に存在します。", c.type, c.buttons), c.result);
    }
}

// ShowMessage uses the application name as the title and shows no icon. The test saves the
// previous name and restores it right after the call, so later tests see the original name.
TEST_F(QtDialogsTest, PlainMessageHasTheProgramsTitleAndNoIcon) {
    const QString previousName = QApplication::applicationName();
    QApplication::setApplicationName(QStringLiteral("Zodidir"));
    QString title;
    QMessageBox::Icon icon = QMessageBox::Critical;
    AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    service_.ShowMessage("クリップボードに画像が入っていません。");
    QApplication::setApplicationName(previousName);
    EXPECT_EQ(title, QStringLiteral("Zodidir"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
}

// The COLORREF-style RGB(10, 20, 30) arrives as QColor(10, 20, 30), and the QColor the user
// chooses is converted back the same way.
TEST_F(QtDialogsTest, ColorDialogStartsAtTheColourAndReturnsTheChoice) {
    TColorDialog settings;
    settings.Color = RGB(10, 20, 30);
    QColor initial;
    AnswerNextModal<QColorDialog>([&](QColorDialog* dialog) {
        initial = dialog->currentColor();
        dialog->setCurrentColor(QColor(200, 100, 50));
        dialog->accept();
    });
    ASSERT_TRUE(service_.ExecuteColor(settings));
    EXPECT_EQ(initial, QColor(10, 20, 30));
    EXPECT_EQ(settings.Color, RGB(200, 100, 50));
}

// Accepting without changes must keep the name, the negative height, the style bits, the charset
// and the system colour clWindowText exactly as they were.
TEST_F(QtDialogsTest, FontDialogKeepsWhatIsNotChangedAndTakesTheColourChoice) {
    TFontDialog settings;
    settings.Font.Name = "IPAPGothic";
    settings.Font.SetHeight(-16);
    settings.Font.Style = fsUnderline | fsStrikeOut;
    settings.Font.Charset = SHIFTJIS_CHARSET;
    settings.Font.Color = clWindowText;

    AnswerNextModal<QFontDialog>([](QFontDialog* dialog) { dialog->accept(); });
    ASSERT_TRUE(service_.ExecuteFont(settings));
    EXPECT_EQ(settings.Font.Name, "IPAPGothic");
    EXPECT_EQ(settings.Font.Height(), -16);
    EXPECT_EQ(settings.Font.Style, fsUnderline | fsStrikeOut);
    EXPECT_EQ(settings.Font.Charset, SHIFTJIS_CHARSET);
    EXPECT_EQ(settings.Font.Color, clWindowText);

    AnswerNextModal<QFontDialog>([](QFontDialog* dialog) {
        // Queued before the click, because clicking the colour button runs the nested colour
        // dialog modally inside this callback.
        AnswerNextModal<QColorDialog>([](QColorDialog* colors) {
            colors->setCurrentColor(Qt::red);
            colors->accept();
        });
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("色(&C)..."))
                button->click();
        }
        dialog->accept();
    });
    ASSERT_TRUE(service_.ExecuteFont(settings));
    EXPECT_EQ(settings.Font.Color, clRed);
}

// A rejected dialog returns false and leaves the height and TFont's default face name untouched.
TEST_F(QtDialogsTest, CancelledFontDialogChangesNothing) {
    TFontDialog settings;
    settings.Font.SetHeight(-20);
    AnswerNextModal<QFontDialog>([](QFontDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(service_.ExecuteFont(settings));
    EXPECT_EQ(settings.Font.Height(), -20);
    EXPECT_EQ(settings.Font.Name, "ＭＳ Ｐゴシック");
}

}  // namespace
