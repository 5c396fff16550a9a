/*
 * Converts one scanline of a big bitmap into red-green-blue byte triples. Indexed pixels are
 * decoded by IndexAt and looked up in the picture's palette; 24-bit pixels have their bytes
 * swapped.
 */
#include "BigBitmapRGB.h"

namespace {

// The palette index of pixel x in a row of 1, 4 or 8 bits per pixel.
int IndexAt(const uint8_t* row, int x, int bits) {
    switch (bits) {
        case 1:
            // The leftmost pixel sits in the high bit. For example, x = 10 reads byte 1, shifted
            // right by 7 − 2 = 5.
            return (row[x / 8] >> (7 - x % 8)) & 1;
        case 4:
            // An even x takes the high nibble and an odd x the low one, so x = 3 reads the low
            // nibble of byte 1.
            return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
        default:
            return row[x];
    }
}

}  // namespace

std::vector<uint8_t> RGBRowOf(const TBigBitmap& bitmap, int row) {
    const uint8_t* pixels = bitmap.GetScanline(row);
    const int width = bitmap.Width();
    std::vector<uint8_t> rgb(3 * static_cast<size_t>(width));
    const int bits = GetPixelBits(bitmap.PixelFormat());
    if (bits == 24) {
        for (int x = 0; x < width; ++x) {
            rgb[3 * x] = pixels[3 * x + 2];
            rgb[3 * x + 1] = pixels[3 * x + 1];
            rgb[3 * x + 2] = pixels[3 * x];
        }
        return rgb;
    }
    const HPALETTE palette = bitmap.Palette();
    const int colors = PaletteSize(palette);
    for (int x = 0; x < width; ++x) {
        const int index = IndexAt(pixels, x, bits);
        // A skipped pixel keeps the zeros the vector was created with.
        if (index >= colors)
            continue;
        const TPaletteEntry& e = palette->palPalEntry[static_cast<size_t>(index)];
        rgb[3 * x] = e.peRed;
        rgb[3 * x + 1] = e.peGreen;
        rgb[3 * x + 2] = e.peBlue;
    }
    return rgb;
}
