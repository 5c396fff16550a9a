/*
 * Palettes as shared, immutable lists of entries. Creating one wraps a copy of the entries in a
 * shared pointer, and the queries treat a null handle as a palette with no entries.
 * GetNearestPaletteIndex searches linearly by squared RGB distance, and DefaultPalette builds the
 * 1-, 4- and 8-bit starting palettes from a fixed list of sixteen colours.
 */
#include "Palette.h"

#include <algorithm>
#include <array>

HPALETTE CreatePalette(const TLogPalette& palette) {
    return std::make_shared<TLogPalette>(palette);
}

HPALETTE CreatePalette(std::vector<TPaletteEntry> entries) {
    TLogPalette palette;
    palette.palPalEntry = std::move(entries);
    return CreatePalette(palette);
}

int PaletteSize(const HPALETTE& palette) {
    return palette ? static_cast<int>(palette->palPalEntry.size()) : 0;
}

// A null entries pointer is the size query and is answered before the range checks. Otherwise a
// start outside the palette or a count of zero or less copies nothing. For 16 entries, start 10
// and count 10, n is min(10, 6) = 6.
int GetPaletteEntries(const HPALETTE& palette, int start, int count, TPaletteEntry* entries) {
    const int size = PaletteSize(palette);
    if (entries == nullptr)
        return size;
    if (start < 0 || start >= size || count <= 0)
        return 0;
    const int n = std::min(count, size - start);
    std::copy_n(palette->palPalEntry.begin() + start, n, entries);
    return n;
}

int GetNearestPaletteIndex(const HPALETTE& palette, TColor color) {
    const TColor rgb = ColorToRGB(color);
    int best = 0;
    // The largest possible distance is 3 × 255² = 195075, far below this starting value, so the
    // first entry always becomes the best. The strict < then keeps the first of equal entries.
    int bestDistance = 1 << 30;
    for (int i = 0; i < PaletteSize(palette); ++i) {
        const TPaletteEntry& e = palette->palPalEntry[static_cast<size_t>(i)];
        const int dr = e.peRed - GetRValue(rgb);
        const int dg = e.peGreen - GetGValue(rgb);
        const int db = e.peBlue - GetBValue(rgb);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

namespace {

// The sixteen colours a fresh 4-bit bitmap starts with.
constexpr std::array<TColor, 16> kSixteenColours = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

TPaletteEntry Entry(TColor c) {
    return {GetRValue(c), GetGValue(c), GetBValue(c), 0};
}

}  // namespace

HPALETTE DefaultPalette(int bits) {
    std::vector<TPaletteEntry> entries;
    if (bits == 1) {
        entries = {Entry(clBlack), Entry(clWhite)};
    } else if (bits == 4) {
        for (TColor c : kSixteenColours)
            entries.push_back(Entry(c));
    } else if (bits == 8) {
        // The sixteen colours first, then a 6×6×6 cube and a grey ramp fill the rest.
        for (TColor c : kSixteenColours)
            entries.push_back(Entry(c));
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    entries.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                                       static_cast<uint8_t>(b * 51), 0});
        // After 16 + 216 = 232 entries, 24 greys remain: i runs from 0 to 23, giving 8, 18, … 238.
        for (int i = 0; entries.size() < 256; ++i) {
            const auto v = static_cast<uint8_t>(8 + i * 10);
            entries.push_back({v, v, v, 0});
        }
    } else {
        return nullptr;
    }
    return CreatePalette(std::move(entries));
}
