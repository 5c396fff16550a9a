/*
 * Creates menu items and flat tool buttons, each wired through GuardedHandler to a command handler
 * or disabled when it has none, and paints 16 × 16 icons for them.
 */
#include "Commands.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "Application.h"

namespace {

constexpr int kIconSize = 16;

}  // namespace

QAction* AddMenuItem(QMenu* menu, const char* caption, std::function<void()> handler,
                     const QKeySequence& shortcut) {
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setShortcut(shortcut);
    // The menu is the connection's context, so the handler is disconnected once the menu is
    // destroyed.
    if (handler)
        QObject::connect(item, &QAction::triggered, menu, GuardedHandler(std::move(handler)));
    else
        item->setEnabled(false);
    return item;
}

QToolButton* NewToolButton(QWidget* parent, const QIcon& icon, const char* hint,
                           std::function<void()> handler) {
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setToolTip(QString::fromUtf8(hint));
    button->setAutoRaise(true);
    if (handler)
        QObject::connect(button, &QToolButton::clicked, button, GuardedHandler(std::move(handler)));
    else
        button->setEnabled(false);
    return button;
}

QIcon DrawToolIcon(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(kIconSize, kIconSize);
    // A new pixmap's content is undefined, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        draw(painter);
    }
    return QIcon(pixmap);
}
