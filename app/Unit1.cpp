#include "Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "Application.h"
#include "BusyCursor.h"
#include "Clipboard.h"
#include "Commands.h"
#include "Exceptions.h"
#include "FormFont.h"
#include "GroupBox.h"
#include "ImageControl.h"
#include "MainToolIcons.h"
#include "NValEdit.h"
#include "PictureFile.h"
#include "PictureView.h"
#include "SelShape.h"
#include "Shell.h"
#include "Unit2.h"
#include "Zoom.h"

namespace {

constexpr char kOpenFilter[] =
    "すべてのファイル (*.png;*.dib;*.mag;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf)|"
    "*.png;*.dib;*.mag;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf|"
    "PNG Format (*.png)|*.png|"
    "Device Independent Bitmap (*.dib)|*.dib|"
    "MAki chan Graphic format (*.mag)|*.mag|"
    "JPEG イメージファイル (*.jpg)|*.jpg|"
    "JPEG イメージファイル (*.jpeg)|*.jpeg|"
    "ビットマップ (*.bmp)|*.bmp|"
    "エンハンス メタファイル (*.emf)|*.emf|"
    "メタファイル (*.wmf)|*.wmf";
constexpr char kSaveFilter[] = "*.png|*.png|*.jpg|*.jpg";
constexpr char kIconRefused[] = "拡張子 .～ico の画像形式は処理できません.";
constexpr char kNoClipboardPicture[] = "クリップボードに画像が入っていません。";
constexpr char kZoomTexts[][5] = {"300%", "200%", "150%", "100%", "75%", "50%", "25%"};
constexpr int kFullSizeIndex = 3;      // "100%"
constexpr int kNothingShownIndex = 2;  // "150%", what a zoom without a picture shows
constexpr int kToolButtonWidth = 23;
constexpr int kToolButtonHeight = 22;
constexpr int kToolSeparatorWidth = 8;
constexpr char kHomepage[] = "https://zodidir.example.org/";
constexpr char kCannotOpen[] = "%s を開けませんでした。";
constexpr char kAboutTitle[] = "Zodidir Ver 1.00";
constexpr char kAboutLine[] = "写真の一部を切り抜いて保存する道具";

// The folder part of a file name; empty for a bare name.
std::string FolderOf(const std::string& fileName) {
    return std::filesystem::path(fileName).parent_path().string();
}

std::string ProgramFolder() {
    return QCoreApplication::applicationDirPath().toStdString();
}

// The save dialog's filter entry for a default extension.
int SaveFilterIndexOf(const std::string& extension) {
    return extension == "jpg" ? 2 : 1;
}

}  // namespace

TForm1::TForm1(const std::string& settingsFileName, QWidget* parent) : QMainWindow(parent) {
    BuildLayout();
    if (!settingsFileName.empty())
        ZdIni1.SetFileName(settingsFileName);
    ZdIni1.Loaded();
    FormCreate();
    Form2 = new TForm2(this);
}

TForm1::~TForm1() = default;

void TForm1::BuildLayout() {
    setWindowTitle(QStringLiteral("Zodidir"));
    setFont(FormFont());
    resize(326, 370);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(client);
    Panel1->setFixedHeight(69);
    layout->addWidget(Panel1);
    CreateToolBar();
    CreateFields();
    CreateZoomCombo();
    CreateScrollBox();
    layout->addWidget(ScrollBox1, 1);
    setCentralWidget(client);
    CreateMainMenu();
    SetUpDialogsAndSettings();
}

// The tool band across the panel's top: after the band's grip, the toolbar with its buttons,
// two separators and the status text, each at its place in the toolbar.
void TForm1::CreateToolBar() {
    CoolBar1 = new QWidget(Panel1);
    CoolBar1->setFixedHeight(28);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(CoolBar1);
    panelLayout->addStretch();
    auto* band = new QHBoxLayout(CoolBar1);
    band->setContentsMargins(9, 0, 8, 4);
    ToolBar1 = new QWidget(CoolBar1);
    band->addWidget(ToolBar1);
    ImageList1 = CreateMainToolIcons();
    ToolButton1 = AddToolButton(0, 0, "開く", &TForm1::Open1Click);
    ToolButton2 = AddToolButton(23, 1, "保存", nullptr);
    ToolButton3 = AddToolButton(46, 2, "クリップボードにコピー", &TForm1::N3Click);
    AddToolSeparator(69);
    ToolButton6 = AddToolButton(77, 3, "クリップボードから貼り付け", &TForm1::N1Click);
    AddToolSeparator(100);
    ToolButton4 = AddToolButton(108, 4, "ヘルプ", &TForm1::Contents1Click);
    Panel2 = new QLabel(ToolBar1);
    Panel2->setGeometry(131, 2, 157, 22);
    Panel2->setIndent(4);
}

// Like the view, a toolbar button never takes the keyboard focus.
QToolButton* TForm1::AddToolButton(int x, int icon, const char* hint, void (TForm1::*handler)()) {
    QToolButton* button =
        NewToolButton(ToolBar1, ImageList1[static_cast<size_t>(icon)], hint, Bound(this, handler));
    button->setGeometry(x, 0, kToolButtonWidth, kToolButtonHeight);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TForm1::AddToolSeparator(int x) {
    auto* separator = new QFrame(ToolBar1);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(x, 0, kToolSeparatorWidth, kToolButtonHeight);
}

void TForm1::CreateFields() {
    GroupBox1 = new TGroupBox(QStringLiteral("選択ボックス"), Panel1);
    GroupBox1->setGeometry(2, 28, 226, 37);
    NValEdit1 = AddField(8, 16, 19, 37, "X:");
    NValEdit2 = AddField(61, 16, 72, 37, "Y:");
    NValEdit3 = AddField(113, 15, 126, 36, "W:");
    NValEdit4 = AddField(165, 15, 177, 37, "H:");
    QWidget::setTabOrder(NValEdit1, NValEdit2);
    QWidget::setTabOrder(NValEdit2, NValEdit3);
    QWidget::setTabOrder(NValEdit3, NValEdit4);
    NValEdit1->OnKeyDown = GuardedHandler(std::bind_front(&TForm1::NValEdit1KeyDown, this));
    NValEdit2->OnKeyDown = GuardedHandler(std::bind_front(&TForm1::NValEdit2KeyDown, this));
    NValEdit3->OnKeyDown = GuardedHandler(std::bind_front(&TForm1::NValEdit3KeyDown, this));
    NValEdit4->OnKeyDown = GuardedHandler(std::bind_front(&TForm1::NValEdit4KeyDown, this));
    NValEdit1->OnExit = GuardedHandler(std::bind_front(&TForm1::NValEdit1Exit, this));
    NValEdit2->OnExit = GuardedHandler(std::bind_front(&TForm1::NValEdit2Exit, this));
    NValEdit3->OnExit = GuardedHandler(std::bind_front(&TForm1::NValEdit3Exit, this));
    NValEdit4->OnExit = GuardedHandler(std::bind_front(&TForm1::NValEdit4Exit, this));
}

// A label and its field: whole numbers of up to four digits, never negative.
TNValEdit* TForm1::AddField(int labelX, int labelY, int fieldX, int width, const char* caption) {
    auto* label = new QLabel(QString::fromUtf8(caption), GroupBox1);
    label->adjustSize();
    label->move(labelX, labelY);
    auto* field = new TNValEdit(GroupBox1);
    field->setGeometry(fieldX, 12, width, 20);
    field->SetMaxDigits(4);
    field->SetPrmtNegative(false);
    field->SetFixDecimal(0);
    field->SetZeroDisplay(true);
    field->SetPutAComma(false);
    return field;
}

// An editable list of the zoom steps showing "100%" with no entry chosen.
void TForm1::CreateZoomCombo() {
    GroupBox2 = new TGroupBox(QStringLiteral("表示倍率"), Panel1);
    GroupBox2->setGeometry(230, 28, 74, 37);
    ComboBox1 = new QComboBox(GroupBox2);
    ComboBox1->setGeometry(7, 11, 61, 20);
    // When typing ends, Qt picks the entry that equals the typed text and reports it as chosen;
    // typed text must not zoom, so choices reported while typing ends are let go. The flag is
    // set before Qt's own handling of the end of typing and cleared after it.
    auto* edit = new QLineEdit(ComboBox1);
    connect(edit, &QLineEdit::editingFinished, this, [this] { typingEnds_ = true; });
    ComboBox1->setLineEdit(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this] { typingEnds_ = false; });
    // The menu's short-cuts (Ctrl+C, Ctrl+V, Ctrl+A ...) come before the text box's own keys,
    // and a file dropped on it goes to the window, which opens it.
    for (QWidget* part : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(edit)}) {
        part->installEventFilter(this);
        part->setAcceptDrops(false);
    }
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    for (const char* text : kZoomTexts)
        ComboBox1->addItem(QString::fromUtf8(text));
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QStringLiteral("100%"));
    connect(ComboBox1, &QComboBox::activated, this, GuardedHandler([this] {
                if (!typingEnds_)
                    ComboBox1Change();
            }));
}

void TForm1::CreateScrollBox() {
    ScrollBox1 = new TPictureView(this);
    QWidget* view = ScrollBox1->Viewport();
    view->installEventFilter(this);
    Image1 = ScrollBox1->Image();
    Image1->ShowPicture(Trimming.Shown());
    Image1->OnMouseDown = GuardedHandler(std::bind_front(&TForm1::Image1MouseDown, this));
    Image1->OnMouseMove = GuardedHandler(std::bind_front(&TForm1::Image1MouseMove, this));
    Image1->OnMouseUp = GuardedHandler(std::bind_front(&TForm1::Image1MouseUp, this));
    Image1->OnDblClick = GuardedHandler(std::bind_front(&TForm1::Image1DblClick, this));
    SelShape1 = NewSelectionBox(view);
    ScrollBox1->SetBox(SelShape1);
    SelShape1->OnMouseUp = GuardedHandler(std::bind_front(&TForm1::SelShape1MouseUp, this));
}

void TForm1::CreateMainMenu() {
    File1 = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    Open1 = AddMenuItem(File1, "開く(&O)", Bound(this, &TForm1::Open1Click), Qt::CTRL | Qt::Key_O);
    // Saving arrives with the PNG and DIB writers.
    Save1 = AddMenuItem(File1, "保存(&S)", nullptr, Qt::CTRL | Qt::Key_S);
    N3 = AddMenuItem(File1, "クリップボードにコピー(&C)", Bound(this, &TForm1::N3Click),
                     Qt::CTRL | Qt::Key_C);
    Exit1 = AddMenuItem(File1, "終了(&X)", Bound(this, &TForm1::Exit1Click));
    Edit1 = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    N1 = AddMenuItem(Edit1, "クリップボードから貼り付け(&P)", Bound(this, &TForm1::N1Click),
                     Qt::CTRL | Qt::Key_V);
    A1 = AddMenuItem(Edit1, "全選択(&A)", Bound(this, &TForm1::A1Click), Qt::CTRL | Qt::Key_A);
    I1 = AddMenuItem(Edit1, "選択ボックスを初期値にする(&I)", Bound(this, &TForm1::I1Click),
                     Qt::CTRL | Qt::Key_D);
    B1 = Edit1->addMenu(QStringLiteral("表示倍率(&R)"));
    B2 = AddMenuItem(B1, "300%(&A)", Bound(this, &TForm1::B2Click));
    N2 = AddMenuItem(B1, "200%(&B)", Bound(this, &TForm1::N2Click));
    N150C1 = AddMenuItem(B1, "150%(&C)", Bound(this, &TForm1::N150C1Click));
    N100C1 = AddMenuItem(B1, "100%(&D)", Bound(this, &TForm1::N100C1Click));
    N75D1 = AddMenuItem(B1, "75%(&E)", Bound(this, &TForm1::N75D1Click));
    N50E1 = AddMenuItem(B1, "50%(&F)", Bound(this, &TForm1::N50E1Click));
    N25G1 = AddMenuItem(B1, "25%(&G)", Bound(this, &TForm1::N25G1Click));
    Help1 = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    Contents1 = AddMenuItem(Help1, "目次(&C)", Bound(this, &TForm1::Contents1Click));
    HowtoUseHelp1 =
        AddMenuItem(Help1, "ホームページへ(G&)", Bound(this, &TForm1::HowtoUseHelp1Click));
    About1 = AddMenuItem(Help1, "バージョン情報(&A)...", Bound(this, &TForm1::About1Click));
}

void TForm1::SetUpDialogsAndSettings() {
    OpenPictureDialog1.Filter = kOpenFilter;
    OpenPictureDialog1.FilterIndex = 1;
    OpenPictureDialog1.ShowPreview = true;
    SaveDialog1.DefaultExt = "png";
    SaveDialog1.Filter = kSaveFilter;
    SaveDialog1.FilterIndex = 1;
    ZdIni1.SetDefaultDir(ddApplication);
    ZdIni1.SetFence(fnNone);
}

// The folders of the dialogs come from the settings; the window takes 4/5 of the screen in
// each direction, centred.
void TForm1::FormCreate() {
    Image1->SetWidth(0);
    Image1->SetHeight(0);
    OpenPictureDialog1.InitialDir =
        ZdIni1.ReadString("Path", "Open", FolderOf(OpenPictureDialog1.FileName));
    SaveDialog1.InitialDir = ZdIni1.ReadString("Path", "Save", FolderOf(SaveDialog1.FileName));
    ShowFields();
    const QRect area = screen()->geometry();
    SetClientSize(area.width() / 5 * 4, area.height() / 5 * 4);
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

int TForm1::ClientWidth() const {
    return width();
}

int TForm1::ClientHeight() const {
    return height() - MenuBarHeight();
}

void TForm1::SetClientSize(int width, int height) {
    resize(width, height + MenuBarHeight());
}

int TForm1::MenuBarHeight() const {
    const QWidget* bar = menuWidget();
    return bar != nullptr && !bar->isHidden() ? bar->sizeHint().height() : 0;
}

// Events of the window itself; handlers run guarded, as Qt's frames above them cannot pass
// an exception on.

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        GuardedHandler([this] { FormActivate(); })();
    return QMainWindow::event(event);
}

// The view's double clicks, and the short-cuts pressed in the zoom combo (which go to the menu).
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched == ScrollBox1->Viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        GuardedHandler([this] { ScrollBox1DblClick(nullptr); })();
    if (event->type() == QEvent::ShortcutOverride &&
        (watched == ComboBox1 || watched == ComboBox1->lineEdit())) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_)
        GuardedHandler([this] { FormShow(); })();
    shown_ = true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    GuardedHandler([this] { FormClose(); })();
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    std::vector<std::string> fileNames;
    for (const QUrl& url : event->mimeData()->urls())
        fileNames.push_back(url.toLocalFile().toStdString());
    event->acceptProposedAction();
    GuardedHandler(std::bind_front(&TForm1::WMDropFiles, this))(fileNames);
}

void TForm1::FormShow() {
    setAcceptDrops(true);
}

void TForm1::FormActivate() {
    SaveDialog1.DefaultExt = ZdIni1.ReadString("Basic", "Ext", SaveDialog1.DefaultExt);
    SaveDialog1.FilterIndex = SaveFilterIndexOf(SaveDialog1.DefaultExt);
}

// The settings are written before the window goes; a file that cannot be written is reported
// and the window closes all the same, so that the program can always be ended.
void TForm1::FormClose() {
    try {
        WriteSettings();
    } catch (...) {
        ShowCurrentException();
    }
    Trimming.Close();
    Form2->close();
}

void TForm1::WriteSettings() {
    const std::string openFolder = OpenPictureDialog1.FileName.empty()
                                       ? OpenPictureDialog1.InitialDir
                                       : FolderOf(OpenPictureDialog1.FileName);
    ZdIni1.WriteString("Path", "Open", openFolder);
    ZdIni1.WriteString("Path", "Save", FolderOf(SaveDialog1.FileName));
    ZdIni1.WriteString("Basic", "Ext", SaveDialog1.DefaultExt);
}

// Opening

void TForm1::LoadPicture(const std::string& fileName) {
    const TBusyCursor busy;
    TakeBox();
    Trimming.Open(fileName);
    Image1->SetAutoSize(true);
    Panel2->setText(
        QStringLiteral("W:%1 H:%2").arg(Trimming.ShownWidth()).arg(Trimming.ShownHeight()));
    Form2->ClearCutOut();
    ComboBox1->setCurrentIndex(kFullSizeIndex);
    ShowSelection();
}

void TForm1::WMDropFiles(const std::vector<std::string>& fileNames) {
    if (fileNames.empty() || fileNames.front().empty())
        return;
    const std::string& fileName = fileNames.front();
    if (LowerCaseExtension(fileName) == ".ico") {
        MessageDlg(kIconRefused, mtError, mbOK);
        return;
    }
    LoadPicture(fileName);
    Image1->update();
}

void TForm1::Open1Click() {
    OpenPictureDialog1.FileName.clear();
    if (OpenPictureDialog1.Execute())
        LoadPicture(OpenPictureDialog1.FileName);
}

// Zooming

void TForm1::SetZoom(double factor) {
    {
        const TBusyCursor busy;
        if (!Trimming.Zoom(factor)) {
            ComboBox1->setCurrentIndex(kNothingShownIndex);
            return;
        }
    }
    ScrollBox1->SetHorzPosition(0);
    ScrollBox1->SetVertPosition(0);
    I1Click();
}

void TForm1::B2Click() {
    SetZoom(ZoomFactors[0]);
}
void TForm1::N2Click() {
    SetZoom(ZoomFactors[1]);
}
void TForm1::N150C1Click() {
    SetZoom(ZoomFactors[2]);
}
void TForm1::N100C1Click() {
    SetZoom(ZoomFactors[3]);
}
void TForm1::N75D1Click() {
    SetZoom(ZoomFactors[4]);
}
void TForm1::N50E1Click() {
    SetZoom(ZoomFactors[5]);
}
void TForm1::N25G1Click() {
    SetZoom(ZoomFactors[6]);
}

// An entry chosen from the list zooms as its menu item does; typed text does nothing.
void TForm1::ComboBox1Change() {
    const int index = ComboBox1->currentIndex();
    if (index >= 0 && index < static_cast<int>(ZoomFactors.size()))
        SetZoom(ZoomFactors[static_cast<size_t>(index)]);
}

// The selection and the cut-out: the box control holds the box between the handlers, which take
// it into the workflow and show the workflow's box again.

void TForm1::TakeBox() {
    Trimming.Box = {SelShape1->Left(), SelShape1->Top(), SelShape1->Width(), SelShape1->Height()};
}

void TForm1::ShowSelection() {
    const TSelectionBox& box = Trimming.Box;
    SelShape1->setGeometry(box.Left, box.Top, box.Width, box.Height);
    ShowFields();
}

void TForm1::ShowFields() {
    NValEdit1->SetValue(Trimming.Fields.X);
    NValEdit2->SetValue(Trimming.Fields.Y);
    NValEdit3->SetValue(Trimming.Fields.W);
    NValEdit4->SetValue(Trimming.Fields.H);
}

void TForm1::RefreshCutOut() {
    TakeBox();
    CutOut();
}

void TForm1::CutOut() {
    const TBusyCursor busy;
    std::unique_ptr<TBitmap> cutOut = Trimming.RefreshCutOut(ScrollBox1->Scrolled());
    ShowSelection();
    if (cutOut)
        Form2->ShowCutOut(std::move(cutOut));
}

void TForm1::I1Click() {
    Trimming.ResetBox(ScrollBox1->PictureAt());
    CutOut();
}

void TForm1::A1Click() {
    ScrollBox1->SetHorzPosition(0);
    ScrollBox1->SetVertPosition(0);
    Trimming.SelectAll(ScrollBox1->PictureAt());
    CutOut();
}

void TForm1::Image1DblClick(TObject*) {
    Trimming.BoxToOrigin();
    ShowSelection();
}

void TForm1::ScrollBox1DblClick(TObject* sender) {
    Image1DblClick(sender);
}

void TForm1::SelShape1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    TakeBox();
    Trimming.BoxReleased();
    CutOut();
}

void TForm1::ApplyField(const TNValEdit& field) {
    const std::pair<const TNValEdit*, TBoxField> fields[] = {
        {NValEdit1, TBoxField::X},
        {NValEdit2, TBoxField::Y},
        {NValEdit3, TBoxField::W},
        {NValEdit4, TBoxField::H},
    };
    TakeBox();
    for (const auto& [control, which] : fields)
        if (control == &field)
            Trimming.ApplyField(which, field.Value());
    CutOut();
}

void TForm1::EnterApplies(const TNValEdit& field, uint16_t key) {
    if (key == VK_RETURN)
        ApplyField(field);
}

void TForm1::NValEdit1KeyDown(TObject*, uint16_t& key, TShiftState) {
    EnterApplies(*NValEdit1, key);
}
void TForm1::NValEdit2KeyDown(TObject*, uint16_t& key, TShiftState) {
    EnterApplies(*NValEdit2, key);
}
void TForm1::NValEdit3KeyDown(TObject*, uint16_t& key, TShiftState) {
    EnterApplies(*NValEdit3, key);
}
void TForm1::NValEdit4KeyDown(TObject*, uint16_t& key, TShiftState) {
    EnterApplies(*NValEdit4, key);
}

// Leaving a field for another control applies it, Y as much as the others: a field never
// shows a value that is not in effect.
void TForm1::NValEdit1Exit(TObject*) {
    ApplyField(*NValEdit1);
}
void TForm1::NValEdit2Exit(TObject*) {
    ApplyField(*NValEdit2);
}
void TForm1::NValEdit3Exit(TObject*) {
    ApplyField(*NValEdit3);
}
void TForm1::NValEdit4Exit(TObject*) {
    ApplyField(*NValEdit4);
}

// Dragging the picture scrolls the view; the picture follows the pointer.

void TForm1::Image1MouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
    ScrollBox1->BeginPan(x, y);
}

void TForm1::Image1MouseMove(TObject*, TShiftState, int x, int y) {
    ScrollBox1->Pan(x, y);
}

void TForm1::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    ScrollBox1->EndPan();
}

// The clipboard

void TForm1::N3Click() {
    const TClipboardOpen open;
    Clipboard().Clear();
    if (const TGraphic* cutOut = Form2->CurrentPicture())
        Clipboard().Assign(cutOut);
}

// The pasted picture is shown at full size and becomes the working image; the box, the status
// text and the edit window's picture stay as they are, but its undo picture goes.
void TForm1::N1Click() {
    if (!Clipboard().HasFormat(CF_BITMAP)) {
        ShowMessage(kNoClipboardPicture);
        return;
    }
    const TBusyCursor busy;
    Trimming.Paste(Clipboard());
    Image1->SetAutoSize(true);
    Form2->ForgetUndoState();
    ComboBox1->setCurrentIndex(kFullSizeIndex);
    ShowFields();
}

// Help and the program

void TForm1::Exit1Click() {
    close();
}

// The read-me beside the program opens in the desktop's program for text; a read-me that is
// missing, or a desktop without such a program, is reported.
void TForm1::Contents1Click() {
    const std::filesystem::path readMe = std::filesystem::path(ProgramFolder()) / "readme.txt";
    std::error_code unreadable;
    if (!std::filesystem::exists(readMe, unreadable) ||
        !ShellOpenDocument("readme.txt", ProgramFolder()))
        MessageDlg(Format(kCannotOpen, readMe.string()), mtError, mbOK);
}

void TForm1::HowtoUseHelp1Click() {
    OpenHomepage(kHomepage);
}

// The desktop's web browser shows the page; a desktop without one is reported.
void TForm1::OpenHomepage(const std::string& url) {
    if (!ShellOpenUrl(url))
        MessageDlg(Format(kCannotOpen, url), mtError, mbOK);
}

void TForm1::About1Click() {
    ShellAbout(this, kAboutTitle, kAboutLine);
}
