#pragma once

#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BoxEffects.h"
#include "ControlEvents.h"
#include "Dialogs.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TCanvas;
class TForm3;
class TImage;
class TPopupMenu;
class TScrollBox;
class TSelShape;

// The preview and edit window: shows the cut-out the main window puts into Image1 (with a copy
// in Image2, the undo state) and paints effects into it at its own selection box. The last
// effect follows the box: releasing the box re-applies it at the new place until the user
// commits, undoes or presses another mouse button.
class TForm2 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm2(QWidget* mainWindow = nullptr);
    ~TForm2() override;

    QWidget* Panel1;
    QToolBar* ToolBar1;
    std::vector<QIcon> ImageList1;
    QToolButton* ToolButton1;
    QToolButton* ToolButton2;
    QToolButton* ToolButton4;
    QToolButton* ToolButton5;
    TScrollBox* ScrollBox1;
    TImage* Image1;  // the working picture
    TImage* Image2;  // hidden: the picture before the last effect
    QLabel* Label1;  // hidden: the text dialog's result
    TSelShape* SelShape1;
    TPopupMenu* PopupMenu1;
    QAction* M1;
    QMenu* C1;
    QAction* N3;
    QAction* D1;
    QMenu* S1;
    QAction* W3;
    QAction* N2;
    QMenu* R3;
    QAction* R2;
    QAction* R1;
    QAction* T1;
    QAction* N1;
    QAction* U1;
    QAction* E1;
    TColorDialog ColorDialog1;
    TOpenDialog OpenPictureDialog1;
    TForm3* Form3;  // the text dialog

    int32_t LastAction = baNothing;  // a TBoxAction
    bool RightButtonPressed = false;

    void M1Click();
    void N3Click();
    void D1Click();
    void W3Click();
    void N2Click();
    void R2Click();
    void R1Click();
    void T1Click();
    void N1Click();
    void U1Click();
    void E1Click();
    void Image1DblClick(TObject* sender);
    void Image1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Image1MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Image1MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void SelShape1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void SelShape1MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

    // Another picture has been opened or pasted: the undo picture is dropped and nothing
    // follows the box, so that neither brings back a cut-out of the picture before.
    void ForgetUndoState();

    void setVisible(bool visible) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void CreateToolBar();
    void CreateScrollBox();
    void CreatePopupMenu();
    QAction* AddMenuItem(QMenu* menu, const char* caption, void (TForm2::*handler)());
    QToolButton* AddToolButton(int icon, const char* hint, void (TForm2::*handler)());

    // The selection box in picture coordinates.
    TRect Box() const;
    TCanvas& Canvas();
    void SaveUndoState();
    void RestoreUndoState();
    void PictureDrawn();

    void ShapeClick(int32_t action);
    int TextSizeFromBox() const;
    void DrawFollowingText();
    // The picture file to insert: chosen in the dialog when nothing follows the box, else the
    // last one chosen. None when the dialog was cancelled.
    std::optional<std::string> PictureFileToInsert();
    void PlaceBoxAtOrigin();
    void ClipBoxToImage();
    void ReapplyAtBox();

    bool centred_ = false;
    // The text last applied from the text dialog, drawn again when the box moves.
    struct TFollowingText {
        std::string Text;
        TFont Font;
    } followingText_;
};
