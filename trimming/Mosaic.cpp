#include "Mosaic.h"

#include <algorithm>

namespace {

constexpr int kBytesPerPixel = 3;

// Sum / count rounded half up, which is what truncating average + 0.5 gives for sums that are
// never negative; integers keep it exact.
uint8_t RoundedAverage(uint64_t sum, uint64_t count) {
    return static_cast<uint8_t>(std::min<uint64_t>((2 * sum + count) / (2 * count), 255));
}

// Averages the pixels of columns x0 … x1 − 1 and rows y0 … y1 − 1 and paints them with it.
void FlattenBlock(const std::vector<uint8_t*>& rows, int x0, int y0, int x1, int y1) {
    const uint64_t count = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
    if (count == 0)
        return;
    uint64_t sums[kBytesPerPixel] = {};
    for (int y = y0; y < y1; ++y) {
        const uint8_t* pixel = rows[y] + x0 * kBytesPerPixel;
        for (int x = x0; x < x1; ++x, pixel += kBytesPerPixel)
            for (int c = 0; c < kBytesPerPixel; ++c)
                sums[c] += pixel[c];
    }
    uint8_t average[kBytesPerPixel];
    for (int c = 0; c < kBytesPerPixel; ++c)
        average[c] = RoundedAverage(sums[c], count);
    for (int y = y0; y < y1; ++y) {
        uint8_t* pixel = rows[y] + x0 * kBytesPerPixel;
        for (int x = x0; x < x1; ++x, pixel += kBytesPerPixel)
            std::copy(average, average + kBytesPerPixel, pixel);
    }
}

}  // namespace

std::vector<uint8_t*> ScanlineTable(TBitmap& bitmap) {
    std::vector<uint8_t*> rows(static_cast<size_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        rows[static_cast<size_t>(y)] = bitmap.ScanLine(y);
    return rows;
}

void MosaicRect(TBitmap& bitmap, int blockWidth, int blockHeight, const TRect& rect) {
    if (blockWidth <= 0 || blockHeight <= 0 || (blockWidth == 1 && blockHeight == 1) ||
        rect.Width() == 0 || rect.Height() == 0)
        return;
    const TRect normal = rect.Normalized();
    const int left = std::clamp(normal.Left, 0, bitmap.Width());
    const int right = std::clamp(normal.Right, 0, bitmap.Width());
    const int top = std::clamp(normal.Top, 0, bitmap.Height());
    const int bottom = std::clamp(normal.Bottom, 0, bitmap.Height());
    if (bitmap.PixelFormat() != pf24bit)
        bitmap.SetPixelFormat(pf24bit);
    const auto rows = ScanlineTable(bitmap);
    // Each block ends where the next begins, so huge block sizes cannot overflow.
    for (int y0 = top, y1 = top; y0 < bottom; y0 = y1) {
        y1 = y0 + std::min(blockHeight, bottom - y0);
        for (int x0 = left, x1 = left; x0 < right; x0 = x1) {
            x1 = x0 + std::min(blockWidth, right - x0);
            FlattenBlock(rows, x0, y0, x1, y1);
        }
    }
}
