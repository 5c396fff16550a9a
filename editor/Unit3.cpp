/*
 * Builds the text dialog's controls at fixed places and wires its two buttons. Every time it is
 * shown it is centred on the screen, the result label is reset to not applied and the text box
 * takes the focus, so after `exec` the label tells whether the apply button closed it. The font
 * choice runs from the font button or from Enter in a non-empty text box, which an event filter
 * catches. Either way the preview then shows the text as it is at that moment, in the chosen font,
 * size and colour.
 */
#include "Unit3.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include "Application.h"
#include "FormFont.h"
#include "QtCanvas.h"
#include "QtTranslation.h"

namespace {

// The font the dialog starts with: 16 pixels of character height, in window text colour.
TFont InitialFont() {
    TFont font;
    font.Name = "ＭＳ Ｐゴシック";
    font.Charset = SHIFTJIS_CHARSET;
    font.SetHeight(-16);
    font.Color = clWindowText;
    font.Style = 0;
    return font;
}

}  // namespace

TForm3::TForm3(QLabel& resultLabel, QWidget* parent) : QDialog(parent), resultLabel_(resultLabel) {
    setWindowTitle(QStringLiteral("文字列設定"));
    setFont(FormFont());
    // The controls are placed at absolute positions that fit inside this size, so moving one may
    // need this size changed too.
    setFixedSize(299, 228);
    FontDialog1.Font = InitialFont();
    CreateControls();
}

void TForm3::CreateControls() {
    Label1 = new QLabel(QStringLiteral("描画文字列"), this);
    Label1->move(8, 8);
    Edit1 = new QPlainTextEdit(this);
    Edit1->setGeometry(8, 24, 121, 89);
    Edit1->setTabChangesFocus(true);
    Edit1->setAttribute(Qt::WA_InputMethodEnabled);
    // The dialog's eventFilter sees each key press in the text box before the text box handles it.
    Edit1->installEventFilter(this);
    Label2 = new QLabel(QStringLiteral("文字の大きさ"), this);
    Label2->move(136, 8);
    Edit2 = new QLineEdit(this);
    Edit2->setGeometry(136, 24, 33, 20);
    Edit2->setReadOnly(true);
    // The size box is only filled in by the font choice, and click focus keeps it out of the Tab
    // order.
    Edit2->setFocusPolicy(Qt::ClickFocus);
    Label3 = new QLabel(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"), this);
    Label3->move(8, 120);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setGeometry(8, 136, 185, 81);
    RichEdit1->setReadOnly(true);
    RichEdit1->setFocusPolicy(Qt::ClickFocus);
    Button1 = new QPushButton(QStringLiteral("ﾌｫﾝﾄ選択"), this);
    Button1->setGeometry(200, 160, 75, 25);
    Button1->setFocusPolicy(Qt::ClickFocus);
    // With neither button auto-default, Enter pressed in a box does not close the dialog through
    // the apply button.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("反映"), this);
    Button2->setGeometry(200, 192, 75, 25);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, GuardedHandler([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, GuardedHandler([this] { Button2Click(); }));
}

void TForm3::ShowModal() {
    exec();
}

void TForm3::FormActivate() {
    // The label is reset on every show, so an earlier "applied" does not outlast this use of the
    // dialog.
    resultLabel_.setText(QString::fromLatin1(kNotApplied));
    Edit1->setFocus();
}

void TForm3::Button1Click() {
    FontDialog1.Execute();  // cancelling keeps the font as it was
    const TFont& font = FontDialog1.Font;
    Edit2->setText(QString::number(font.Size()));
    RichEdit1->setFont(QtFont(font));
    QPalette palette = RichEdit1->palette();
    palette.setColor(QPalette::Text, QColorOf(font.Color));
    RichEdit1->setPalette(palette);
    // The preview is a copy of the text. Edits made afterwards only reach it at the next font
    // choice.
    RichEdit1->setPlainText(Edit1->toPlainText());
}

void TForm3::Button2Click() {
    resultLabel_.setText(QString::fromLatin1(kApplied));
    accept();
}

void TForm3::Edit1KeyDown(int key) {
    // Enter in an empty text box does nothing.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !Edit1->toPlainText().isEmpty())
        GuardedHandler([this] { Button1Click(); })();
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centring and resetting the result happen on each show, not only the first.
    CentreOnScreen();
    FormActivate();
}

void TForm3::CentreOnScreen() {
    // Falls back to the primary screen, and leaves the dialog where it is when there is no screen
    // at all.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress)
        Edit1KeyDown(static_cast<QKeyEvent*>(event)->key());
    return QDialog::eventFilter(watched, event);  // the text box still receives the key
}
