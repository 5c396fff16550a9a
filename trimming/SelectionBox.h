#pragma once

// A selection box by its left and top edges and its size, in the coordinates of the view or of
// the picture it selects in.
struct TSelectionBox {
    int Left = 0;
    int Top = 0;
    int Width = 100;
    int Height = 100;
    friend bool operator==(const TSelectionBox&, const TSelectionBox&) = default;
};

// A box reaching past the right or bottom edge of a picture of width × height (in the box's
// coordinates) ends at that edge; a box lying wholly inside or starting beyond the edge stays.
TSelectionBox CutBackToPicture(TSelectionBox box, int width, int height);
