/*
 * Paints the box effects and keys them by action code. Helpers paint filled boxes, shapes and
 * haloed text. Each entry of kEffects has a Prepare function that does any reading up front and
 * returns a TPainting closure, which captures the box and settings by value and only paints into
 * the bitmap it is given. EffectOf finds the entry for a code. Every shape action shares Shape,
 * and DrawShape looks up the pen, brush and figure for the same code in kShapeStyles.
 */
#include "BoxEffects.h"

#include <algorithm>
#include <array>

#include "Exceptions.h"
#include "Mosaic.h"
#include "Picture.h"

namespace {

enum class TFigure { Rectangle, RoundRect, Ellipse };

struct TShapeStyle {
    int32_t action;
    TBrushStyle brush;
    int penWidth;
    TFigure figure;
};

// Outlined shapes use a clear brush and a 3-pixel pen; filled ones use a solid brush in the pen's
// colour and a 1-pixel pen. Each code here also appears in kEffects with Shape as its Prepare
// function.
constexpr std::array kShapeStyles{
    TShapeStyle{baOutlinedRect, bsClear, 3, TFigure::Rectangle},
    TShapeStyle{baOutlinedRoundRect, bsClear, 3, TFigure::RoundRect},
    TShapeStyle{baFilledRoundRect, bsSolid, 1, TFigure::RoundRect},
    TShapeStyle{baFilledEllipse, bsSolid, 1, TFigure::Ellipse},
    TShapeStyle{baOutlinedEllipse, bsClear, 3, TFigure::Ellipse},
};

// Passed as both the width and the height of the ellipse that rounds each corner.
constexpr int kCornerEllipse = 20;

const TShapeStyle* FindShapeStyle(int32_t action) {
    const auto it =
        std::find_if(kShapeStyles.begin(), kShapeStyles.end(),
                     [action](const TShapeStyle& style) { return style.action == action; });
    return it == kShapeStyles.end() ? nullptr : &*it;
}

// Measures the text from the rectangle's top-left corner, then draws it there.
void DrawTextAt(TCanvas& canvas, TRect rect, const std::string& text) {
    constexpr unsigned flags = DT_LEFT | DT_TOP | DT_NOPREFIX;
    // DT_NOPREFIX makes '&' print as itself instead of marking an accelerator.
    canvas.DrawText(text, rect, flags | DT_CALCRECT);
    canvas.DrawText(text, rect, flags);
}

}  // namespace

// Both edges are inclusive and the loops are clipped to the bitmap. For example, box (−5, −5, 10,
// 10) on an 8×8 bitmap paints x and y from 0 to 7.
void PaintFilledBox(TCanvas& canvas, const TRect& box, TColor color) {
    // Pixels outside the bitmap would be dropped anyway; skipping them keeps large boxes cheap.
    const TBitmap& bitmap = canvas.Bitmap();
    const int right = std::min(box.Right, bitmap.Width() - 1);
    const int bottom = std::min(box.Bottom, bitmap.Height() - 1);
    for (int y = std::max(box.Top, 0); y <= bottom; ++y)
        for (int x = std::max(box.Left, 0); x <= right; ++x)
            canvas.SetPixel(x, y, color);
}

void DrawShape(TCanvas& canvas, int32_t action, const TRect& box, TColor color) {
    const TShapeStyle* style = FindShapeStyle(action);
    // Only the shape codes of kShapeStyles may reach this function; any other code fails the
    // assertion.
    ZD_ASSERT(style != nullptr, "Not a shape action");
    canvas.Pen.Color = color;
    canvas.Pen.Width = style->penWidth;
    canvas.Brush.Style = style->brush;
    // The brush colour is set only for a solid fill; with a clear brush it is left as it was.
    if (style->brush == bsSolid)
        canvas.Brush.Color = color;
    switch (style->figure) {
        case TFigure::Rectangle:
            canvas.Rectangle(box.Left, box.Top, box.Right, box.Bottom);
            break;
        case TFigure::RoundRect:
            canvas.RoundRect(box.Left, box.Top, box.Right, box.Bottom, kCornerEllipse,
                             kCornerEllipse);
            break;
        case TFigure::Ellipse:
            canvas.Ellipse(box.Left, box.Top, box.Right, box.Bottom);
            break;
    }
}

void DrawHaloText(TCanvas& canvas, const TRect& box, const std::string& text, const TFont& font) {
    // The text is drawn in white shifted one pixel up, down, left and right, then in its own
    // colour on top, leaving a one-pixel white edge. The clear brush keeps the text's background
    // from being filled.
    constexpr std::array<TPoint, 4> kHaloOffsets{{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};
    canvas.Brush.Style = bsClear;
    canvas.Font.Name = font.Name;
    canvas.Font.Charset = font.Charset;
    canvas.Font.Style = font.Style;
    canvas.Font.SetSize(font.Size());
    canvas.Font.Color = clWhite;
    for (const TPoint offset : kHaloOffsets)
        DrawTextAt(canvas, {box.Left + offset.X, box.Top + offset.Y, box.Right, box.Bottom}, text);
    canvas.Font.Color = font.Color;
    DrawTextAt(canvas, box, text);
}

int TextSizeForBox(const TRect& box) {
    const int height = box.Height();
    // Integer division: a height of 50 gives 50 − 10 = 40, and a height of 4 gives 4 − 0 = 4.
    return height - height / 5;
}

namespace {

TPainting Mosaic(int32_t, const TRect& box, const TEffectSettings&) {
    // The settings are ignored; the mosaic always uses square blocks of kMosaicBlockSize.
    return
        [box](TBitmap& picture) { MosaicRect(picture, kMosaicBlockSize, kMosaicBlockSize, box); };
}

TPainting FilledBox(int32_t, const TRect& box, const TEffectSettings& settings) {
    // The colour is copied when the painting is prepared, so later changes to the settings do not
    // alter what it paints.
    return [box, color = settings.Color](TBitmap& picture) {
        PaintFilledBox(picture.Canvas(), box, color);
    };
}

TPainting Shape(int32_t action, const TRect& box, const TEffectSettings& settings) {
    return [action, box, color = settings.Color](TBitmap& picture) {
        DrawShape(picture.Canvas(), action, box, color);
    };
}

TPainting HaloText(int32_t, const TRect& box, const TEffectSettings& settings) {
    return [box, text = settings.Text, font = settings.Font](TBitmap& picture) {
        DrawHaloText(picture.Canvas(), box, text, font);
    };
}

// The picture is read before anything is painted and drawn unscaled at the box's top-left
// corner.
TPainting InsertedPicture(int32_t, const TRect& box, const TEffectSettings& settings) {
    // The shared_ptr makes the lambda copyable, as std::function requires, and lets every copy of
    // the painting share the one loaded picture.
    auto inserted = std::make_shared<TPicture>();
    inserted->LoadFromFile(settings.PictureFile);
    return [box, inserted](TBitmap& picture) {
        picture.Canvas().Draw(box.Left, box.Top, *inserted->Graphic());
    };
}

// Only baText has SizedByBox set. baNothing, baUndone and baCommitted have no entry, so EffectOf
// returns null for them.
constexpr TEffect kEffects[] = {
    {baMosaic, Mosaic, false},         {baFilledRect, FilledBox, false},
    {baText, HaloText, true},          {baPicture, InsertedPicture, false},
    {baOutlinedRect, Shape, false},    {baOutlinedRoundRect, Shape, false},
    {baFilledRoundRect, Shape, false}, {baFilledEllipse, Shape, false},
    {baOutlinedEllipse, Shape, false},
};

}  // namespace

const TEffect* EffectOf(int32_t action) {
    const auto it =
        std::find_if(std::begin(kEffects), std::end(kEffects),
                     [action](const TEffect& effect) { return effect.Action == action; });
    // A linear search; codes with no entry in the table give null.
    return it == std::end(kEffects) ? nullptr : &*it;
}
