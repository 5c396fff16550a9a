/*
 * Cuts a picture's rows into strips of at most 8 MiB, creates blank strip bitmaps, and turns a
 * bitmap's palette into the blue-green-red entries a BMP colour table stores.
 */
#include "BigBitmapStrips.h"

#include <algorithm>
#include <string>

#include "BigBitmap.h"

namespace {

constexpr int64_t kStripBytes = 8 * 1024 * 1024;

}  // namespace

TStripLayout::TStripLayout(int64_t rowSize, int height, const char* caller) : height_(height) {
    ZD_ASSERT(rowSize > 0 && height > 0, "TStripLayout: empty picture");
    if (rowSize > kStripBytes)
        throw EBigBitmapError(std::string(caller) + ": Too Big Width or Too Many Pixel Bits");
    // For example, 3000-byte rows in a 5000-row picture give 8388608 div 3000 = 2796 rows per
    // strip. The count is then (5000 + 2795) div 2796 = 2 strips, and Rows(1) is min(2796, 5000 −
    // 2796) = 2204.
    stripHeight_ = static_cast<int>(std::min<int64_t>(kStripBytes / rowSize, height));
    count_ = static_cast<int>((static_cast<int64_t>(height) + stripHeight_ - 1) / stripHeight_);
}

int TStripLayout::Rows(int strip) const {
    return std::min(stripHeight_, height_ - FirstRow(strip));
}

std::unique_ptr<TBitmap> NewStrip(TPixelFormat format, int width, int height) {
    auto strip = std::make_unique<TBitmap>();
    strip->SetPixelFormat(format);
    // A fresh bitmap's pixels are white, which is what a blank strip must hold.
    strip->SetSize(width, height);
    return strip;
}

std::vector<RGBQUAD> ColorTableOf(const TBitmap& bitmap) {
    // At most 256 entries are taken; a negative count gives an empty table.
    const int count = std::min(bitmap.ColorTableCount(), 256);
    std::vector<TPaletteEntry> entries(static_cast<size_t>(std::max(count, 0)));
    if (count > 0)
        GetPaletteEntries(bitmap.Palette(), 0, count, entries.data());
    std::vector<RGBQUAD> table;
    table.reserve(entries.size());
    for (const TPaletteEntry& e : entries)
        table.push_back({e.peBlue, e.peGreen, e.peRed, 0});
    return table;
}
