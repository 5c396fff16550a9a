#pragma once

#include "Canvas.h"

class TBigBitmap;

// A drawing front for a big bitmap: it forwards to the canvas of every strip, with coordinates
// in big-bitmap space.
class TBigBitmapCanvas {
  public:
    explicit TBigBitmapCanvas(TBigBitmap& bitmap) : bitmap_(bitmap) {}
    TBigBitmapCanvas(const TBigBitmapCanvas&) = delete;
    TBigBitmapCanvas& operator=(const TBigBitmapCanvas&) = delete;

    TBrush Brush;
    TFont Font;
    TPen Pen;
    unsigned TextFlags = 0;
    int CopyMode = cmSrcCopy;
    int StretchBltMode = COLORONCOLOR;

    TBigBitmap& Bitmap() const { return bitmap_; }
    HRGN ClipRgn() const { return clipRgn_; }
    // Keeps a copy of the region (null: no clipping) and applies it to the strips.
    void SetClipRgn(const HRGN& region);

    // Copies the source rectangle of any canvas into dest, given in big-bitmap coordinates;
    // each strip receives the part of dest that falls on it.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    void MoveTo(int x, int y);

  private:
    friend class TStripCanvases;
    void PrepareStrips();
    void ResetStripOrigins();
    void SetupClipRgn(bool force);

    TBigBitmap& bitmap_;
    HRGN clipRgn_;
};

// Holds the strip canvases prepared (tools, text flags, copy mode, window origins in big-bitmap
// space and the clip region) for one scope, and puts the origins back at its end, also on failure.
class TStripCanvases {
  public:
    explicit TStripCanvases(TBigBitmapCanvas& canvas) : canvas_(canvas) { canvas_.PrepareStrips(); }
    ~TStripCanvases() { canvas_.ResetStripOrigins(); }
    TStripCanvases(const TStripCanvases&) = delete;
    TStripCanvases& operator=(const TStripCanvases&) = delete;

  private:
    TBigBitmapCanvas& canvas_;
};
