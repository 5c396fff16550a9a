#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "BmpTypes.h"

// How a picture's rows are cut into strips: as many rows of RowSize bytes as 8 MiB holds (but
// not more than the picture has), the last strip taking the rest.
class TStripLayout {
  public:
    // A row larger than a strip may hold is refused with
    // "<caller>: Too Big Width or Too Many Pixel Bits".
    TStripLayout(int64_t rowSize, int height, const char* caller);

    int StripHeight() const { return stripHeight_; }
    int Count() const { return count_; }
    int FirstRow(int strip) const { return strip * stripHeight_; }
    int Rows(int strip) const;

  private:
    int height_;
    int stripHeight_;
    int count_;
};

// A strip of the given format and size; its pixels start white.
std::unique_ptr<TBitmap> NewStrip(TPixelFormat format, int width, int height);

// The colour table a BMP image of the bitmap carries, as (blue, green, red, 0) entries.
std::vector<RGBQUAD> ColorTableOf(const TBitmap& bitmap);
