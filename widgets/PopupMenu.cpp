#include "PopupMenu.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTimer>

TPopupMenu::TPopupMenu(QWidget* parent) : QMenu(parent) {}

void TPopupMenu::Attach(QWidget* control) {
    control->installEventFilter(this);
}

bool TPopupMenu::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton)
                PopupLater(mouse->globalPosition().toPoint());
            break;
        }
        case QEvent::ContextMenu: {
            // The mouse's request arrives with the press; the release shows the menu instead.
            const auto* request = static_cast<QContextMenuEvent*>(event);
            if (request->reason() != QContextMenuEvent::Mouse)
                PopupLater(request->globalPos());
            return true;
        }
        default:
            break;
    }
    return QMenu::eventFilter(watched, event);
}

void TPopupMenu::PopupLater(QPoint globalPosition) {
    // A release seen by a control and again by its parent opens the menu once.
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this, globalPosition] {
        pending_ = false;
        popup(globalPosition);
    });
}
