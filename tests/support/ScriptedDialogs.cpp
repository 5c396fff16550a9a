/*
 * Answers each dialog call from the front of its scripted queue, counts each call, and records the
 * text, type and buttons of every message. The file, colour and font dialogs return false and
 * leave the dialog untouched when their queue is empty, while message boxes fall back to mrOk.
 * TScriptedDialogScope installs its service on construction and puts the previous one back on
 * destruction, so nested scopes must end in reverse order of creation.
 */
#include "ScriptedDialogs.h"

namespace {

template <typename Queue>
auto Take(Queue& queue) {
    // An empty queue yields a default answer with ok forced to false, so it reads as a cancel even
    // though the answer structs default ok to true.
    typename Queue::value_type answer{};
    answer.ok = false;
    if (!queue.empty()) {
        answer = queue.front();
        queue.pop_front();
    }
    return answer;
}

bool AnswerFile(std::deque<TScriptedDialogService::FileAnswer>& queue, TOpenDialog& dialog) {
    const auto answer = Take(queue);
    if (answer.ok)
        dialog.FileName = answer.fileName;
    return answer.ok;
}

}  // namespace

bool TScriptedDialogService::ExecuteOpen(TOpenDialog& dialog) {
    ++openShown;
    return AnswerFile(openAnswers, dialog);
}

bool TScriptedDialogService::ExecuteSave(TSaveDialog& dialog) {
    ++saveShown;
    return AnswerFile(saveAnswers, dialog);
}

bool TScriptedDialogService::ExecuteColor(TColorDialog& dialog) {
    ++colorShown;
    const auto answer = Take(colorAnswers);
    if (answer.ok)
        dialog.Color = answer.color;
    return answer.ok;
}

bool TScriptedDialogService::ExecuteFont(TFontDialog& dialog) {
    ++fontShown;
    const auto answer = Take(fontAnswers);
    if (answer.ok)
        dialog.Font = answer.font;
    return answer.ok;
}

int TScriptedDialogService::MessageDlg(const std::string& text, TMsgDlgType type, int buttons) {
    // The message is recorded before an answer is chosen, so it appears in messages even when no
    // answer was scripted.
    messages.push_back({text, type, buttons});
    if (messageAnswers.empty())
        return mrOk;
    const int answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

void TScriptedDialogService::ShowMessage(const std::string& text) {
    messages.push_back({text, mtCustom, mbOK});
}

TScriptedDialogScope::TScriptedDialogScope() {
    auto service = std::make_unique<TScriptedDialogService>();
    // The raw pointer is taken before ownership is handed to SetDialogService.
    service_ = service.get();
    previous_ = SetDialogService(std::move(service));
}

TScriptedDialogScope::~TScriptedDialogScope() {
    SetDialogService(std::move(previous_));
}
