#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "BigBitmap.h"

// A resampling that cannot be done.
class EResampleError : public Exception {
  public:
    using Exception::Exception;
};

// The zoom steps of the view, largest first: 300 %, 200 %, 150 %, 100 %, 75 %, 50 %, 25 %.
inline constexpr std::array<double, 7> ZoomFactors{3, 2, 1.5, 1, 0.75, 0.5, 0.25};

// The size of a picture side shown at a zoom factor: the product truncated toward zero.
int ZoomedSize(int size, double factor);

// A value of 0 … 255.5 (not included) rounded to the nearest integer, ties to even.
inline uint8_t RoundByte(double value) {
    // Adding and taking away 1.5 × 2^52 leaves no fraction bits: the sum is rounded to the
    // nearest integer with ties to even, the default rounding mode.
    constexpr double kRounder = 6755399441055744.0;
    return static_cast<uint8_t>((value + kRounder) - kRounder);
}

// The value rounded to the nearest integer, ties to even, and held within 0 … 255 (not a
// number gives 0).
inline uint8_t ClampByte(double value) {
    value = value > 0 ? value : 0;
    return RoundByte(value < 255 ? value : 255);
}

// Gives the memory of result row `row` (counted from the top), 3 × width bytes.
using TResampleTarget = std::function<uint8_t*(int row)>;

// Resamples the source bilinearly to width × height blue-green-red pixels. Result pixel (i, j)
// samples the source at (i × sw / width, j × sh / height), between the source pixels around
// that point; the last column and row repeat the source's last ones. Palette pictures are
// sampled through their palette. A source without pixels cannot be resampled to a picture
// with pixels (EResampleError); negative sizes are refused alike.
void ResampleBilinearInto(const TBigBitmap& source, int width, int height,
                          const TResampleTarget& target);

// The same into a new 24-bit big bitmap of width × height.
std::unique_ptr<TBigBitmap> ResampleBilinear(const TBigBitmap& source, int width, int height);
