#pragma once

#include <cstdint>

#include "BmpTypes.h"
#include "Colors.h"
#include "Palette.h"

// Palette helpers shared by the PNG reader and writer. Colours are 0x00BBGGRR values; tables
// are RGBQUAD arrays (blue, green, red, reserved).

// Bytes of one bitmap row of Width pixels of Bits each, padded to a multiple of 4.
int64_t DIBRowBytes(int64_t width, int bits);
// The entry with the smallest sum of absolute channel differences; the first exact match is
// taken at once and the lower index wins ties; 0 when count is 0.
int NearestColorIndex(const TPaletteEntry* entries, TColor color, int count);
// NearestColorIndex over up to 256 entries of the palette; -1 when it has none.
int PaletteIndexOf(const HPALETTE& palette, TColor color);
// The colour of one entry; -1 when there is no such entry.
TColor PaletteColor(const HPALETTE& palette, int index);
// Copies up to 256 entries into table and returns their count (0 when there are none).
int GetPaletteRGBQuads(const HPALETTE& palette, RGBQUAD* table);
HPALETTE CreatePaletteFromRGBQuads(const RGBQUAD* table, int count);
// Fills table with a gray ramp for the bit depth and returns its length: 1 bit gives 2
// entries, 2 bits 4, 4 bits 16 and anything else 256.
int MakeGrayPalette(RGBQUAD* table, int bits);
