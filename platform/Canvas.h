#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BmpTypes.h"
#include "Colors.h"
#include "Types.h"

class TBitmap;
class TGraphic;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TPenMode { pmCopy, pmXor, pmNot };
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
constexpr int SHIFTJIS_CHARSET = 128;
constexpr int DEFAULT_CHARSET = 1;
constexpr int kPixelsPerInch = 96;

// A font by face name; Height in pixels (negative: character height without the internal
// leading, as a point size gives it), Size in points.
class TFont {
  public:
    std::string Name = "ＭＳ Ｐゴシック";
    int Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    int Style = 0;  // TFontStyle bits

    int Height() const { return height_; }
    void SetHeight(int pixels) { height_ = pixels; }
    int Size() const;
    void SetSize(int points);

  private:
    int height_ = -12;
};

// Raster operations for CopyRect and StretchDIBits.
constexpr int cmSrcCopy = 0xCC0020;
constexpr int cmSrcInvert = 0x660046;
constexpr int cmSrcAnd = 0x8800C6;
constexpr int cmSrcPaint = 0xEE0086;
constexpr int cmBlackness = 0x000042;
constexpr int cmWhiteness = 0xFF0062;

constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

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
// columns L … R − 1 and rows T … B − 1; outlines are drawn inside that area. All coordinates
// are logical: the window origin is subtracted before drawing.
class TCanvas {
  public:
    explicit TCanvas(TBitmap& bitmap);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    int CopyMode = cmSrcCopy;
    int StretchBltMode = COLORONCOLOR;

    TBitmap& Bitmap() const { return bitmap_; }

    TColor Pixel(int x, int y) const;  // clNone outside the bitmap
    void SetPixel(int x, int y, TColor color);

    void FillRect(const TRect& rect);  // with the brush, no outline
    void Rectangle(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    void Ellipse(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);  // the end point itself is not drawn
    TPoint PenPos() const { return penPos_; }

    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    // Lines break at the text's own line breaks (and at word gaps with DT_WORDBREAK). With
    // DT_CALCRECT nothing is drawn: rect's right and bottom are set to the text's extent.
    // Returns the text height.
    int DrawText(const std::string& text, TRect& rect, unsigned flags);

    void Draw(int x, int y, const TGraphic& graphic);
    void StretchDraw(const TRect& rect, const TGraphic& graphic);
    // Copies (and stretches) the source rectangle with CopyMode and StretchBltMode.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    // Sends rows of a DIB (info header, colour table, then bits at `bits`) to dest.
    void StretchDIBits(const TRect& dest, const TRect& source, const BITMAPINFOHEADER& header,
                       const RGBQUAD* colors, const void* bits, int rop);

    void SetWindowOrg(int x, int y) { origin_ = {x, y}; }
    TPoint WindowOrg() const { return origin_; }
    // Null removes the clip region. The region is taken in logical coordinates at the time of
    // the call.
    void SetClipRegion(const HRGN& region);
    HRGN ClipRegion() const { return clip_; }
    // The bounds of the drawable area in logical coordinates.
    TRect ClipRect() const;

  private:
    class Painter;
    TBitmap& bitmap_;
    TPoint penPos_;
    TPoint origin_;
    HRGN clip_;
};
