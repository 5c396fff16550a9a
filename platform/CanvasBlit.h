#pragma once

// The pixel copies behind the canvas's CopyRect, StretchDIBits, AlphaBlend and DrawPixels.

#include <QRegion>
#include <cstddef>
#include <cstdint>

#include "PixelRows.h"
#include "PixelView.h"
#include "RasterOps.h"
#include "Types.h"

// Rows of pixels to copy from: a picture's block or a caller's DIB.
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
    static TBlitSource Of(const TConstPixelView& pixels);
};

struct TBlitOptions {
    int Rop = cmSrcCopy;
    // A stretched copy averages the source pixels it covers instead of taking the nearest.
    bool Halftone = false;
    // Source pixels of colour Key are left out.
    bool Keyed = false;
    TRgb32 Key = 0;
    // The source's fourth bytes are opacities (32-bit sources only).
    bool Alpha = false;
};

// Copies (and stretches) sourceRect of the source to dest of the target, both in device
// coordinates (pixels, rows counted from the top), inside the target's drawable region. Opposite
// signs of the two rectangles' extents mirror the picture; source pixels outside the source
// leave their target pixels as they are. Returns false when nothing could be copied.
bool Blit(const TPixelView& target, const QRegion& drawable, const TRect& dest,
          const TBlitSource& source, const TRect& sourceRect, const TBlitOptions& options);
