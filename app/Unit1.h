#pragma once

#include <QIcon>
#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ControlEvents.h"
#include "Dialogs.h"
#include "Trimming.h"
#include "ZdIni.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QToolButton;
class TForm2;
class TImage;
class TNValEdit;
class TPictureView;
class TSelShape;

// The main window: the picture view with its selection box, the fields X, Y, W and H, and the
// commands of trimming. Its handlers pass between the controls and the trimming workflow, which
// holds the working image (the picture as opened or pasted) and the picture shown at a zoom;
// every change of the box cuts the boxed part of the shown picture out into the edit window.
// Its client area is the part below the menu bar.
class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    // The settings file is the one named after the program beside it, unless a file name is
    // given here (with a folder, or taken from the program's folder).
    explicit TForm1(const std::string& settingsFileName = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);

    QWidget* Panel1;
    QWidget* CoolBar1;
    QWidget* ToolBar1;
    std::vector<QIcon> ImageList1;
    QToolButton* ToolButton1;
    QToolButton* ToolButton2;
    QToolButton* ToolButton3;
    QToolButton* ToolButton6;
    QToolButton* ToolButton4;
    QLabel* Panel2;  // the status text
    QGroupBox* GroupBox1;
    TNValEdit* NValEdit1;  // X
    TNValEdit* NValEdit2;  // Y
    TNValEdit* NValEdit3;  // W
    TNValEdit* NValEdit4;  // H
    QGroupBox* GroupBox2;
    QComboBox* ComboBox1;
    TPictureView* ScrollBox1;
    TImage* Image1;  // the shown picture
    TSelShape* SelShape1;

    QMenu* File1;
    QAction* Open1;
    QAction* Save1;
    QAction* N3;
    QAction* Exit1;
    QMenu* Edit1;
    QAction* N1;
    QAction* A1;
    QAction* I1;
    QMenu* B1;
    QAction* B2;
    QAction* N2;
    QAction* N150C1;
    QAction* N100C1;
    QAction* N75D1;
    QAction* N50E1;
    QAction* N25G1;
    QMenu* Help1;
    QAction* Contents1;
    QAction* HowtoUseHelp1;
    QAction* About1;

    TOpenDialog OpenPictureDialog1;
    TSaveDialog SaveDialog1;
    TZdIni ZdIni1;
    TForm2* Form2;  // the edit window

    // The working image, the shown picture and the values of the box and its fields.
    TTrimming Trimming;

    void LoadPicture(const std::string& fileName);
    // Files dropped on the window: the first one is opened.
    void WMDropFiles(const std::vector<std::string>& fileNames);
    // Shows the working image at a factor of ZoomFactors.
    void SetZoom(double factor);
    // Puts the box back inside the view's top-left edges, shows it in the fields, and cuts the
    // boxed part of the shown picture out into the edit window.
    void RefreshCutOut();
    void OpenHomepage(const std::string& url);

    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void Open1Click();
    void N3Click();
    void N1Click();
    void Exit1Click();
    void A1Click();
    void I1Click();
    void B2Click();
    void N2Click();
    void N150C1Click();
    void N100C1Click();
    void N75D1Click();
    void N50E1Click();
    void N25G1Click();
    void ComboBox1Change();
    void NValEdit1KeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void NValEdit2KeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void NValEdit3KeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void NValEdit4KeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void NValEdit1Exit(TObject* sender);
    void NValEdit2Exit(TObject* sender);
    void NValEdit3Exit(TObject* sender);
    void NValEdit4Exit(TObject* sender);
    void Image1DblClick(TObject* sender);
    void ScrollBox1DblClick(TObject* sender);
    void Image1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Image1MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image1MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void SelShape1MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Contents1Click();
    void HowtoUseHelp1Click();
    void About1Click();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildLayout();
    void CreateToolBar();
    void CreateFields();
    void CreateZoomCombo();
    void CreateScrollBox();
    void CreateMainMenu();
    void SetUpDialogsAndSettings();
    TNValEdit* AddField(int labelX, int labelY, int fieldX, int width, const char* caption);
    QToolButton* AddToolButton(int x, int icon, const char* hint, void (TForm1::*handler)());
    void AddToolSeparator(int x);
    int MenuBarHeight() const;

    // The box as the user left it, taken into the workflow; and the workflow's box and fields
    // shown in the controls.
    void TakeBox();
    void ShowSelection();
    void ShowFields();
    // Cuts the workflow's box out into the edit window.
    void CutOut();
    void ApplyField(const TNValEdit& field);
    void EnterApplies(const TNValEdit& field, uint16_t key);
    void WriteSettings();

    bool shown_ = false;
    bool typingEnds_ = false;  // the zoom combo's typed text is being taken
};
