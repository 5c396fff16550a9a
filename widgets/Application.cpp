/*
 * TApplication swaps the process-wide dialog service and clipboard backend for Qt ones in
 * Initialize, and puts the previous ones back on destruction. Its notify catches whatever an event
 * handler throws and hands it to ShowCurrentException, whose static flag keeps a second error box
 * from opening while one is up.
 */
#include "Application.h"

#include <cstdio>
#include <exception>

#include "Clipboard.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "QtDialogs.h"

namespace {

// Rethrows the exception in flight to read its message, so it is only callable from inside a catch
// block.
std::string CurrentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown exception";
    }
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    RegisterFontSubstitutes();
}

TApplication::~TApplication() {
    // Restores only what Initialize replaced, since the saved pointers are set only there.
    if (initialized_) {
        SetDialogService(std::move(previousDialogs_));
        Clipboard().SetBackend(std::move(previousClipboard_));
    }
}

void TApplication::Initialize() {
    // A second call would save the Qt services as the previous ones and lose the originals.
    if (initialized_)
        return;
    previousDialogs_ = SetDialogService(std::make_unique<TQtDialogService>());
    previousClipboard_ = Clipboard().SetBackend(MakeQtClipboardBackend());
    initialized_ = true;
}

// Only the application name: a display name would be appended to the title bar of every other
// window ("確認 — Zodidir"), and their captions are to be shown as they are.
void TApplication::SetTitle(const std::string& title) {
    setApplicationName(QString::fromStdString(title));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    return false;
}

void ShowCurrentException() {
    static bool showing = false;
    const std::string message = CurrentExceptionMessage();
    if (showing) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return;
    }
    showing = true;
    // If showing the box throws, both the original message and the new one go to the error stream.
    try {
        MessageDlg(message, mtError, mbOK);
    } catch (...) {
        std::fprintf(stderr, "%s\n%s\n", message.c_str(), CurrentExceptionMessage().c_str());
    }
    showing = false;
}
