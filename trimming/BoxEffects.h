#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Bitmap.h"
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

// What the effects paint with: the colour chosen for a shape or a filled rectangle, the text
// and its font, and the picture file to draw.
struct TEffectSettings {
    TColor Color = clBlack;
    std::string Text;
    TFont Font;
    std::string PictureFile;
};

// An effect made ready to paint into a picture.
using TPainting = std::function<void(TBitmap& picture)>;

// One effect of the edit window, keyed by its action code. Prepare reads what the effect needs
// from outside (a picture file), so that a failure comes before anything is painted, and gives
// the painting at a box in picture coordinates. When the effect follows the box to a new place,
// a text's size is taken from the new box's height (SizedByBox).
struct TEffect {
    int32_t Action;
    TPainting (*Prepare)(int32_t action, const TRect& box, const TEffectSettings& settings);
    bool SizedByBox;
};

// The effect of an action code; null for the codes of no effect, after which nothing follows.
const TEffect* EffectOf(int32_t action);

// The point size of text drawn into a box: its height less a fifth, so that the text fits.
int TextSizeForBox(const TRect& box);
