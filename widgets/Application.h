#pragma once

#include <QApplication>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

class TClipboardBackend;
class TDialogService;

// The application object. Its notify() is the program's general error handler: an exception
// that escapes an event handler is shown in an error box and the program goes on.
class TApplication : public QApplication {
  public:
    // Registers the font substitutes the program's windows rely on.
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Puts the program on the desktop's services: Qt's dialogs and the system clipboard.
    // Until then (and again after destruction) the services installed before stay in use.
    void Initialize();
    // The name the desktop shows for the program.
    void SetTitle(const std::string& title);

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    std::unique_ptr<TDialogService> previousDialogs_;
    std::unique_ptr<TClipboardBackend> previousClipboard_;
    bool initialized_ = false;
};

// The general error handler's report, for use in a catch block: shows the exception being
// handled in an error box (mtError, OK). An error raised while such a box is up (a paint handler
// that fails on every repaint, say) goes to the error stream instead of stacking box upon box,
// as does any error when no box can be shown.
void ShowCurrentException();

// Calls a handler with the signal's arguments when it takes them, else with none.
template <typename Handler, typename... Args>
void InvokeHandler(Handler& handler, Args&&... arguments) {
    if constexpr (std::is_invocable_v<Handler&, Args...>)
        handler(std::forward<Args>(arguments)...);
    else
        handler();
}

// Wraps a handler of the program's own for connecting to a Qt signal or a control's event. What
// it throws is shown right there: an exception that unwinds through Qt's widget code on its way
// to notify() skips the clean-up of Qt's own frames, which are built without exception support.
template <typename Handler>
auto GuardedHandler(Handler handler) {
    return [handler = std::move(handler)](auto&&... arguments) mutable {
        try {
            InvokeHandler(handler, std::forward<decltype(arguments)>(arguments)...);
        } catch (...) {
            ShowCurrentException();
        }
    };
}
