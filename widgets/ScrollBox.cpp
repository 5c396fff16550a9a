#include "ScrollBox.h"

#include <QChildEvent>
#include <QScrollBar>
#include <algorithm>

// A click on the view or on what it holds never takes the keyboard focus: a field being typed
// into keeps it, and its value is not applied behind the user's back.
TScrollBox::TScrollBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);
}

int TScrollBox::HorzPosition() const {
    return horizontalScrollBar()->value();
}

void TScrollBox::SetHorzPosition(int position) {
    horizontalScrollBar()->setValue(position);  // the scroll bar clamps it to its range
}

int TScrollBox::VertPosition() const {
    return verticalScrollBar()->value();
}

void TScrollBox::SetVertPosition(int position) {
    verticalScrollBar()->setValue(position);
}

bool TScrollBox::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
            UpdateRange();
            break;
        case QEvent::ChildRemoved:
            static_cast<QChildEvent*>(event)->child()->removeEventFilter(this);
            UpdateRange();
            break;
        case QEvent::Resize: {
            const bool handled = QAbstractScrollArea::viewportEvent(event);
            UpdateRange();
            return handled;
        }
        default:
            break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (!movingChildren_ && watched->parent() == viewport())
                UpdateRange();
            break;
        default:
            break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TScrollBox::scrollContentsBy(int dx, int dy) {
    // The range is measured while no child is half-way through the move.
    movingChildren_ = true;
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->pos() + QPoint(dx, dy));
    movingChildren_ = false;
    viewport()->update();
    UpdateRange();
}

void TScrollBox::UpdateRange() {
    if (updatingRange_)
        return;
    updatingRange_ = true;
    // Extents in content coordinates, so they do not change as the view scrolls.
    int right = 0;
    int bottom = 0;
    for (const QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        right = std::max(right, child->x() + child->width() + HorzPosition());
        bottom = std::max(bottom, child->y() + child->height() + VertPosition());
    }
    const QSize page = viewport()->size();
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    horizontalScrollBar()->setRange(0, std::max(0, right - page.width()));
    verticalScrollBar()->setRange(0, std::max(0, bottom - page.height()));
    updatingRange_ = false;
}
