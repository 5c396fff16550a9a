#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Row geometry and row filters of PNG image data, shared by the reader and the writer.

enum TZdPNGFilter : uint8_t {
    pngFilterNone,
    pngFilterSub,
    pngFilterUp,
    pngFilterAverage,
    pngFilterPaeth
};

// One pass over the picture: the whole picture, or one of the seven Adam7 passes.
struct TZdPNGPass {
    int XStart = 0;
    int YStart = 0;
    int XStep = 1;
    int YStep = 1;

    // Pixels in a row of this pass and rows in this pass for a picture of that size.
    int Columns(int width) const;
    int Rows(int height) const;
};

constexpr TZdPNGPass kFullPass{0, 0, 1, 1};
constexpr std::array<TZdPNGPass, 7> kAdam7Passes{{{0, 0, 8, 8},
                                                  {4, 0, 8, 8},
                                                  {0, 4, 4, 8},
                                                  {2, 0, 4, 4},
                                                  {0, 2, 2, 4},
                                                  {1, 0, 2, 2},
                                                  {0, 1, 1, 2}}};

// Rows counted for progress: the height, or for Adam7 the passes' row counts by height alone.
int64_t RowTotal(int height, bool interlaced);
// Bytes of a row of pixels at bitsPerPixel, without the filter byte.
int64_t PackedRowBytes(int64_t pixels, int bitsPerPixel);

// Undoes a filter on a row of count bytes (filter byte excluded) against the unfiltered
// previous row; bpp is the filter's byte distance (bytes per pixel, at least 1).
void UnfilterRow(TZdPNGFilter filter, uint8_t* row, const uint8_t* previous, size_t count, int bpp);
// Writes the filtered form of a row into out (filter byte excluded).
void FilterRow(TZdPNGFilter filter, const uint8_t* row, const uint8_t* previous, size_t count,
               int bpp, uint8_t* out);
