#pragma once

#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BoxEffects.h"
#include "ControlEvents.h"
#include "CutOutEditor.h"
#include "Dialogs.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TForm3;
class TImage;
class TPopupMenu;
class TPictureView;
class TSelShape;

// The preview and edit window: shows the cut-out the main window gives it in Image1 (with a copy
// in Image2, the undo state) and paints effects into it at its own selection box. The last
// effect follows the box: releasing the box re-applies it at the new place until the user
// commits, undoes or presses another mouse button. The handlers run the dialogs and pass
// between the controls and the cut-out editor, which holds the pictures and the effects.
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
    TPictureView* ScrollBox1;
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

    // The TBoxAction of the effect that follows the box, or of the state in which none does.
    int32_t LastAction() const { return editor_.LastAction(); }
    bool RightButtonPressed = false;

    // The cut-out becomes the picture and the undo state; the window is sized to it and shown.
    void ShowCutOut(std::unique_ptr<TBitmap> cutOut);
    // No cut-out: the picture is emptied (size 0 × 0) and the undo state forgotten.
    void ClearCutOut();
    // The picture as edited; null before the first cut-out.
    const TGraphic* CurrentPicture() const { return editor_.Picture()->Graphic(); }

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
    QToolButton* AddToolButton(int icon, const char* hint, void (TForm2::*handler)());

    // The selection box in picture coordinates.
    TRect Box() const;
    // Applies an effect at the box with what the dialogs hold.
    void Apply(int32_t action);
    TEffectSettings Settings() const;
    void PictureDrawn();
    void SizeToCutOut(int cutWidth, int cutHeight);

    // An effect in the colour chosen in the colour dialog.
    void ColourClick(int32_t action);
    // The picture file to insert is chosen in the dialog when nothing follows the box, else
    // the last one chosen stays. False when the dialog was cancelled.
    bool ChoosePictureFile();
    void PlaceBoxAtOrigin();
    void ClipBoxToImage();

    TCutOutEditor editor_;
    bool centred_ = false;
};
