#pragma once

// Row-level pixel access shared by the bitmap, its canvas and its file formats. Colours travel
// as TRgb32 values 0xFFRRGGBB: the byte order of a 32-bit pixel (blue first) with an opaque
// fourth byte, as Qt's 32-bit images hold them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BmpTypes.h"
#include "Colors.h"
#include "Palette.h"
#include "PixelFormat.h"

using TRgb32 = uint32_t;
constexpr TRgb32 kOpaque = 0xFF000000u;
constexpr TRgb32 kRgbMask = 0x00FFFFFFu;
constexpr TRgb32 kWhite32 = 0xFFFFFFFFu;

// A plain colour (no system or palette flags) as TRgb32, and back.
constexpr TRgb32 Rgb32FromColor(TColor rgb) {
    return kOpaque | (TRgb32{GetRValue(rgb)} << 16) | (TRgb32{GetGValue(rgb)} << 8) |
           GetBValue(rgb);
}
constexpr TColor ColorFromRgb32(TRgb32 value) {
    return RGB(static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
               static_cast<uint8_t>(value));
}

// A colour as it is drawn: system colours resolved, palette-index colours (bit 24 set) through
// the palette given, no colour as black.
TRgb32 ResolveColor(TColor color, const HPALETTE& indexPalette);

// The 256 colours a palette format reads through; indices past the table are black.
struct TColorTable {
    TColorTable();
    explicit TColorTable(const HPALETTE& palette);
    TColorTable(const RGBQUAD* colors, int count);
    std::array<TRgb32, 256> Colors;
    friend bool operator==(const TColorTable&, const TColorTable&) = default;
};

// The nearest palette entry of a colour (the first of equals), remembering recent answers so
// that converting a picture does not search the palette for every pixel.
class TNearestIndex {
  public:
    explicit TNearestIndex(HPALETTE palette);
    uint8_t operator()(TRgb32 color);

  private:
    HPALETTE palette_;
    std::vector<uint32_t>
        keys_;  // colour | 1 << 24 when the slot holds an answer; made on first use
    std::vector<uint8_t> answers_;
};

// Reads count pixels from column x of a row; palette formats read through table.
void ReadRow(TPixelFormat format, const uint8_t* row, int x, int count, const TColorTable& table,
             TRgb32* out);
// Writes count pixels into a row from column x; palette formats store nearest(colour).
void WriteRow(TPixelFormat format, uint8_t* row, int x, int count, const TRgb32* in,
              TNearestIndex& nearest);
// Palette indices of 1-, 4- and 8-bit rows (the leftmost pixel in the high bits of a byte).
int ReadIndex(TPixelFormat format, const uint8_t* row, int x);
void WriteIndex(TPixelFormat format, uint8_t* row, int x, int index);
// Copies count pixels of one format from column sx of src to column dx of dst.
void CopyPixels(TPixelFormat format, const uint8_t* src, int sx, uint8_t* dst, int dx, int count);

// The bytes of a pixel block for a size, refused before anything is allocated: negative sizes
// raise EInvalidGraphic, sizes this platform cannot hold EOutOfResources.
size_t PixelBlockSize(int64_t width, int64_t height, int bitsPerPixel);
// The same for a picture a reader is about to decode, which must also stay within 1 GiB: a few
// bytes of compressed data may claim any size. Larger claims raise EOutOfResources "The <kind>
// picture is too large to open (more than 1 GiB of pixels)."
size_t OpenedPixelBlockSize(int64_t width, int64_t height, int bitsPerPixel, const char* kind);
