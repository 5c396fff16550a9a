#pragma once

// Panning a picture by dragging it. The main window and the edit window pan with this one
// state, so a pan ends wherever the button comes up.
struct TDragState {
    bool Dragging = false;
    int DragStartX = 0;  // the press position in picture coordinates
    int DragStartY = 0;
};

TDragState& DragState();
