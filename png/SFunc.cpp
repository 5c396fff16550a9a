/*
 * Palette and bitmap-row helpers: row sizes padded to four bytes, nearest-colour lookup by summed
 * channel distance, conversions between palettes and RGBQUAD tables, and gray ramps for low bit
 * depths. The palette functions read at most 256 entries.
 */
#include "SFunc.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

int64_t DIBRowBytes(int64_t width, int bits) {
    // Bits are rounded up to whole bytes, then to a multiple of 4. Width 10 at 24 bits gives 30
    // bytes, padded to 32; width 3 at 1 bit gives 1 byte, padded to 4.
    return ((width * bits + 7) / 8 + 3) & ~int64_t{3};
}

int NearestColorIndex(const TPaletteEntry* entries, TColor color, int count) {
    int best = 0;
    int bestSum = -1;
    for (int i = 0; i < count; ++i) {
        const int sum = std::abs(entries[i].peRed - GetRValue(color)) +
                        std::abs(entries[i].peGreen - GetGValue(color)) +
                        std::abs(entries[i].peBlue - GetBValue(color));
        if (sum == 0)
            return i;
        // bestSum −1 means no entry has been scored yet, so the first entry is taken before any
        // comparison.
        if (bestSum < 0 || sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return best;
}

int PaletteIndexOf(const HPALETTE& palette, TColor color) {
    const int count = std::min(PaletteSize(palette), 256);
    if (count <= 0)
        return -1;
    return NearestColorIndex(palette->palPalEntry.data(), color, count);
}

TColor PaletteColor(const HPALETTE& palette, int index) {
    TPaletteEntry entry;
    if (GetPaletteEntries(palette, index, 1, &entry) != 1)
        return clNone;
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

int GetPaletteRGBQuads(const HPALETTE& palette, RGBQUAD* table) {
    const int count = std::min(PaletteSize(palette), 256);
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry& e = palette->palPalEntry[static_cast<size_t>(i)];
        // RGBQUAD stores blue first, so the channels are reversed here and again in
        // CreatePaletteFromRGBQuads.
        table[i] = {e.peBlue, e.peGreen, e.peRed, 0};
    }
    return count;
}

HPALETTE CreatePaletteFromRGBQuads(const RGBQUAD* table, int count) {
    std::vector<TPaletteEntry> entries;
    entries.reserve(static_cast<size_t>(std::max(count, 0)));
    // A negative count reserves nothing and adds no entry.
    for (int i = 0; i < count; ++i)
        entries.push_back({table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0});
    return CreatePalette(std::move(entries));
}

int MakeGrayPalette(RGBQUAD* table, int bits) {
    int count = 256;
    int step = 1;
    if (bits == 1) {
        count = 2;
        step = 255;
    } else if (bits == 2) {
        count = 4;
        step = 85;
    } else if (bits == 4) {
        count = 16;
        step = 17;
    }
    for (int i = 0; i < count; ++i) {
        // Each ramp reaches 255 at its top entry: 1 × 255, 3 × 85 and 15 × 17 all give 255, as
        // does 255 × 1 for 8 bits.
        const auto level = static_cast<uint8_t>(i * step);
        table[i] = {level, level, level, 0};
    }
    return count;
}
