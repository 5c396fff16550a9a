#pragma once

class TScrollBox;

// Panning a picture by dragging it. The main window and the edit window pan with this one
// state, so a pan ends wherever the button comes up.
struct TDragState {
    bool Dragging = false;
    int DragStartX = 0;  // the press position in picture coordinates
    int DragStartY = 0;

    void Begin(int x, int y);
    // Scrolling by the pointer's distance from the press keeps the grabbed point under the
    // pointer; nothing happens unless a pan is under way.
    void Move(TScrollBox& view, int x, int y) const;
    void End() { Dragging = false; }
};

TDragState& DragState();
