#pragma once

#include <QStringList>

#include "Dialogs.h"

// The dialog service of the program: Qt's own dialogs, parented to the active window. The file
// dialogs are Qt's widget dialogs on every desktop, so that the preview pane, the default
// extension and the filter index behave the same everywhere; they never ask about overwriting,
// as the program asks that question itself.
class TQtDialogService : public TDialogService {
  public:
    bool ExecuteOpen(TOpenDialog& dialog) override;
    bool ExecuteSave(TSaveDialog& dialog) override;
    bool ExecuteColor(TColorDialog& dialog) override;
    bool ExecuteFont(TFontDialog& dialog) override;
    int MessageDlg(const std::string& text, TMsgDlgType type, int buttons) override;
    void ShowMessage(const std::string& text) override;
    void Beep() override;
};

// "description|patterns|description|patterns…" (patterns separated by ';') as Qt name filters
// "description (pattern pattern…)". A description that already ends with its patterns in
// parentheses keeps them once. An incomplete last pair is left out.
QStringList QtNameFilters(const std::string& filter);
