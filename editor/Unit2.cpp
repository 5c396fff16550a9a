#include "Unit2.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <string>

#include "Application.h"
#include "Commands.h"
#include "Exceptions.h"
#include "FormFont.h"
#include "ImageControl.h"
#include "PictureView.h"
#include "PopupMenu.h"
#include "SelShape.h"
#include "SelectionBox.h"
#include "ToolIcons.h"
#include "Unit3.h"

namespace {

constexpr const char* kPictureFilter =
    "すべてのﾌｧｲﾙ (*.bmp;*.tif;*.dib;*.gif;*.jpg;*.jpeg;*.mag;*.png;*.bmp;*.emf;*.wmf)|"
    "*.bmp;*.tif;*.dib;*.gif;*.jpg;*.jpeg;*.mag;*.png;*.bmp;*.emf;*.wmf|"
    "Bitmaps at Tiff (*.bmp)|*.bmp|"
    "Tag Image Files (*.tif)|*.tif|"
    "Device Independent Bitmap (*.dib)|*.dib|"
    "GIF Image (*.gif)|*.gif|"
    "JPEG Image File (*.jpg)|*.jpg|"
    "JPEG Image File (*.jpeg)|*.jpeg|"
    "MAki chan Graphic format (*.mag)|*.mag|"
    "PNG Format (*.png)|*.png|"
    "ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp|"
    "ｴﾝﾊﾝｽ ﾒﾀﾌｧｲﾙ (*.emf)|*.emf|"
    "ﾒﾀﾌｧｲﾙ (*.wmf)|*.wmf";

constexpr const char* kNoPictureChosen = "挿入する画像ファイルがまだ選ばれていません。";

constexpr int kInitialBoxSize = 30;

}  // namespace

// A tool window owned by the main window: it stays above it, and appearing with a new cut-out
// it leaves the keyboard to the field the user is typing into.
TForm2::TForm2(QWidget* mainWindow) : QWidget(mainWindow, Qt::Tool) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ&ｴﾃﾞｨｯﾄ"));
    setFont(FormFont());
    resize(457, 384);
    CreateToolBar();
    CreateScrollBox();
    CreatePopupMenu();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(ScrollBox1, 1);
    OpenPictureDialog1.Filter = kPictureFilter;
    OpenPictureDialog1.ShowPreview = true;
    Form3 = new TForm3(*Label1, this);
}

TForm2::~TForm2() = default;

void TForm2::CreateToolBar() {
    Panel1 = new QWidget(this);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(Panel1);
    ToolBar1->setIconSize(QSize(16, 16));
    layout->addWidget(ToolBar1);
    ImageList1 = CreateToolIcons();
    ToolButton1 = AddToolButton(0, "モザイク処理", &TForm2::M1Click);
    ToolButton2 = AddToolButton(1, "文字挿入", &TForm2::T1Click);
    ToolButton4 = AddToolButton(2, "確定", &TForm2::E1Click);
    ToolButton5 = AddToolButton(3, "一つ前に戻す", &TForm2::U1Click);
}

QToolButton* TForm2::AddToolButton(int icon, const char* hint, void (TForm2::*handler)()) {
    QToolButton* button =
        NewToolButton(ToolBar1, ImageList1[static_cast<size_t>(icon)], hint, Bound(this, handler));
    ToolBar1->addWidget(button);
    return button;
}

void TForm2::CreateScrollBox() {
    ScrollBox1 = new TPictureView(this);
    QWidget* view = ScrollBox1->Viewport();
    Image1 = ScrollBox1->Image();
    Image1->ShowPicture(editor_.Picture());
    Image2 = new TImage(view);
    Image2->ShowPicture(editor_.UndoPicture());
    Image2->hide();
    Label1 = new QLabel(view);
    Label1->hide();
    SelShape1 = NewSelectionBox(view);
    ScrollBox1->SetBox(SelShape1);
    PlaceBoxAtOrigin();
    for (TImage* image : {Image1, Image2}) {
        image->OnMouseDown = GuardedHandler(std::bind_front(&TForm2::Image1MouseDown, this));
        image->OnMouseMove = GuardedHandler(std::bind_front(&TForm2::Image1MouseMove, this));
        image->OnMouseUp = GuardedHandler(std::bind_front(&TForm2::Image1MouseUp, this));
        image->OnDblClick = GuardedHandler(std::bind_front(&TForm2::Image1DblClick, this));
    }
    SelShape1->OnMouseDown = GuardedHandler(std::bind_front(&TForm2::SelShape1MouseDown, this));
    SelShape1->OnMouseUp = GuardedHandler(std::bind_front(&TForm2::SelShape1MouseUp, this));
}

void TForm2::CreatePopupMenu() {
    PopupMenu1 = new TPopupMenu(this);
    M1 = AddMenuItem(PopupMenu1, "モザイク処理(&M)", Bound(this, &TForm2::M1Click));
    C1 = PopupMenu1->addMenu(QStringLiteral("円(&C)"));
    N3 = AddMenuItem(C1, "円（塗）(&C)", Bound(this, &TForm2::N3Click));
    D1 = AddMenuItem(C1, "円（枠）(&D)", Bound(this, &TForm2::D1Click));
    S1 = PopupMenu1->addMenu(QStringLiteral("四角形(&S)"));
    W3 = AddMenuItem(S1, "四角形（塗）(&S)", Bound(this, &TForm2::W3Click));
    N2 = AddMenuItem(S1, "四角形（枠）(&W)", Bound(this, &TForm2::N2Click));
    R3 = PopupMenu1->addMenu(QStringLiteral("角丸四角形(&R)"));
    R2 = AddMenuItem(R3, "角丸四角形（塗）(&T)", Bound(this, &TForm2::R2Click));
    R1 = AddMenuItem(R3, "角丸四角形（枠）(&R)", Bound(this, &TForm2::R1Click));
    T1 = AddMenuItem(PopupMenu1, "文字挿入(&T)", Bound(this, &TForm2::T1Click));
    N1 = AddMenuItem(PopupMenu1, "画像読み込み(&I)", Bound(this, &TForm2::N1Click));
    U1 = AddMenuItem(PopupMenu1, "一つ前に戻す(&U)", Bound(this, &TForm2::U1Click),
                     Qt::CTRL | Qt::Key_Z);
    addAction(U1);  // the short-cut works with the menu closed
    E1 = AddMenuItem(PopupMenu1, "確定(&E)", Bound(this, &TForm2::E1Click));
    for (QWidget* control : {static_cast<QWidget*>(ScrollBox1), ScrollBox1->Viewport(),
                             static_cast<QWidget*>(Image1), static_cast<QWidget*>(SelShape1)})
        PopupMenu1->Attach(control);
}

// The owner keeps the keyboard also where the desktop activates every window shown.
void TForm2::setVisible(bool visible) {
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const bool ownerKeepsKeyboard =
        visible && !isVisible() && owner != nullptr && owner->isActiveWindow();
    QWidget::setVisible(visible);
    if (ownerKeepsKeyboard)
        owner->activateWindow();
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (centred_ || parentWidget() == nullptr)
        return;
    centred_ = true;
    QRect frame = frameGeometry();
    frame.moveCenter(parentWidget()->window()->frameGeometry().center());
    move(frame.topLeft());
}

TRect TForm2::Box() const {
    return ScrollBox1->BoxInPicture();
}

void TForm2::ShowCutOut(std::unique_ptr<TBitmap> cutOut) {
    const int width = cutOut->Width();
    const int height = cutOut->Height();
    editor_.Show(std::move(cutOut));
    SizeToCutOut(width, height);
    Image1->SetWidth(width);
    Image1->SetHeight(height);
    show();
}

// The client area holds the toolbar and below it the whole cut-out, with the frame and a margin
// of 5 pixels to spare, and is at least as wide as the toolbar. A cut-out wider than half the
// screen gets two fifths of the screen, and the window never outgrows the screen's free area.
void TForm2::SizeToCutOut(int cutWidth, int cutHeight) {
    const QSize toolbar = Panel1->sizeHint();
    const int frameWidth = frameGeometry().width() - width();
    const int frameHeight = frameGeometry().height() - height();
    QSize client(std::max(cutWidth + frameWidth + 5, toolbar.width()),
                 toolbar.height() + cutHeight + frameHeight + 5);
    const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
    const QRect screenArea = screen->geometry();
    if (client.width() > screenArea.width() / 2)
        client = QSize(screenArea.width() / 5 * 2, screenArea.height() / 5 * 2);
    const QRect available = screen->availableGeometry();
    const int windowHeight = std::min(client.height(), available.height() - frameHeight);
    // A picture cut short at the bottom gets a vertical scroll bar, which takes width.
    if (windowHeight < client.height())
        client.rwidth() += ScrollBox1->verticalScrollBar()->sizeHint().width();
    resize(std::min(client.width(), available.width() - frameWidth), windowHeight);
}

void TForm2::ClearCutOut() {
    editor_.Clear();
    Image1->SetWidth(0);
    Image1->SetHeight(0);
    ForgetUndoState();
}

void TForm2::ForgetUndoState() {
    editor_.ForgetUndo();
}

// The text dialog's text counts only with a size in its size field.
TEffectSettings TForm2::Settings() const {
    const std::string text =
        Form3->Edit2->text().isEmpty() ? std::string() : Form3->Edit1->toPlainText().toStdString();
    return {ColorDialog1.Color, text, Form3->FontDialog1.Font, OpenPictureDialog1.FileName};
}

void TForm2::Apply(int32_t action) {
    editor_.Apply(action, Box(), Settings());
    PictureDrawn();
}

void TForm2::PictureDrawn() {
    Image1->update();
    SelShape1->update();
}

void TForm2::M1Click() {
    Apply(baMosaic);
}

// A cancelled dialog changes nothing: not the picture, not the undo state, not what follows
// the box.
void TForm2::ColourClick(int32_t action) {
    if (ColorDialog1.Execute())
        Apply(action);
}

void TForm2::W3Click() {
    ColourClick(baFilledRect);
}
void TForm2::N2Click() {
    ColourClick(baOutlinedRect);
}
void TForm2::R1Click() {
    ColourClick(baOutlinedRoundRect);
}
void TForm2::R2Click() {
    ColourClick(baFilledRoundRect);
}
void TForm2::N3Click() {
    ColourClick(baFilledEllipse);
}
void TForm2::D1Click() {
    ColourClick(baOutlinedEllipse);
}

// The text and font applied are kept: what the user types into the dialog later and does not
// apply never reaches the picture.
void TForm2::T1Click() {
    Label1->setText(QString::fromLatin1(TForm3::kApplied));
    Form3->FontDialog1.Font.SetSize(TextSizeForBox(Box()));
    Form3->Edit2->setText(QString::number(Form3->FontDialog1.Font.Size()));
    Form3->ShowModal();
    if (Label1->text() != QLatin1String(TForm3::kNotApplied))
        Apply(baText);
}

bool TForm2::ChoosePictureFile() {
    return LastAction() != baCommitted || OpenPictureDialog1.Execute();
}

// The file is read before the undo copy is taken, so a file that fails leaves the window as it
// was.
void TForm2::N1Click() {
    if (!ChoosePictureFile())
        return;
    if (OpenPictureDialog1.FileName.empty())
        throw Exception(kNoPictureChosen);
    Apply(baPicture);
}

// Without an undo picture (nothing cut out since the last open or paste) there is nothing to go
// back to, and what the window shows stays.
void TForm2::U1Click() {
    if (editor_.Undo())
        PictureDrawn();
}

void TForm2::E1Click() {
    editor_.StopFollowing();
}

void TForm2::Image1DblClick(TObject*) {
    PlaceBoxAtOrigin();
}

void TForm2::PlaceBoxAtOrigin() {
    SelShape1->SetLeft(0);
    SelShape1->SetTop(0);
    SelShape1->SetWidth(kInitialBoxSize);
    SelShape1->SetHeight(kInitialBoxSize);
}

void TForm2::Image1MouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    ScrollBox1->BeginPan(x, y);
    RightButtonPressed = button != mbLeft;
    if (RightButtonPressed)
        editor_.StopFollowing();
}

void TForm2::Image1MouseMove(TObject*, TShiftState, int x, int y) {
    ScrollBox1->Pan(x, y);
}

void TForm2::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    ScrollBox1->EndPan();
}

void TForm2::SelShape1MouseDown(TObject*, TMouseButton button, TShiftState, int, int) {
    RightButtonPressed = button != mbLeft;
    if (RightButtonPressed)
        editor_.StopFollowing();
}

// The effect that follows the box is taken back and made again at the box's new place, in the
// last colour, font and file chosen, without asking again; the text dialog's size follows the
// text's.
void TForm2::SelShape1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    ClipBoxToImage();
    if (RightButtonPressed) {
        editor_.StopFollowing();
        return;
    }
    if (!editor_.FollowBox(Box()))
        return;
    if (LastAction() == baText)
        Form3->FontDialog1.Font.SetSize(TextSizeForBox(Box()));
    PictureDrawn();
}

// A box reaching past the picture's right or bottom edge is cut back to it.
void TForm2::ClipBoxToImage() {
    const TRect box = Box();
    const TSelectionBox kept = CutBackToPicture({box.Left, box.Top, box.Width(), box.Height()},
                                                Image1->Width(), Image1->Height());
    SelShape1->SetWidth(kept.Width);
    SelShape1->SetHeight(kept.Height);
}
