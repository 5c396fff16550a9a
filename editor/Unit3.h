#pragma once

#include <QDialog>

#include "Dialogs.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// The modal dialog in which the user types the text to draw and chooses its font. It keeps no
// state beyond its controls and its font dialog, so the last text and font carry over from one
// use to the next. Its result goes to the caption of the edit window's hidden result label:
// "99" when the dialog was closed any other way than with the apply button, "0" when applied.
class TForm3 : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kNotApplied = "99";
    static constexpr const char* kApplied = "0";

    explicit TForm3(QLabel& resultLabel, QWidget* parent = nullptr);

    QLabel* Label1;
    QPlainTextEdit* Edit1;  // the text to draw, line breaks included
    QLabel* Label2;
    QLineEdit* Edit2;  // the font size in points
    QLabel* Label3;
    QTextEdit* RichEdit1;  // the preview
    QPushButton* Button1;
    QPushButton* Button2;
    TFontDialog FontDialog1;

    // Shows the dialog modally; the result is in the result label afterwards.
    void ShowModal();

    void FormActivate();
    void Button1Click();
    void Button2Click();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void CentreOnScreen();
    // Enter in a non-empty text opens the font choice; the text box still gets the line break.
    void Edit1KeyDown(int key);

    QLabel& resultLabel_;
};
