#pragma once

#include <QIcon>
#include <QKeySequence>
#include <functional>

class QMenu;
class QAction;
class QPainter;
class QToolButton;
class QWidget;

// The menu items and tool buttons through which the windows' commands run. Handlers run
// guarded (what they throw is shown in an error box); an item or button without a handler
// stays disabled.

QAction* AddMenuItem(QMenu* menu, const char* caption, std::function<void()> handler,
                     const QKeySequence& shortcut = {});

// A flat button with a 16 × 16 icon and a hint.
QToolButton* NewToolButton(QWidget* parent, const QIcon& icon, const char* hint,
                           std::function<void()> handler);

// A window's handler bound to the window; none for a null handler.
template <typename Window>
std::function<void()> Bound(Window* window, void (Window::*handler)()) {
    if (handler == nullptr)
        return {};
    return [window, handler] { (window->*handler)(); };
}

// A 16 × 16 tool icon painted on a clear background.
QIcon DrawToolIcon(const std::function<void(QPainter&)>& draw);
