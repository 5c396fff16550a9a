#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "Colors.h"
#include "TestBitmaps.h"

inline std::unique_ptr<TBitmap> MakeSolid(int width, int height, TColor color) {
    return MakeBitmap(width, height, [color](int, int) { return color; });
}

// Every pixel different from its neighbours, so that any effect shows.
inline std::unique_ptr<TBitmap> MakeRamp(int width, int height) {
    return MakeBitmap(width, height, [](int x, int y) {
        return RGB(static_cast<uint8_t>(x + y), static_cast<uint8_t>(4 * y),
                   static_cast<uint8_t>(3 * x));
    });
}

// Pixel (x, y) of a 24-bit bitmap.
inline TColor PixelAt(const TBitmap& bitmap, int x, int y) {
    const uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
    return RGB(pixel[2], pixel[1], pixel[0]);
}

// The pixels of a 24-bit bitmap, row by row from the top.
inline std::vector<TColor> Pixels(const TBitmap& bitmap) {
    std::vector<TColor> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            pixels.push_back(PixelAt(bitmap, x, y));
    return pixels;
}

inline std::unique_ptr<TBitmap> Copy(const TBitmap& bitmap) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(&bitmap);
    return copy;
}
