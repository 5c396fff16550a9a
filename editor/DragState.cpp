/*
 * One drag state for the whole program: DragState() makes it on first use and hands every caller
 * the same object.
 */
#include "DragState.h"

TDragState& DragState() {
    static TDragState state;
    return state;
}
