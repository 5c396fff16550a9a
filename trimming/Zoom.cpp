#include "Zoom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "BigBitmapRGB.h"

namespace {

// Where one result column (or row) samples the source: its two neighbours there and their
// weights, 1 − f and f.
struct TSample {
    int Near;
    int Far;
    double NearWeight;
    double FarWeight;
};

std::vector<TSample> SamplesOf(int count, int sourceSize, double ratio) {
    std::vector<TSample> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double s = i * ratio;
        // The upper bound only guards against a product rounded up to the source size.
        const int near = std::clamp(static_cast<int>(std::trunc(s)), 0, sourceSize - 1);
        const int far = near + 1 > sourceSize - 1 ? near : near + 1;
        const double f = s - near;
        samples[static_cast<size_t>(i)] = {near, far, 1 - f, f};
    }
    return samples;
}

// The source rows interpolated along each result column, two at a time: each source row is
// interpolated once for all the result rows that sample it.
class TColumnPass {
  public:
    TColumnPass(const TBigBitmap& source, std::vector<TSample> columns)
        : source_(source),
          columns_(std::move(columns)),
          row_(3 * static_cast<size_t>(source.Width()) + 1) {
        for (auto& values : values_)
            values.resize(3 * columns_.size() + 1);
    }

    // The interpolated rows y0 and y1.
    std::pair<const double*, const double*> Rows(int y0, int y1) {
        int slot0 = SlotOf(y0);
        if (slot0 < 0) {
            slot0 = SlotOf(y1) == 0 ? 1 : 0;
            Fill(slot0, y0);
        }
        int slot1 = SlotOf(y1);
        if (slot1 < 0) {
            slot1 = 1 - slot0;
            Fill(slot1, y1);
        }
        return {values_[slot0].data(), values_[slot1].data()};
    }

  private:
    int SlotOf(int y) const { return rows_[0] == y ? 0 : rows_[1] == y ? 1 : -1; }

    void Fill(int slot, int y) {
        const double* pixels = SourceRow(y);
        double* out = values_[slot].data();
        // Four values are computed per pixel so that the compiler can do them in vector
        // steps; the fourth is the next pixel's first, overwritten by that pixel right after
        // (the rows have one spare value at their end for the last one).
        for (const TSample& c : columns_) {
            const double* p0 = pixels + 3 * static_cast<size_t>(c.Near);
            const double* p1 = pixels + 3 * static_cast<size_t>(c.Far);
            for (int k = 0; k < 4; ++k)
                out[k] = p0[k] * c.NearWeight + p1[k] * c.FarWeight;
            out += 3;
        }
        rows_[slot] = y;
    }

    // Row y as blue-green-red values: 24-bit rows as they are, palette rows through the
    // palette. Each byte is converted once, however many result columns sample it.
    const double* SourceRow(int y) {
        const size_t count = 3 * static_cast<size_t>(source_.Width());
        const uint8_t* bytes = source_.GetScanline(y);
        std::vector<uint8_t> rgb;
        if (source_.PixelFormat() != bbpf24bit) {
            rgb = RGBRowOf(source_, y);
            for (size_t i = 0; i + 2 < count; i += 3)
                std::swap(rgb[i], rgb[i + 2]);
            bytes = rgb.data();
        }
        for (size_t i = 0; i < count; ++i)
            row_[i] = bytes[i];
        return row_.data();
    }

    const TBigBitmap& source_;
    const std::vector<TSample> columns_;
    std::array<std::vector<double>, 2> values_;
    std::array<int, 2> rows_{-1, -1};
    std::vector<double> row_;
};

// One result row from the two interpolated source rows around it. Every value is a sum of
// bytes times weights that are not negative and add up to 1, each product and sum rounded
// once: it lies within 0 … 255 + 255 × 2^-51, so clamping it to a byte (ClampByte) would
// change nothing and only the rounding is left to do.
void BlendRows(const double* top, const double* bottom, const TSample& row, size_t count,
               uint8_t* out) {
    const double topWeight = row.NearWeight;
    const double bottomWeight = row.FarWeight;
    for (size_t k = 0; k < count; ++k)
        out[k] = RoundByte(top[k] * topWeight + bottom[k] * bottomWeight);
}

// Sizes that cannot be resampled to are refused before any memory is taken.
void CheckSizes(const TBigBitmap& source, int width, int height) {
    if (width < 0 || height < 0)
        throw EResampleError("ResampleBilinear: Invalid Size");
    if (width > 0 && height > 0 && source.Empty())
        throw EResampleError("ResampleBilinear: Empty Source");
}

}  // namespace

int ZoomedSize(int size, double factor) {
    return static_cast<int>(std::trunc(size * factor));
}

void ResampleBilinearInto(const TBigBitmap& source, int width, int height,
                          const TResampleTarget& target) {
    CheckSizes(source, width, height);
    if (width == 0 || height == 0)
        return;
    const int sw = source.Width();
    const int sh = source.Height();
    const double rx = static_cast<double>(sw) / width;
    const double ry = static_cast<double>(sh) / height;
    TColumnPass columns(source, SamplesOf(width, sw, rx));
    const std::vector<TSample> rows = SamplesOf(height, sh, ry);
    const size_t count = 3 * static_cast<size_t>(width);
    for (int j = 0; j < height; ++j) {
        const TSample& row = rows[static_cast<size_t>(j)];
        const auto [top, bottom] = columns.Rows(row.Near, row.Far);
        BlendRows(top, bottom, row, count, target(j));
    }
}

std::unique_ptr<TBigBitmap> ResampleBilinear(const TBigBitmap& source, int width, int height) {
    CheckSizes(source, width, height);
    auto result = std::make_unique<TBigBitmap>();
    result->SetBitmaps(width, height, bbpf24bit);
    ResampleBilinearInto(source, width, height, [&](int row) { return result->GetScanline(row); });
    return result;
}
