/*
 * Builds a 24-bit bitmap by calling a colour function for each pixel and writing its bytes in
 * blue, green, red order along each scan line.
 */
#pragma once

#include <functional>
#include <memory>

#include "Bitmap.h"
#include "Colors.h"

// A 24-bit bitmap whose pixel (x, y) is color(x, y).
inline std::unique_ptr<TBitmap> MakeBitmap(int width, int height,
                                           const std::function<TColor(int, int)>& color) {
    auto bitmap = std::make_unique<TBitmap>();
    // The 3-bytes-per-pixel indexing below relies on this 24-bit format.
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const TColor c = color(x, y);
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    return bitmap;
}
