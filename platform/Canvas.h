#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BmpTypes.h"
#include "Colors.h"
#include "DrawingTools.h"
#include "Palette.h"
#include "PixelView.h"
#include "RasterOps.h"
#include "Types.h"

class TBitmap;
class TGraphic;
struct TBlitSource;
struct TBlitOptions;
struct TPaintTarget;

// Text flags for TextOut.
constexpr unsigned ETO_RTLREADING = 0x80;

// Text flags for DrawText.
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;

// A clip region: the union of its rectangles.
struct TRegion {
    std::vector<TRect> Rects;
};
using HRGN = std::shared_ptr<TRegion>;
HRGN CreateRectRgn(int left, int top, int right, int bottom);
void OffsetRgn(const HRGN& region, int dx, int dy);

// Drawing on a TBitmap with the usual geometry: a rectangle from (L, T) to (R, B) covers
// columns L … R − 1 and rows T … B − 1. Figures (Rectangle, RoundRect, Ellipse) take the area
// of their corners: with a pen of width 1 the outline lies on the area's border pixels and the
// brush fills what lies inside it; a wider pen stays centred on that border, odd widths on the
// border pixels and even widths on the area's edge lines, so a pen of width 3 also covers one
// pixel outside and one inside the border (the figure grows by 1 on every side) and a pen of
// width 2 one outside. Corners of rectangles stay square. Ellipses are inscribed in the area;
// rounded rectangles round their corners with quarters of an ellipseWidth × ellipseHeight
// ellipse. With a clear pen the brush fills the whole area. Nothing is antialiased; pmXor and
// pmNot change every pixel of a figure once, so drawing twice restores it. FillRect, text and
// SetPixel ignore the pen mode. All coordinates are logical: the window origin is subtracted
// before drawing; drawing stays inside the bitmap and the clip region, and raises the bitmap's
// change notification.
class TCanvas {
  public:
    // The canvas of a bitmap, which reaches the bitmap's pixels through `pixels` at every
    // drawing operation (the bitmap may reallocate them in between).
    TCanvas(TBitmap& bitmap, std::function<TPixelView()> pixels);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    int CopyMode = cmSrcCopy;
    int StretchBltMode = COLORONCOLOR;
    // How TextOut lays its text out: ETO_RTLREADING reads it right to left.
    unsigned TextFlags = 0;

    TBitmap& Bitmap() const { return bitmap_; }

    TColor Pixel(int x, int y) const;  // clNone outside the bitmap
    void SetPixel(int x, int y, TColor color);

    void FillRect(const TRect& rect);  // with the brush, no outline
    void Rectangle(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    void Ellipse(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    // A pen of width 1 draws the pixels of the line from the pen position on, the end point
    // itself not included; a wider pen a band of its width around the line between the two
    // pixel centres, with flat ends.
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }

    // Text is drawn with its cell's top-left corner at (x, y); a solid brush fills the cell
    // behind it first.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    // The height of a line (the font's ascent plus descent).
    int TextHeight(const std::string& text) const;
    // Lines break at the text's own line breaks (and at word gaps with DT_WORDBREAK) and lie
    // TextHeight apart from rect's top-left corner. With DT_CALCRECT nothing is drawn: rect's
    // right and bottom are set to the text's extent. Without DT_NOCLIP drawing stays inside
    // rect; without DT_NOPREFIX "&&" shows as "&" and a single "&" is left out. Returns the
    // text height.
    int DrawText(const std::string& text, TRect& rect, unsigned flags);

    void Draw(int x, int y, const TGraphic& graphic);
    void StretchDraw(const TRect& rect, const TGraphic& graphic);
    // Copies (and stretches) the source rectangle with CopyMode and StretchBltMode: SrcCopy,
    // SrcInvert, SrcAnd, SrcPaint, Blackness and Whiteness; COLORONCOLOR samples the nearest
    // pixel, HALFTONE averages. Opposite signs of the two rectangles' extents mirror the
    // picture. Parts of the source rectangle outside the source bitmap leave their target
    // pixels as they are.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    // Sends the source rectangle of a DIB (info header, then bits at `bits`; for 1, 4 and 8 bits
    // colors holds biClrUsed entries, or 2^bits when that is 0) to dest, as CopyRect does with
    // raster operation rop. As in GDI the source rows count from the DIB's first stored row:
    // for a bottom-up DIB (positive height H) rows Top … Bottom − 1 of source are the picture
    // rows H − Bottom … H − Top − 1 counted from the top. Uncompressed DIBs of 1, 4, 8, 16
    // (5-5-5), 24 and 32 bits are taken; anything else raises EInvalidGraphic.
    void StretchDIBits(const TRect& dest, const TRect& source, const BITMAPINFOHEADER& header,
                       const RGBQUAD* colors, const void* bits, int rop);
    // Blends a 32-bit bitmap whose fourth bytes hold each pixel's opacity (0 clear … 255
    // opaque, not premultiplied) into dest, stretching it as CopyRect does.
    void AlphaBlend(const TRect& dest, const TConstPixelView& source);
    // Copies (and stretches) a picture's pixels into dest as CopyRect does, leaving out the
    // pixels of the key colour when one is given: how a bitmap draws itself.
    void DrawPixels(const TRect& dest, const TConstPixelView& pixels,
                    std::optional<TColor> key = std::nullopt);

    // Selects a logical palette into the canvas, realized at once (null: none), and returns the
    // one selected before. While one is selected, palette-index colours (bit 24 set) name its
    // entries, else those of the bitmap's own colour table; the bitmap itself stays as it is.
    HPALETTE SelectPalette(const HPALETTE& palette);
    HPALETTE SelectedPalette() const { return selectedPalette_; }

    void SetWindowOrg(int x, int y) { origin_ = {x, y}; }
    TPoint WindowOrg() const { return origin_; }
    // Null removes the clip region. The region is taken in logical coordinates at the time of
    // the call and kept as a copy in device coordinates (bitmap pixels), which ClipRegion
    // returns; later changes of the window origin or of the caller's region do not move it.
    void SetClipRegion(const HRGN& region);
    HRGN ClipRegion() const { return clip_; }
    // The bounds of the drawable area (the bitmap within the clip region) in logical
    // coordinates.
    TRect ClipRect() const;

    // Raised after each drawing operation; the bitmap passes it on as its own change.
    std::function<void()> OnChange;

  private:
    void Blit(const TRect& dest, const TBlitSource& source, const TRect& sourceRect,
              TBlitOptions options);
    // The bitmap's pixels, the drawable area and the window origin, for painting.
    TPaintTarget PaintTarget() const;
    // The palette that palette-index colours name: the selected one, else the bitmap's.
    HPALETTE IndexPalette(const TPixelView& pixels) const;
    TRect DeviceRect(const TRect& logical) const;
    void Changed();

    TBitmap& bitmap_;
    std::function<TPixelView()> pixels_;
    TPoint penPos_;
    TPoint origin_;
    HRGN clip_;
    HPALETTE selectedPalette_;
};

// Selects a palette into a canvas for one scope and selects the one before back at its end,
// also on failure.
class TPaletteSelection {
  public:
    TPaletteSelection(TCanvas& canvas, const HPALETTE& palette)
        : canvas_(canvas), previous_(canvas.SelectPalette(palette)) {}
    ~TPaletteSelection() { canvas_.SelectPalette(previous_); }
    TPaletteSelection(const TPaletteSelection&) = delete;
    TPaletteSelection& operator=(const TPaletteSelection&) = delete;

  private:
    TCanvas& canvas_;
    HPALETTE previous_;
};
