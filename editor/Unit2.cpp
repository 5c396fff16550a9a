#include "Unit2.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <string>

#include "Application.h"
#include "Bitmap.h"
#include "DragState.h"
#include "Exceptions.h"
#include "FormFont.h"
#include "ImageControl.h"
#include "Mosaic.h"
#include "PopupMenu.h"
#include "ScrollBox.h"
#include "SelShape.h"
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
    auto* button = new QToolButton(ToolBar1);
    button->setIcon(ImageList1[static_cast<size_t>(icon)]);
    button->setToolTip(QString::fromUtf8(hint));
    button->setAutoRaise(true);
    ToolBar1->addWidget(button);
    connect(button, &QToolButton::clicked, this, GuardedHandler(std::bind_front(handler, this)));
    return button;
}

void TForm2::CreateScrollBox() {
    ScrollBox1 = new TScrollBox(this);
    QWidget* view = ScrollBox1->Viewport();
    Image1 = new TImage(view);
    Image2 = new TImage(view);
    Image2->hide();
    Label1 = new QLabel(view);
    Label1->hide();
    SelShape1 = new TSelShape(view);
    SelShape1->SetPen({clWhite, 2, psDot, pmXor});
    SelShape1->SetBrush({clWhite, bsClear});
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
    M1 = AddMenuItem(PopupMenu1, "モザイク処理(&M)", &TForm2::M1Click);
    C1 = PopupMenu1->addMenu(QStringLiteral("円(&C)"));
    N3 = AddMenuItem(C1, "円（塗）(&C)", &TForm2::N3Click);
    D1 = AddMenuItem(C1, "円（枠）(&D)", &TForm2::D1Click);
    S1 = PopupMenu1->addMenu(QStringLiteral("四角形(&S)"));
    W3 = AddMenuItem(S1, "四角形（塗）(&S)", &TForm2::W3Click);
    N2 = AddMenuItem(S1, "四角形（枠）(&W)", &TForm2::N2Click);
    R3 = PopupMenu1->addMenu(QStringLiteral("角丸四角形(&R)"));
    R2 = AddMenuItem(R3, "角丸四角形（塗）(&T)", &TForm2::R2Click);
    R1 = AddMenuItem(R3, "角丸四角形（枠）(&R)", &TForm2::R1Click);
    T1 = AddMenuItem(PopupMenu1, "文字挿入(&T)", &TForm2::T1Click);
    N1 = AddMenuItem(PopupMenu1, "画像読み込み(&I)", &TForm2::N1Click);
    U1 = AddMenuItem(PopupMenu1, "一つ前に戻す(&U)", &TForm2::U1Click);
    U1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    addAction(U1);  // the short-cut works with the menu closed
    E1 = AddMenuItem(PopupMenu1, "確定(&E)", &TForm2::E1Click);
    for (QWidget* control : {static_cast<QWidget*>(ScrollBox1), ScrollBox1->Viewport(),
                             static_cast<QWidget*>(Image1), static_cast<QWidget*>(SelShape1)})
        PopupMenu1->Attach(control);
}

QAction* TForm2::AddMenuItem(QMenu* menu, const char* caption, void (TForm2::*handler)()) {
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    connect(item, &QAction::triggered, this, GuardedHandler(std::bind_front(handler, this)));
    return item;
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
    return Bounds(SelShape1->Left() - Image1->Left(), SelShape1->Top() - Image1->Top(),
                  SelShape1->Width(), SelShape1->Height());
}

TCanvas& TForm2::Canvas() {
    return Image1->Picture().Bitmap().Canvas();
}

void TForm2::SaveUndoState() {
    Image2->Picture().Assign(&Image1->Picture());
}

void TForm2::RestoreUndoState() {
    Image1->Picture().Assign(&Image2->Picture());
}

void TForm2::PictureDrawn() {
    Image1->update();
    SelShape1->update();
}

void TForm2::M1Click() {
    SaveUndoState();
    MosaicRect(Image1->Picture().Bitmap(), kMosaicBlockSize, kMosaicBlockSize, Box());
    PictureDrawn();
    LastAction = baMosaic;
}

// A cancelled dialog changes nothing: not the picture, not the undo state, not what follows
// the box.
void TForm2::W3Click() {
    if (!ColorDialog1.Execute())
        return;
    SaveUndoState();
    PaintFilledBox(Canvas(), Box(), ColorDialog1.Color);
    PictureDrawn();
    LastAction = baFilledRect;
}

void TForm2::ShapeClick(int32_t action) {
    if (!ColorDialog1.Execute())
        return;
    SaveUndoState();
    DrawShape(Canvas(), action, Box(), ColorDialog1.Color);
    PictureDrawn();
    LastAction = action;
}

void TForm2::N2Click() {
    ShapeClick(baOutlinedRect);
}
void TForm2::R1Click() {
    ShapeClick(baOutlinedRoundRect);
}
void TForm2::R2Click() {
    ShapeClick(baFilledRoundRect);
}
void TForm2::N3Click() {
    ShapeClick(baFilledEllipse);
}
void TForm2::D1Click() {
    ShapeClick(baOutlinedEllipse);
}

// The box height taken as a point size, less a fifth so that the text fits the box.
int TForm2::TextSizeFromBox() const {
    const int height = Box().Height();
    return height - height / 5;
}

void TForm2::DrawFollowingText() {
    if (Form3->Edit2->text().isEmpty())
        return;
    DrawHaloText(Canvas(), Box(), followingText_.Text, followingText_.Font);
    PictureDrawn();
}

// The text and font applied are kept: what the user types into the dialog later and does not
// apply never reaches the picture.
void TForm2::T1Click() {
    Label1->setText(QString::fromLatin1(TForm3::kApplied));
    Form3->FontDialog1.Font.SetSize(TextSizeFromBox());
    Form3->Edit2->setText(QString::number(Form3->FontDialog1.Font.Size()));
    Form3->ShowModal();
    if (Label1->text() == QLatin1String(TForm3::kNotApplied))
        return;
    followingText_ = {Form3->Edit1->toPlainText().toStdString(), Form3->FontDialog1.Font};
    SaveUndoState();
    DrawFollowingText();
    LastAction = baText;
}

std::optional<std::string> TForm2::PictureFileToInsert() {
    if (LastAction == baCommitted && !OpenPictureDialog1.Execute())
        return std::nullopt;
    return OpenPictureDialog1.FileName;
}

void TForm2::N1Click() {
    const auto fileName = PictureFileToInsert();
    if (!fileName)
        return;
    if (fileName->empty())
        throw Exception(kNoPictureChosen);
    // Loaded before the undo copy is taken, so a file that fails leaves the window as it was.
    TPicture picture;
    picture.LoadFromFile(*fileName);
    SaveUndoState();
    const TRect box = Box();
    Canvas().Draw(box.Left, box.Top, *picture.Graphic());
    PictureDrawn();
    LastAction = baPicture;
}

// Without an undo picture (nothing cut out since the last open or paste) there is nothing to go
// back to, and what the window shows stays.
void TForm2::U1Click() {
    if (Image2->Picture().Graphic() != nullptr) {
        RestoreUndoState();
        PictureDrawn();
    }
    LastAction = baUndone;
}

void TForm2::ForgetUndoState() {
    Image2->Picture().SetGraphic(nullptr);
    LastAction = baCommitted;
}

void TForm2::E1Click() {
    LastAction = baCommitted;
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
    DragState().Begin(x, y);
    RightButtonPressed = button != mbLeft;
    if (RightButtonPressed)
        LastAction = baCommitted;
}

void TForm2::Image1MouseMove(TObject*, TShiftState, int x, int y) {
    DragState().Move(*ScrollBox1, x, y);
}

void TForm2::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    DragState().End();
}

void TForm2::SelShape1MouseDown(TObject*, TMouseButton button, TShiftState, int, int) {
    RightButtonPressed = button != mbLeft;
    if (RightButtonPressed)
        LastAction = baCommitted;
}

void TForm2::SelShape1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    ClipBoxToImage();
    if (RightButtonPressed) {
        LastAction = baCommitted;
        return;
    }
    ReapplyAtBox();
}

// A box reaching past the picture's right or bottom edge is cut back to it.
void TForm2::ClipBoxToImage() {
    const TRect box = Box();
    const int width = Image1->Width();
    if (width >= box.Left && width < box.Right)
        SelShape1->SetWidth(width - box.Left);
    const int height = Image1->Height();
    if (height >= box.Top && height < box.Bottom)
        SelShape1->SetHeight(height - box.Top);
}

// The effect that follows the box is taken back and made again at the box's new place, in the
// last colour, font and file chosen, without asking again. The undo state stays the picture from
// before the effect.
void TForm2::ReapplyAtBox() {
    switch (LastAction) {
        case baMosaic:
            RestoreUndoState();
            M1Click();
            return;
        case baFilledRect:
            RestoreUndoState();
            PaintFilledBox(Canvas(), Box(), ColorDialog1.Color);
            break;
        case baText:
            RestoreUndoState();
            Form3->FontDialog1.Font.SetSize(TextSizeFromBox());
            followingText_.Font.SetSize(TextSizeFromBox());
            DrawFollowingText();
            break;
        case baPicture:
            RestoreUndoState();
            N1Click();
            return;
        case baOutlinedRect:
        case baOutlinedRoundRect:
        case baFilledRoundRect:
        case baFilledEllipse:
        case baOutlinedEllipse:
            RestoreUndoState();
            DrawShape(Canvas(), LastAction, Box(), ColorDialog1.Color);
            break;
        default:
            LastAction = baCommitted;
            return;
    }
    PictureDrawn();
}
