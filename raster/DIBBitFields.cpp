// Widening of 16- and 32-bit pixels to 24-bit blue-green-red.
#include <array>
#include <cstring>

#include "DIBUtils.h"

namespace {

constexpr char kCaller[] = "ConvertBitFieldsTo24BitRGB";

// One colour channel: its mask and the table from the masked value, brought into 0 … 255 by
// the mask's shift, to the 8-bit component value × 255 div d.
class TChannel {
  public:
    explicit TChannel(uint32_t mask) : mask_(mask), shift_(MaskShift(mask)) {
        const uint64_t d = Shifted(mask);
        for (uint64_t v = 0; v < table_.size(); ++v)
            table_[v] = static_cast<uint8_t>(v * 255 / d);
    }

    uint8_t Component(uint32_t pixel) const { return table_[Shifted(pixel & mask_)]; }

  private:
    uint64_t Shifted(uint64_t value) const {
        return shift_ >= 0 ? value >> shift_ : value << -shift_;
    }

    uint32_t mask_;
    int shift_;
    std::array<uint8_t, 256> table_{};
};

// Masks as stored, or the defaults of uncompressed data: 5-5-5 for 16 bits, 8-8-8 for 32.
std::array<uint32_t, 3> MasksOf(const TDIBData& dib) {
    if (dib.Header.biCompression != BI_RGB)
        return {dib.Mask(0), dib.Mask(1), dib.Mask(2)};
    if (dib.Header.biBitCount == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0xFF00, 0xFF};
}

uint32_t PixelAt(const uint8_t* row, int64_t x, int bytesPerPixel) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + x * bytesPerPixel, static_cast<size_t>(bytesPerPixel));
    return pixel;
}

// The header and colours of the source; bit-field colour entries move over the masks.
TDIBData WidenedHeader(const TDIBData& source) {
    TDIBData target;
    target.Header = source.Header;
    target.ColorArea = source.ColorArea;
    if (source.Header.biCompression == BI_BITFIELDS)
        std::memmove(target.ColorArea.data(), target.ColorArea.data() + 12, 256 * 4);
    target.Header.biCompression = BI_RGB;
    target.Header.biBitCount = 24;
    target.Header.biSizeImage = 0;
    return target;
}

}  // namespace

TDIBData ConvertBitFieldsTo24BitRGB(const TDIBData& source) {
    const int bits = source.Header.biBitCount;
    ZD_ASSERT(bits == 16 || bits == 32, "ConvertBitFieldsTo24BitRGB: 16 or 32 bits expected");
    const TDIBRows from = DIBRows(source.Header, bits, kCaller);
    const TDIBRows to = DIBRows(source.Header, 24, kCaller);
    if (static_cast<int64_t>(source.Bits.size()) < from.Bytes())
        throw EDIBUtilsError("ConvertBitFieldsTo24BitRGB: Pixel Data is Too Short");

    const std::array<uint32_t, 3> masks = MasksOf(source);
    for (uint32_t mask : masks)
        if (mask == 0)
            throw EDIBUtilsError("TBigBitmap.LoadFromStream: Invalid Masks");
    const TChannel red(masks[0]);
    const TChannel green(masks[1]);
    const TChannel blue(masks[2]);

    TDIBData target = WidenedHeader(source);
    // A picture without columns has no pixels to convert, however many rows it counts.
    if (to.Bytes() == 0)
        return target;
    // The buffer starts zeroed, so the pad bytes at the end of every row are zero.
    target.Bits = ZeroedBytes(to.Bytes());
    const int bytesPerPixel = bits / 8;
    const int64_t width = source.Header.biWidth;
    for (int64_t y = 0; y < from.Count; ++y) {
        const uint8_t* in = source.Bits.data() + y * from.RowSize;
        uint8_t* out = target.Bits.data() + y * to.RowSize;
        for (int64_t x = 0; x < width; ++x, out += 3) {
            const uint32_t pixel = PixelAt(in, x, bytesPerPixel);
            out[0] = blue.Component(pixel);
            out[1] = green.Component(pixel);
            out[2] = red.Component(pixel);
        }
    }
    return target;
}
