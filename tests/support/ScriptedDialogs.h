#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Dialogs.h"

// A dialog service for tests: each dialog answers from a queue of scripted answers (cancel when
// the queue is empty) and everything shown is recorded.
class TScriptedDialogService : public TDialogService {
  public:
    struct FileAnswer {
        bool ok = true;
        std::string fileName;
    };
    struct ColorAnswer {
        bool ok = true;
        TColor color = clBlack;
    };
    struct FontAnswer {
        bool ok = true;
        TFont font;
    };
    struct Message {
        std::string text;
        TMsgDlgType type = mtCustom;
        int buttons = mbOK;
    };

    std::deque<FileAnswer> openAnswers;
    std::deque<FileAnswer> saveAnswers;
    std::deque<ColorAnswer> colorAnswers;
    std::deque<FontAnswer> fontAnswers;
    std::deque<int> messageAnswers;  // TModalResult; mrOk when empty

    int openShown = 0;
    int saveShown = 0;
    int colorShown = 0;
    int fontShown = 0;
    int beeps = 0;
    std::vector<Message> messages;  // message boxes and plain messages (mtCustom)

    bool ExecuteOpen(TOpenDialog& dialog) override;
    bool ExecuteSave(TSaveDialog& dialog) override;
    bool ExecuteColor(TColorDialog& dialog) override;
    bool ExecuteFont(TFontDialog& dialog) override;
    int MessageDlg(const std::string& text, TMsgDlgType type, int buttons) override;
    void ShowMessage(const std::string& text) override;
    void Beep() override { ++beeps; }
};

// Installs a scripted service for one scope and puts the previous one back.
class TScriptedDialogScope {
  public:
    TScriptedDialogScope();
    ~TScriptedDialogScope();
    TScriptedDialogScope(const TScriptedDialogScope&) = delete;
    TScriptedDialogScope& operator=(const TScriptedDialogScope&) = delete;
    TScriptedDialogService& operator*() const { return *service_; }
    TScriptedDialogService* operator->() const { return service_; }

  private:
    TScriptedDialogService* service_;
    std::unique_ptr<TDialogService> previous_;
};
