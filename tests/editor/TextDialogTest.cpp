/*
 * Tests a text dialog (TForm3) with the font dialog scripted: TScriptedDialogScope supplies queued
 * font answers and counts how often the font dialog is shown. Each test builds the dialog around a
 * result label. The tests check the starting font, check that showing puts "99" in the label while
 * Button2 sets "0" and hides the dialog, and check that Enter in Edit1 asks for a font only when
 * there is text.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "ScriptedDialogs.h"
#include "Unit3.h"

namespace {

class TextDialogTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so result exists before dialog is built around it.
    TextDialogTest() : dialog(result) {}

    // Its size 30 comes back as "30" in Edit2.
    TFont ChosenFont() {
        TFont font;
        font.Name = "IPAPGothic";
        font.SetSize(30);
        font.Color = clRed;
        font.Style = fsBold;
        return font;
    }

    // Declared first, so it is built before the dialog and destroyed after it.
    TScriptedDialogScope dialogs;
    QLabel result;
    TForm3 dialog;
};

TEST_F(TextDialogTest, StartsWithItsOwnFont) {
    const TFont& font = dialog.FontDialog1.Font;
    EXPECT_EQ(font.Name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(font.Height(), -16);
    EXPECT_EQ(font.Charset, SHIFTJIS_CHARSET);
    EXPECT_EQ(font.Color, clWindowText);
    EXPECT_EQ(font.Style, 0);
}

TEST_F(TextDialogTest, ResultIsNotAppliedUntilTheApplyButton) {
    result.setText(QStringLiteral("0"));
    dialog.show();
    EXPECT_EQ(result.text(), QStringLiteral("99"));
    dialog.Button2->click();
    EXPECT_EQ(result.text(), QStringLiteral("0"));
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    dialog.close();
    EXPECT_EQ(result.text(), QStringLiteral("99"));
}

TEST_F(TextDialogTest, EnterInAnEmptyTextOnlyBreaksTheLine) {
    dialog.show();
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    EXPECT_EQ(dialog.Edit1->toPlainText(), QStringLiteral("\n"));
    EXPECT_EQ(dialogs->fontShown, 0);
    EXPECT_TRUE(dialog.RichEdit1->toPlainText().isEmpty());
}

TEST_F(TextDialogTest, EnterInATextChoosesTheFontAndStillBreaksTheLine) {
    dialog.show();
    QTest::keyClicks(dialog.Edit1, QStringLiteral("ab"));
    EXPECT_TRUE(dialog.RichEdit1->toPlainText().isEmpty());
    // The Enter below uses up this accepted answer, which raises fontShown to 1.
    dialogs->fontAnswers.push_back({true, ChosenFont()});
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    EXPECT_EQ(dialogs->fontShown, 1);
    EXPECT_EQ(dialog.Edit1->toPlainText(), QStringLiteral("ab\n"));
    EXPECT_EQ(dialog.Edit2->text(), QStringLiteral("30"));
    EXPECT_EQ(dialog.RichEdit1->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(dialog.RichEdit1->font().family(), QStringLiteral("IPAPGothic"));
    EXPECT_TRUE(dialog.RichEdit1->font().bold());
    EXPECT_EQ(dialog.RichEdit1->palette().color(QPalette::Text), QColor(Qt::red));
}

TEST_F(TextDialogTest, CancelledFontChoiceKeepsTheFont) {
    dialog.FontDialog1.Font.SetSize(24);
    dialog.Edit1->setPlainText(QStringLiteral("x"));
    // No answer is queued, so the choice counts as cancelled: the size stays 24, yet the text is
    // still copied.
    dialog.Button1->click();
    EXPECT_EQ(dialogs->fontShown, 1);
    EXPECT_EQ(dialog.FontDialog1.Font.Size(), 24);
    EXPECT_EQ(dialog.FontDialog1.Font.Name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(dialog.Edit2->text(), QStringLiteral("24"));
    EXPECT_EQ(dialog.RichEdit1->toPlainText(), QStringLiteral("x"));
}

}  // namespace
