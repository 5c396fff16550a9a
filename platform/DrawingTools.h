#pragma once

// The pen, brush and font a canvas draws with.

#include <string>

#include "Colors.h"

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
