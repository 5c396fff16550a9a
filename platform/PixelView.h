#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "BmpTypes.h"
#include "Palette.h"
#include "PixelFormat.h"

// A picture's pixels where they lie, owned elsewhere: a BMP-style block (bottom row first, each
// row padded to 4 bytes) with its size, pixel format and palette. Codecs and drawing code work on
// views, so that they need no bitmap object.
template <typename Byte>
struct TBasicPixelView {
    Byte* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    TPixelFormat Format = pfDevice;
    HPALETTE Palette;

    size_t RowSize() const {
        return static_cast<size_t>(BytesPerRow(Width, PixelFormatBits(Format)));
    }
    size_t Size() const { return RowSize() * static_cast<size_t>(Height); }
    // Row y counted from the top; y must lie in 0 … Height − 1.
    Byte* ScanLine(int y) const { return Bits + static_cast<size_t>(Height - 1 - y) * RowSize(); }
    // The colour-table entries a BMP image of these pixels carries (0 above 8 bits).
    int ColorTableCount() const { return IsPaletteFormat(Format) ? PaletteSize(Palette) : 0; }
};

using TPixelView = TBasicPixelView<uint8_t>;

// A view that only reads; every writable view is one.
struct TConstPixelView : TBasicPixelView<const uint8_t> {
    TConstPixelView() = default;
    TConstPixelView(const TPixelView& view)
        : TBasicPixelView<const uint8_t>{view.Bits, view.Width, view.Height, view.Format,
                                         view.Palette} {}
};

// Gives zero-filled pixels of a size, format and palette (null: the format's default palette)
// to a decoder, which fills every row.
using TPixelAllocator =
    std::function<TPixelView(int width, int height, TPixelFormat format, HPALETTE palette)>;
