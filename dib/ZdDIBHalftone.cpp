// The colour and the black-and-white halftones by serpentine error diffusion, and drawing in the
// halftone display modes.
#include <array>
#include <vector>

#include "ZdDIBInternal.h"

namespace ZdDIB {

namespace {

constexpr int kLowest = -256;
constexpr int kHighest = 512;

// The level of a channel value from −256 to 512: its index and its value.
class TLevels {
  public:
    TLevels(std::initializer_list<int> upperBounds, std::initializer_list<int> values)
        : values_(values) {
        int level = 0;
        auto bound = upperBounds.begin();
        for (int v = kLowest; v <= kHighest; ++v) {
            if (v > *bound) {
                ++level;
                ++bound;
            }
            index_[static_cast<size_t>(v - kLowest)] = static_cast<uint8_t>(level);
        }
    }
    int Index(int v) const { return index_[static_cast<size_t>(v - kLowest)]; }
    int Value(int index) const { return values_[static_cast<size_t>(index)]; }

  private:
    std::array<uint8_t, kHighest - kLowest + 1> index_{};
    std::vector<int> values_;
};

const TLevels kRed({25, 76, 127, 178, 230, 512}, {0, 51, 102, 153, 204, 255});
const TLevels kGreen({21, 63, 106, 149, 192, 233, 512}, {0, 43, 85, 128, 171, 214, 255});
const TLevels kBlue({31, 95, 159, 223, 512}, {0, 64, 128, 192, 255});

using TRGB = std::array<int, 3>;

void CheckSource(const TZdDIBInfos& source, const char* format, const char* bitCount) {
    if (source.Header.biCompression != BI_RGB)
        throw EAssertionFailed(format, "ZdDIB", __LINE__);
    const int bits = source.Header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        throw EAssertionFailed(bitCount, "ZdDIB", __LINE__);
}

// The colour of pixel x of a stored row: its bytes, or its index's colour table entry.
TRGB ColorAt(const TZdDIBInfos& source, const uint8_t* row, int64_t x) {
    int index = 0;
    switch (source.Header.biBitCount) {
        case 24:
            return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
        case 1:
            index = row[x / 8] >> (7 - x % 8) & 1;
            break;
        case 4:
            index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
            break;
        default:
            index = row[x];
    }
    const RGBQUAD& c = source.Colors[static_cast<size_t>(index)];
    return {c.rgbRed, c.rgbGreen, c.rgbBlue};
}

// Visits the pixels row by row in stored order, even rows from the left and odd rows from the
// right, with each pixel's colour adjusted by the errors of its neighbours already done: the one
// before it in its row and two of the row before. quantize(out row, x, adjusted) places the
// pixel and returns its error.
template <typename Quantize>
void Diffuse(const TZdDIBInfos& source, TZdDIBInfos& target, Quantize quantize) {
    const int64_t width = source.Header.biWidth;
    const int64_t from = BytesPerRow(width, source.Header.biBitCount);
    const int64_t to = BytesPerRow(width, target.Header.biBitCount);
    // Entry x + 1 belongs to column x; the entries at both ends stay 0.
    std::vector<TRGB> current(static_cast<size_t>(width + 2));
    std::vector<TRGB> previous(current.size());
    for (int64_t y = 0; y < RowCount(source.Header); ++y) {
        previous = current;
        const bool even = y % 2 == 0;
        const uint8_t* in = source.Bits() + y * from;
        uint8_t* out = target.Bits() + y * to;
        TRGB before{};
        for (int64_t k = 0; k < width; ++k) {
            const int64_t x = even ? k : width - 1 - k;
            const TRGB color = ColorAt(source, in, x);
            const TRGB& above = previous[static_cast<size_t>(x + 1)];
            const TRGB& behind = previous[static_cast<size_t>(even ? x : x + 2)];
            TRGB adjusted;
            for (size_t c = 0; c < 3; ++c)
                adjusted[c] = color[c] - (12 * above[c] + 12 * before[c] + 5 * behind[c]) / 32;
            before = quantize(out, x, adjusted);
            current[static_cast<size_t>(x + 1)] = before;
        }
    }
}

std::vector<RGBQUAD> TableOf(const HPALETTE& palette) {
    std::vector<RGBQUAD> table;
    for (const TPaletteEntry& e : palette->palPalEntry)
        table.push_back({e.peBlue, e.peGreen, e.peRed, 0});
    return table;
}

}  // namespace

TZdDIBInfos ConvertToHalfTone(const TZdDIBInfos& source, bool useFMO) {
    CheckSource(source, "ConvertToHalfTone: Invalid DIB Format",
                "ConvertToHalfTone: Invalid Bit Count");
    TZdDIBInfos target = ConvertedRecord(source, 8, useFMO);
    Diffuse(source, target, [](uint8_t* out, int64_t x, const TRGB& v) {
        const int r = kRed.Index(v[0]);
        const int g = kGreen.Index(v[1]);
        const int b = kBlue.Index(v[2]);
        out[x] = static_cast<uint8_t>(35 * r + 5 * g + b);
        return TRGB{kRed.Value(r) - v[0], kGreen.Value(g) - v[1], kBlue.Value(b) - v[2]};
    });
    SetColorTable(target, TableOf(HalftonePalette()));
    return target;
}

TZdDIBInfos ConvertToHalfToneBW(const TZdDIBInfos& source, bool useFMO) {
    CheckSource(source, "ConvertToHalfToneBW: Invalid DIB Format",
                "ConvertToHalfToneBW: Invalid Bit Count");
    TZdDIBInfos target = ConvertedRecord(source, 1, useFMO);
    Diffuse(source, target, [](uint8_t* out, int64_t x, const TRGB& v) {
        if (v[0] + v[1] + v[2] < 384)
            return TRGB{-v[0], -v[1], -v[2]};
        out[x / 8] = static_cast<uint8_t>(out[x / 8] | 0x80 >> x % 8);
        return TRGB{255 - v[0], 255 - v[1], 255 - v[2]};
    });
    SetColorTable(target, TableOf(MonochromePalette()));
    return target;
}

}  // namespace ZdDIB

// The picture is stretched to the drawn size first, so that the halftone's dots are those of
// the screen.
void TZdDIB::DrawHalftone(TCanvas& canvas, const TRect& rect) const {
    if (rect.Right == rect.Left || rect.Bottom == rect.Top)
        return;
    TZdDIB drawn;
    drawn.SetWidth(std::abs(rect.Right - rect.Left));
    drawn.SetHeight(std::abs(rect.Bottom - rect.Top));
    drawn.SetBitCount(BitCount());
    drawn.SetPalette(CopyPalette(OwnPalette()));
    {
        TZdDIBCanvas stretch(&drawn);
        DrawPlain(stretch, Rect(0, 0, drawn.Width(), drawn.Height()));
    }
    drawn.SetPixelFormat(HalftoneMode == zdhmColor ? zdPfHalftone : zdPfHalftoneBW);
    drawn.Draw(canvas, rect);
}
