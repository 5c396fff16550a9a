#pragma once

// Pictures for tests: bitmaps made to order and what a bitmap holds, read back.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Colors.h"
#include "Graphic.h"

// A 24-bit bitmap whose pixel (x, y) is color(x, y).
std::unique_ptr<TBitmap> MakeBitmap(int width, int height,
                                    const std::function<TColor(int, int)>& color);
// A 24-bit bitmap of one colour.
std::unique_ptr<TBitmap> MakeSolid(int width, int height, TColor color);
// A 24-bit bitmap whose every pixel differs from its neighbours, so that any effect shows.
std::unique_ptr<TBitmap> MakeRamp(int width, int height);
// A white bitmap of a format and size.
std::unique_ptr<TBitmap> WhiteBitmap(TPixelFormat format, int width, int height);
std::unique_ptr<TBitmap> Copy(const TBitmap& bitmap);

// A colour for every pixel of a picture up to 4096 × 4096, each different from every other.
TColor Distinct(int x, int y);

// Pixel (x, y) and every pixel row by row from the top, of any format (palette formats through
// their palette): as colours 0x00BBGGRR, or as 0xRRGGBB.
TColor PixelAt(const TBitmap& bitmap, int x, int y);
std::vector<TColor> Pixels(const TBitmap& bitmap);
std::vector<uint32_t> PixelsOf(const TBitmap& bitmap);

// The bitmap's pixel block as it is stored.
std::vector<uint8_t> BlockOf(const TBitmap& bitmap);
// What a graphic saves to a stream, and the graphic loaded from such bytes.
std::vector<uint8_t> Saved(const TGraphic& graphic);
void LoadBytes(TGraphic& graphic, const std::vector<uint8_t>& bytes);

// The bitmap as rows of characters: '.' white, '#' black, 'o' red, '?' anything else; its
// canvas's window origin is the top-left corner.
std::string Art(const TBitmap& bitmap);

// Joins art rows given one per argument, for readable expectations.
template <typename... Strings>
std::string ArtRows(const Strings&... rows) {
    std::string art;
    ((art += std::string(rows) + '\n'), ...);
    return art;
}
