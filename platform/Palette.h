#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Colors.h"

struct TPaletteEntry {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
    friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

struct TLogPalette {
    uint16_t palVersion = 0x300;
    std::vector<TPaletteEntry> palPalEntry;
};

// A palette "handle" is an immutable shared value: null is "no palette", and deleting one is
// letting it go, so no palette can be freed twice or leak.
using HPALETTE = std::shared_ptr<const TLogPalette>;

HPALETTE CreatePalette(const TLogPalette& palette);
HPALETTE CreatePalette(std::vector<TPaletteEntry> entries);
// Copies up to count entries from start into entries; returns the number copied. With a null
// entries pointer returns the palette's size.
int GetPaletteEntries(const HPALETTE& palette, int start, int count, TPaletteEntry* entries);
int PaletteSize(const HPALETTE& palette);
// Palettes are immutable, so a copy shares the value.
inline HPALETTE CopyPalette(const HPALETTE& palette) {
    return palette;
}
// The entry nearest to the colour in RGB distance (the first of equals); 0 for an empty palette.
int GetNearestPaletteIndex(const HPALETTE& palette, TColor color);
// A grey ramp / default palette for bits 1, 4 or 8 as a fresh bitmap of that depth uses it.
HPALETTE DefaultPalette(int bits);
