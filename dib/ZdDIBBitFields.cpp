/*
 * Widens 16- and 32-bit pixels, plain or with bit-field masks, to 24-bit blue-green-red rows. The
 * constructor takes three masks, from the colour table or the defaults, and builds one 256-entry
 * lookup table for each channel. Convert then turns one source row into one target row through
 * those tables. Widened describes the widened picture with the row sizes the constructor worked
 * out, and Rows tells the caller how many rows to convert.
 */
#include "ZdDIBBitFields.h"

#include <cstdlib>
#include <cstring>

namespace ZdDIB {

namespace {

// Bit-field records keep their red, green and blue masks as the first three 32-bit words of the
// colour table. Copying the bytes out with memcpy avoids reading an RGBQUAD as an integer.
uint32_t MaskAt(const TZdDIBInfos& infos, int index) {
    uint32_t mask;
    std::memcpy(&mask, reinterpret_cast<const uint8_t*>(infos.Colors.data()) + 4 * index,
                sizeof mask);
    return mask;
}

}  // namespace

TBitFieldRows::TChannel TBitFieldRows::Channel(uint32_t mask) {
    if (mask == 0)
        throw EZdDIBInvalidDIB("TZdInternalDIB.LoadFromStream: Invalid Masks");
    TChannel channel;
    channel.Mask = mask;
    channel.Shift = MaskShift(mask);
    // d is the mask moved by the same shift that Of applies to a pixel, so its largest value maps
    // to 255. For example, with d = 31 the value 16 gives 16 * 255 / 31 = 131. Of indexes a
    // 256-entry table, so a shifted value must stay below 256.
    const uint32_t d = channel.Shift >= 0 ? mask >> channel.Shift : mask << -channel.Shift;
    for (uint32_t v = 0; v < channel.Values.size(); ++v)
        channel.Values[v] = static_cast<uint8_t>(v * 255 / d);
    return channel;
}

TBitFieldRows::TBitFieldRows(const TZdDIBInfos& infos)
    : bytesPerPixel_(infos.Header.biBitCount / 8),
      width_(infos.Header.biWidth),
      rows_(std::llabs(int64_t{infos.Header.biHeight})),
      sourceRowSize_(bytesPerPixel_ == 2 ? (2 * width_ + 3) / 4 * 4 : 4 * width_),
      targetRowSize_((3 * width_ + 3) / 4 * 4) {
    std::array<uint32_t, 3> masks;
    if (infos.Header.biCompression != BI_RGB)
        masks = {MaskAt(infos, 0), MaskAt(infos, 1), MaskAt(infos, 2)};
    else if (bytesPerPixel_ == 2)
        masks = {0x7C00, 0x03E0, 0x001F};
    else
        masks = {0xFF0000, 0xFF00, 0xFF};
    for (size_t i = 0; i < masks.size(); ++i)
        channels_[i] = Channel(masks[i]);
}

void TBitFieldRows::Convert(const uint8_t* source, uint8_t* target) const {
    // This runs before the pixels are written, so the pad bytes end as zero. With width 3, bytes 8
    // to 11 are cleared and pixel bytes then overwrite byte 8; with width 4 the pixels fill all 12
    // bytes.
    std::memset(target + targetRowSize_ - 4, 0, 4);
    for (int64_t x = 0; x < width_; ++x, source += bytesPerPixel_, target += 3) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, source, static_cast<size_t>(bytesPerPixel_));
        // The channels are stored in red, green, blue order, but a 24-bit row holds blue first.
        target[0] = channels_[2].Of(pixel);
        target[1] = channels_[1].Of(pixel);
        target[2] = channels_[0].Of(pixel);
    }
}

TZdDIBInfos TBitFieldRows::Widened(const TZdDIBInfos& infos) const {
    TZdDIBInfos widened = infos.Described();
    BITMAPINFOHEADER& h = widened.Header;
    if (h.biCompression == BI_BITFIELDS) {
        auto* colors = reinterpret_cast<uint8_t*>(widened.Colors.data());
        // Only bit-field records have 12 bytes of masks at the front of the table to remove.
        std::memmove(colors, colors + 12, 256 * 4);
    }
    h.biCompression = BI_RGB;
    h.biBitCount = 24;
    h.biSizeImage = 0;
    // For example, 10 rows of width 3 give 12 * 10 = 120 bytes.
    widened.ImageSize = static_cast<int32_t>(targetRowSize_ * rows_);
    return widened;
}

}  // namespace ZdDIB
