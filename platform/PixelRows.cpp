/*
 * Converts between the stored pixel formats and TRgb32 one row segment at a time. Palette formats
 * go through a 256-entry TColorTable when reading and a caching TNearestIndex when writing; 15-
 * and 16-bit formats go through bit-packing helpers; 24- and 32-bit formats are moved as bytes.
 * The index helpers address single 1-, 4- and 8-bit pixels and back CopyPixels for formats smaller
 * than a byte. The size checks at the end bound every pixel block before allocation, with a
 * tighter limit for pictures being decoded.
 */
#include "PixelRows.h"

#include <cstring>
#include <string>

#include "Exceptions.h"

namespace {

// Every side fits Qt's 32-bit image rows; every block fits the 32-bit sizes of a BMP file.
constexpr int64_t kMaxSide = int64_t{1} << 24;
constexpr uint64_t kMaxBlockBytes = 0xFFFF0000u;
// 1 << 30 bytes is the 1 GiB limit for decoded pictures.
constexpr uint64_t kMaxOpenedPixelBytes = uint64_t{1} << 30;

constexpr size_t kCacheSlots = 4096;
// Bit 24 marks a filled slot, so an unused slot (0) never matches a cached black (0x000000).
constexpr uint32_t kCacheFilled = 1u << 24;

// Copies the top bits into the low ones so that both ends of the range are reached: 31 gives 248 |
// 7 = 255, 0 gives 0, and 16 gives 128 | 4 = 132.
constexpr TRgb32 Expand5(uint32_t v) {
    return (v << 3) | (v >> 2);
}
// The same for six bits: 63 gives 252 | 3 = 255.
constexpr TRgb32 Expand6(uint32_t v) {
    return (v << 2) | (v >> 4);
}

TRgb32 From555(uint16_t v) {
    return kOpaque | Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
}
TRgb32 From565(uint16_t v) {
    return kOpaque | Expand5((v >> 11) & 31) << 16 | Expand6((v >> 5) & 63) << 8 | Expand5(v & 31);
}
// Truncating to 5 and 6 bits, as Qt does when it paints on these formats.
uint16_t To555(TRgb32 c) {
    // c >> 19 keeps the top five bits of red (bits 19 to 23), c >> 11 those of green and c >> 3
    // those of blue.
    return static_cast<uint16_t>(((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31));
}
uint16_t To565(TRgb32 c) {
    return static_cast<uint16_t>(((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31));
}

// Sixteen-bit pixels are stored low byte first, whatever the host's byte order.
uint16_t Load16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void Store16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

TRgb32 ResolveColor(TColor color, const HPALETTE& indexPalette) {
    // The low byte picks the entry. A table is built from the palette on each call, and indices
    // beyond the palette read as opaque black.
    if (color != clNone && (color & 0xFF000000) == kPaletteIndexColor)
        return TColorTable(indexPalette).Colors[static_cast<size_t>(color & 0xFF)];
    return Rgb32FromColor(color == clNone ? clBlack : ColorToRGB(color) & 0xFFFFFF);
}

TColorTable::TColorTable() {
    // Opaque black, so any index the palette does not cover reads as black.
    Colors.fill(kOpaque);
}

TColorTable::TColorTable(const HPALETTE& palette) : TColorTable() {
    // Entries past 256 are ignored, and a null palette leaves every colour black.
    const int count = std::min(PaletteSize(palette), 256);
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry& e = palette->palPalEntry[static_cast<size_t>(i)];
        Colors[static_cast<size_t>(i)] = Rgb32FromColor(RGB(e.peRed, e.peGreen, e.peBlue));
    }
}

TColorTable::TColorTable(const RGBQUAD* colors, int count) : TColorTable() {
    for (int i = 0; i < std::min(count, 256); ++i)
        Colors[static_cast<size_t>(i)] =
            Rgb32FromColor(RGB(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue));
}

TNearestIndex::TNearestIndex(HPALETTE palette) : palette_(std::move(palette)) {}

uint8_t TNearestIndex::operator()(TRgb32 color) {
    if (keys_.empty()) {
        // The cache is allocated on the first call, so a converter that is never used costs only
        // the palette reference.
        keys_.assign(kCacheSlots, 0);
        answers_.assign(kCacheSlots, 0);
    }
    const uint32_t rgb = color & kRgbMask;
    // Multiplies the colour by a fixed constant and keeps the bits from 20 upward, spreading
    // nearby colours over the 4096 slots. A collision simply overwrites the slot, which costs one
    // more search later.
    const size_t slot = ((rgb * 2654435761u) >> 20) % kCacheSlots;
    if (keys_[slot] == (rgb | kCacheFilled))
        return answers_[slot];
    const auto index = static_cast<uint8_t>(GetNearestPaletteIndex(palette_, ColorFromRgb32(rgb)));
    keys_[slot] = rgb | kCacheFilled;
    answers_[slot] = index;
    return index;
}

int ReadIndex(TPixelFormat format, const uint8_t* row, int x) {
    switch (format) {
        case pf1bit:
            // The leftmost pixel is in the high bit: x = 10 reads byte 1, bit 7 − 2 = 5.
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case pf4bit:
            // Even columns are the high nibble and odd columns the low one.
            return (row[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 15;
        default:
            return row[x];
    }
}

void WriteIndex(TPixelFormat format, uint8_t* row, int x, int index) {
    switch (format) {
        case pf1bit: {
            // Clears or sets only this pixel's bit; the other seven bits stay as they were.
            const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] =
                static_cast<uint8_t>((index & 1) != 0 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case pf4bit: {
            const int shift = (x & 1) != 0 ? 0 : 4;
            uint8_t& b = row[x >> 1];
            b = static_cast<uint8_t>((b & ~(15 << shift)) | (index & 15) << shift);
            break;
        }
        default:
            row[x] = static_cast<uint8_t>(index);
            break;
    }
}

void ReadRow(TPixelFormat format, const uint8_t* row, int x, int count, const TColorTable& table,
             TRgb32* out) {
    switch (format) {
        case pf1bit:
        case pf4bit:
            for (int i = 0; i < count; ++i)
                out[i] = table.Colors[static_cast<size_t>(ReadIndex(format, row, x + i))];
            break;
        case pf8bit:
            for (int i = 0; i < count; ++i)
                out[i] = table.Colors[row[x + i]];
            break;
        case pf15bit:
            for (int i = 0; i < count; ++i)
                out[i] = From555(Load16(row + 2 * (x + i)));
            break;
        case pf16bit:
            for (int i = 0; i < count; ++i)
                out[i] = From565(Load16(row + 2 * (x + i)));
            break;
        case pf24bit: {
            const uint8_t* p = row + 3 * static_cast<size_t>(x);
            // The stored bytes are blue, green, red, so p[2] becomes the red byte of 0xFFRRGGBB.
            for (int i = 0; i < count; ++i, p += 3)
                out[i] = kOpaque | TRgb32{p[2]} << 16 | TRgb32{p[1]} << 8 | p[0];
            break;
        }
        case pf32bit:
        case pfDevice: {
            std::memcpy(out, row + 4 * static_cast<size_t>(x), 4 * static_cast<size_t>(count));
            // The stored fourth byte is ignored, so every pixel read is opaque.
            for (int i = 0; i < count; ++i)
                out[i] |= kOpaque;
            break;
        }
        case pfCustom:
            // Nothing is written to out.
            break;
    }
}

void WriteRow(TPixelFormat format, uint8_t* row, int x, int count, const TRgb32* in,
              TNearestIndex& nearest) {
    switch (format) {
        case pf1bit:
        case pf4bit:
        case pf8bit:
            for (int i = 0; i < count; ++i)
                WriteIndex(format, row, x + i, nearest(in[i]));
            break;
        case pf15bit:
            for (int i = 0; i < count; ++i)
                Store16(row + 2 * (x + i), To555(in[i]));
            break;
        case pf16bit:
            for (int i = 0; i < count; ++i)
                Store16(row + 2 * (x + i), To565(in[i]));
            break;
        case pf24bit: {
            uint8_t* p = row + 3 * static_cast<size_t>(x);
            for (int i = 0; i < count; ++i, p += 3) {
                p[0] = static_cast<uint8_t>(in[i]);
                p[1] = static_cast<uint8_t>(in[i] >> 8);
                p[2] = static_cast<uint8_t>(in[i] >> 16);
            }
            break;
        }
        case pf32bit:
        case pfDevice: {
            uint8_t* p = row + 4 * static_cast<size_t>(x);
            for (int i = 0; i < count; ++i, p += 4) {
                const TRgb32 v = in[i] | kOpaque;
                std::memcpy(p, &v, 4);
            }
            break;
        }
        case pfCustom:
            break;
    }
}

void CopyPixels(TPixelFormat format, const uint8_t* src, int sx, uint8_t* dst, int dx, int count) {
    const int bits = PixelFormatBits(format);
    // Formats made of whole bytes move as one block, and memmove allows src and dst to be the same
    // row with overlapping ranges.
    if (bits >= 8) {
        const size_t bytes = static_cast<size_t>(bits / 8);
        std::memmove(dst + bytes * static_cast<size_t>(dx), src + bytes * static_cast<size_t>(sx),
                     bytes * static_cast<size_t>(count));
        return;
    }
    // 1- and 4-bit pixels need not start on a byte boundary, so they are moved one index at a
    // time.
    for (int i = 0; i < count; ++i)
        WriteIndex(format, dst, dx + i, ReadIndex(format, src, sx + i));
}

size_t PixelBlockSize(int64_t width, int64_t height, int bitsPerPixel) {
    if (width < 0 || height < 0)
        throw EInvalidGraphic("Invalid bitmap size (" + std::to_string(width) + " x " +
                              std::to_string(height) + ")");
    const auto tooLarge = [&] {
        return EOutOfResources("Bitmap too large for this platform (" + std::to_string(width) +
                               " x " + std::to_string(height) + " pixels, " +
                               std::to_string(bitsPerPixel) + " bits)");
    };
    // Checking each side first bounds the product, so the multiplication below cannot overflow. A
    // width of 2^24 + 1 is refused here whatever the depth.
    if (width > kMaxSide || height > kMaxSide)
        throw tooLarge();
    // Both sides are below 2^24 and a row is below 2^27 bytes: the product fits 64 bits.
    const auto bytes =
        static_cast<uint64_t>(BytesPerRow(width, bitsPerPixel)) * static_cast<uint64_t>(height);
    if (bytes > kMaxBlockBytes)
        throw tooLarge();
    return static_cast<size_t>(bytes);
}

size_t OpenedPixelBlockSize(int64_t width, int64_t height, int bitsPerPixel, const char* kind) {
    // Negative and oversized sizes are refused first by PixelBlockSize, with its own messages.
    const size_t bytes = PixelBlockSize(width, height, bitsPerPixel);
    if (bytes > kMaxOpenedPixelBytes)
        throw EOutOfResources(std::string("The ") + kind +
                              " picture is too large to open (more than 1 GiB of pixels).");
    return bytes;
}
