/*
 * Stores the press point and scrolls a view by the press minus the pointer: pressing at x 100 and
 * moving to 90 scrolls right by 10.
 */
#include "DragState.h"

#include "ScrollBox.h"

void TDragState::Begin(int x, int y) {
    Dragging = true;
    DragStartX = x;
    DragStartY = y;
}

void TDragState::Move(TScrollBox& view, int x, int y) const {
    if (!Dragging)
        return;
    view.SetHorzPosition(view.HorzPosition() + DragStartX - x);
    view.SetVertPosition(view.VertPosition() + DragStartY - y);
}

TDragState& DragState() {
    static TDragState state;
    return state;
}
