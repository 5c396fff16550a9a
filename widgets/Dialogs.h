#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Colors.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The common dialogs hold their settings and results as the program's code reads and writes
// them; Execute asks the current dialog service to run them.
struct TOpenDialog {
    std::string FileName;
    std::string InitialDir;
    std::string Filter;  // "description|patterns|description|patterns…"
    int FilterIndex = 1;
    std::string DefaultExt;
    std::string Title;
    bool ShowPreview = false;  // the open-picture dialog's preview pane
    bool Execute();
};

struct TSaveDialog : TOpenDialog {
    bool Execute();
};

struct TColorDialog {
    TColor Color = clBlack;
    bool Execute();
};

struct TFontDialog {
    TFont Font;
    bool Execute();
};

// Dialogs, messages and the beep. The program runs on the Qt service; tests install a scripted
// one that answers as told and records what was shown.
class TDialogService {
  public:
    virtual ~TDialogService() = default;
    virtual bool ExecuteOpen(TOpenDialog& dialog) = 0;
    virtual bool ExecuteSave(TSaveDialog& dialog) = 0;
    virtual bool ExecuteColor(TColorDialog& dialog) = 0;
    virtual bool ExecuteFont(TFontDialog& dialog) = 0;
    // A message box with an icon and a set of TMsgDlgBtn buttons; returns a TModalResult.
    virtual int MessageDlg(const std::string& text, TMsgDlgType type, int buttons) = 0;
    // A plain message with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void Beep() = 0;
};

TDialogService& DialogService();
// Installs a service; returns the previous one.
std::unique_ptr<TDialogService> SetDialogService(std::unique_ptr<TDialogService> service);

inline int MessageDlg(const std::string& text, TMsgDlgType type, int buttons) {
    return DialogService().MessageDlg(text, type, buttons);
}
inline void ShowMessage(const std::string& text) {
    DialogService().ShowMessage(text);
}
inline void Beep() {
    DialogService().Beep();
}
