#pragma once

#include <cstdint>
#include <string>

#include "Canvas.h"
#include "Colors.h"
#include "Types.h"

// What follows the selection box in the edit window: the effect re-applied when the box is
// released at a new place, or one of the states in which nothing follows.
enum TBoxAction : int32_t {
    baNothing = 0,
    baMosaic = 1,
    baFilledRect = 4,
    baText = 5,
    baPicture = 6,
    baOutlinedRect = 7,
    baOutlinedRoundRect = 8,
    baFilledRoundRect = 9,
    baFilledEllipse = 10,
    baOutlinedEllipse = 11,
    baUndone = 98,
    baCommitted = 99
};

constexpr int kMosaicBlockSize = 5;

// Each effect draws over a box (L, T, L + W, T + H) in picture coordinates.

// Colours every pixel from (L, T) to (L + W, T + H), the right and bottom edges included.
void PaintFilledBox(TCanvas& canvas, const TRect& box, TColor color);

// The rectangles, rounded rectangles and ellipses, outlined or filled, of actions
// baOutlinedRect … baOutlinedEllipse.
void DrawShape(TCanvas& canvas, int32_t action, const TRect& box, TColor color);

// The text in the font's face, character set, style and size, with a one-pixel white halo
// around it and then the text itself in the font's colour, each from the box's top-left corner.
// Lines break only at the text's own line breaks.
void DrawHaloText(TCanvas& canvas, const TRect& box, const std::string& text, const TFont& font);
