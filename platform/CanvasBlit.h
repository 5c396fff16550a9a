#pragma once

// The pixel copies behind TCanvas::CopyRect, StretchDIBits, AlphaBlend and TBitmap::Draw.

#include <cstddef>
#include <cstdint>

#include "Canvas.h"
#include "PixelRows.h"

// Rows of pixels to copy from: a bitmap's block or a caller's DIB.
struct TBlitSource {
    int Width = 0;
    int Height = 0;
    TPixelFormat Format = pf24bit;
    const uint8_t* Bits = nullptr;
    size_t RowSize = 0;
    bool BottomUp = true;
    TColorTable Colors;

    // Row y counted from the top.
    const uint8_t* Row(int y) const {
        const auto stored = static_cast<size_t>(BottomUp ? Height - 1 - y : y);
        return Bits + stored * RowSize;
    }
    static TBlitSource Of(const TBitmap& bitmap);
};

struct TBlitOptions {
    int Rop = cmSrcCopy;
    // Source pixels of colour Key are left out.
    bool Keyed = false;
    TRgb32 Key = 0;
    // The source's fourth bytes are opacities (32-bit sources only).
    bool Alpha = false;
};
