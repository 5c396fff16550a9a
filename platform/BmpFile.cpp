/*
 * Reads and writes BMP file images and packed DIBs between byte streams and plain pixel views.
 * ReadBmp checks the 14-byte file header and passes its pixel offset and file size to ReadDib.
 * ReadPackedDib wraps the bytes in a read-only stream and passes zero for both. ReadDib reads and
 * validates the header, reads the masks and colour table, asks the allocator for pixels in the
 * target format, then copies rows, converts bit-field pixels or expands RLE data. For writing,
 * LayoutOf sizes the headers once and WriteInfo fills them in; WriteBmp puts a file header before
 * them and WritePackedDib puts the pixels after them.
 */
#include "BmpFile.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "PixelRows.h"
#include "RLEDecoder.h"

namespace {

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// A 64-byte header counts as OS/2's even though it is longer than the info header.
constexpr uint32_t kOs2HeaderSize = 64;
constexpr uint32_t kMinOs2HeaderSize = 16;
// Longer headers than the largest known one (124 bytes) are read up to here and skipped after.
constexpr uint32_t kMaxHeaderSize = 4096;
// Only this many header bytes are buffered and parsed. The largest known header (124 bytes) fits,
// and any bytes beyond are skipped.
constexpr size_t kKeptHeaderBytes = 128;
// Its masks are followed by a fourth, alpha, mask, which is read and dropped.
constexpr uint32_t BI_ALPHABITFIELDS = 6;
constexpr int32_t kResolution = 3780;  // 96 pixels per inch, in pixels per metre
// Masks that match a target format's own layout let rows be copied unchanged; kMasks565 is also
// what pf16bit is saved with.
constexpr std::array<uint32_t, 3> kMasks565 = {0xF800, 0x07E0, 0x001F};
constexpr std::array<uint32_t, 3> kMasks555 = {0x7C00, 0x03E0, 0x001F};
constexpr std::array<uint32_t, 3> kMasks888 = {0xFF0000, 0xFF00, 0xFF};

// Every format error in this file goes through here; [[noreturn]] lets callers skip a return after
// it.
[[noreturn]] void Invalid(const std::string& why) {
    throw EInvalidGraphic("Bitmap image is not valid: " + why);
}

// Little-endian reads byte by byte, so host byte order and alignment do not matter.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
// Writes the low byte first; Put32 writes its two halves the same way.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// A read-only stream over bytes held elsewhere: packed DIBs are parsed where they lie.
class TByteStream : public TStream {
  public:
    TByteStream(const uint8_t* data, size_t size)
        : data_(data), size_(static_cast<int64_t>(size)) {}
    std::string ClassName() const override { return "TByteStream"; }
    int64_t Read(void* buffer, int64_t count) override {
        // Seek may leave the position negative or past the end, and either case reads nothing.
        // Otherwise n is the smaller of the request and what remains.
        const int64_t n = std::min(count, size_ - position_);
        if (n <= 0 || position_ < 0)
            return 0;
        std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int64_t Write(const void* /*buffer*/, int64_t /*count*/) override { return 0; }
    // Any origin other than current or end counts from the beginning, and the position is not
    // clamped.
    int64_t Seek(int64_t offset, int origin) override {
        position_ = (origin == soFromCurrent ? position_
                     : origin == soFromEnd   ? size_
                                             : 0) +
                    offset;
        return position_;
    }

  private:
    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
};

// The fields of any of the header variants.
struct THeader {
    // The header's own stored length, which decides the variant: 12 is core, anything else is
    // info-like.
    uint32_t size = 0;
    bool core = false;
    bool os2 = false;
    int64_t width = 0;
    int64_t height = 0;  // negative: rows stored top row first
    int planes = 1;
    int bits = 0;
    uint32_t compression = BI_RGB;
    uint32_t sizeImage = 0;
    uint32_t colorsUsed = 0;
    // Headers of 52 bytes or more (40 + 12) carry the three masks at bytes 40 to 51. Otherwise
    // masks follow the header when the compression asks for them.
    bool masksInHeader = false;
    std::array<uint32_t, 3> masks{};
};

THeader ReadHeader(TStream& stream) {
    // Zero-filled, so a short OS/2 header reads 0 (BI_RGB, no colours used) for the fields it
    // lacks.
    std::array<uint8_t, kKeptHeaderBytes> b{};
    stream.ReadBuffer(b.data(), 4);
    THeader h;
    h.size = U32(b.data());
    // Accepts 12, or 16 to 4096; 13 to 15 and anything larger are refused.
    if (h.size != kCoreHeaderSize && (h.size < kMinOs2HeaderSize || h.size > kMaxHeaderSize))
        Invalid("unknown header size " + std::to_string(h.size));
    const uint32_t kept = std::min<uint32_t>(h.size, kKeptHeaderBytes);
    stream.ReadBuffer(b.data() + 4, kept - 4);
    if (h.size > kept)
        stream.Seek(h.size - kept, soFromCurrent);
    if (h.size == kCoreHeaderSize) {
        h.core = true;
        // Core sizes are unsigned 16-bit, so a core image is never top-down.
        h.width = U16(&b[4]);
        h.height = U16(&b[6]);
        h.planes = U16(&b[8]);
        h.bits = U16(&b[10]);
        return h;
    }
    // Headers between the core and the info header, and the 64-byte one, are OS/2's second
    // version: the info header's fields as far as they go, zero beyond.
    h.os2 = h.size < kInfoHeaderSize || h.size == kOs2HeaderSize;
    // The int32_t cast sign-extends, so a top-down height arrives negative. Negative widths are
    // refused by Validate.
    h.width = static_cast<int32_t>(U32(&b[4]));
    h.height = static_cast<int32_t>(U32(&b[8]));
    h.planes = U16(&b[12]);
    h.bits = U16(&b[14]);
    h.compression = U32(&b[16]);
    h.sizeImage = U32(&b[20]);
    h.colorsUsed = U32(&b[32]);
    h.masksInHeader = !h.os2 && h.size >= kInfoHeaderSize + 12;
    if (h.masksInHeader)
        h.masks = {U32(&b[40]), U32(&b[44]), U32(&b[48])};
    return h;
}

bool HasMasks(const THeader& h) {
    // For OS/2 headers, compression 3 and 6 are not bit fields, so Validate refuses them.
    return !h.os2 && (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS);
}

void Validate(const THeader& h) {
    if (h.planes != 1)
        Invalid(std::to_string(h.planes) + " planes");
    // INT32_MIN is refused because its absolute value would overflow the int row count later.
    if (h.width < 0 || h.height == INT32_MIN)
        Invalid("size " + std::to_string(h.width) + " x " + std::to_string(h.height));
    const bool depthKnown = h.core ? h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 24
                                   : h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 ||
                                         h.bits == 24 || h.bits == 32;
    if (!depthKnown)
        Invalid(std::to_string(h.bits) + " bits per pixel");
    const bool topDown = h.height < 0;
    switch (h.compression) {
        case BI_RGB:
            return;
        case BI_RLE8:
        case BI_RLE4:
            // RLE8 needs exactly 8 bits and RLE4 exactly 4, and both need bottom-up rows.
            if (h.bits != (h.compression == BI_RLE8 ? 8 : 4) || topDown)
                Invalid("RLE compression with " + std::to_string(h.bits) + " bits per pixel" +
                        (topDown ? " and top-down rows" : ""));
            return;
        default:
            // Bit fields are accepted only at 16 or 32 bits; every other compression value is
            // refused.
            if (HasMasks(h) && (h.bits == 16 || h.bits == 32))
                return;
            Invalid("compression " + std::to_string(h.compression) + " is not supported");
    }
}

// A colour channel of a bit-field pixel: its mask must be one contiguous run of bits.
struct TChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    explicit TChannel(uint32_t m) : mask(m) {
        if (m == 0)
            Invalid("colour mask 0");
        // For example, mask 0x07E0 gives shift 5 and max 0x3F. Mask 0x0A gives max 5, and 5 & 6 ≠
        // 0, so it is refused as not one run.
        shift = std::countr_zero(m);
        max = m >> shift;
        if ((max & (max + 1)) != 0)
            Invalid("colour mask " + std::to_string(m) + " is not one run of bits");
    }
    uint32_t Value(uint32_t pixel) const {
        // Scales the field to 0 to 255 with rounding. With max 31, a field of 16 gives (4080 + 15)
        // / 31 = 132. The 64-bit product keeps a 32-bit max from overflowing.
        return static_cast<uint32_t>((uint64_t{(pixel & mask) >> shift} * 255 + max / 2) / max);
    }
};

TPixelFormat TargetFormat(const THeader& h) {
    switch (h.bits) {
        case 1:
            return pf1bit;
        case 4:
            return pf4bit;
        case 8:
            return pf8bit;
        case 16:
            // 16 bits without masks, or with 5-5-5 masks, is pf15bit and 5-6-5 is pf16bit. Any
            // other 16-bit masks are converted to pf24bit, while 32 bits stays pf32bit whatever
            // its masks.
            if (!HasMasks(h) || h.masks == kMasks555)
                return pf15bit;
            return h.masks == kMasks565 ? pf16bit : pf24bit;
        case 24:
            return pf24bit;
        default:
            return pf32bit;
    }
}

// Rows stored exactly as the target format holds them.
bool StoredAsTarget(const THeader& h) {
    // No masks, or masks equal to the target's layout, means rows can be copied byte for byte.
    if (!HasMasks(h))
        return true;
    return h.bits == 16 ? h.masks == kMasks555 || h.masks == kMasks565 : h.masks == kMasks888;
}

void ReadUncompressed(TStream& stream, const THeader& h, const TPixelView& into) {
    const auto rows = static_cast<int>(std::abs(h.height));
    const auto rowSize = static_cast<size_t>(BytesPerRow(h.width, h.bits));
    const bool topDown = h.height < 0;
    if (StoredAsTarget(h)) {
        // Bottom-up rows of the same layout match the block exactly, so one read fills it.
        if (!topDown) {
            stream.ReadBuffer(into.Bits, static_cast<int64_t>(rowSize) * rows);
            return;
        }
        // ScanLine counts from the top, so stored row y of a top-down image lands on row y.
        for (int y = 0; y < rows; ++y)
            stream.ReadBuffer(into.ScanLine(y), static_cast<int64_t>(rowSize));
        return;
    }
    const TChannel red(h.masks[0]);
    const TChannel green(h.masks[1]);
    const TChannel blue(h.masks[2]);
    std::vector<uint8_t> stored(rowSize);
    std::vector<TRgb32> colors(static_cast<size_t>(h.width));
    // Conversion only ever targets pf24bit or pf32bit here, so no palette index is looked up.
    TNearestIndex unused(nullptr);
    const int bytes = h.bits / 8;
    for (int i = 0; i < rows; ++i) {
        stream.ReadBuffer(stored.data(), static_cast<int64_t>(rowSize));
        for (size_t x = 0; x < colors.size(); ++x) {
            const uint8_t* p = stored.data() + x * static_cast<size_t>(bytes);
            const uint32_t pixel = bytes == 2 ? U16(p) : U32(p);
            colors[x] =
                kOpaque | red.Value(pixel) << 16 | green.Value(pixel) << 8 | blue.Value(pixel);
        }
        // Bottom-up stored row i is the picture's row rows − 1 − i from the top.
        WriteRow(into.Format, into.ScanLine(topDown ? i : rows - 1 - i), 0,
                 static_cast<int>(h.width), colors.data(), unused);
    }
}

// Bitmaps of other programs are taken as far as they make sense: pixels a code puts outside the
// picture are dropped, rows beyond the top end it, and data that stops without its end code ends
// there; pixels no code sets keep index 0.
void DecodeRle(const std::vector<uint8_t>& data, int bits, const TPixelView& into) {
    ExpandRLE(data.data(), data.size(), {into.Bits, into.Width, into.Height, bits},
              TRLEPolicy::Lenient);
}

HPALETTE ReadColorTable(TStream& stream, int count, bool core) {
    const size_t entrySize = core ? 3 : 4;
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * entrySize);
    stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    std::vector<TPaletteEntry> entries(static_cast<size_t>(count));
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint8_t* e = bytes.data() + i * entrySize;
        // Stored entries are blue, green, red (plus a spare byte in 4-byte entries); palette
        // entries take red, green, blue and flag 0.
        entries[i] = {e[2], e[1], e[0], 0};
    }
    return CreatePalette(std::move(entries));
}

// One DIB whose info header starts at the stream's position; offBits and fileSize come from the
// file header (0 when there is none: the pixels then follow the colour table).
void ReadDib(TStream& stream, int64_t start, uint32_t offBits, uint32_t fileSize,
             const TPixelAllocator& allocate) {
    THeader h = ReadHeader(stream);
    Validate(h);
    if (HasMasks(h) && !h.masksInHeader) {
        std::array<uint8_t, 16> m{};
        // When the masks are not inside the header they follow it: 12 bytes, or 16 with an alpha
        // mask.
        stream.ReadBuffer(m.data(), h.compression == BI_ALPHABITFIELDS ? 16 : 12);
        h.masks = {U32(m.data()), U32(&m[4]), U32(&m[8])};
    }
    const int64_t entrySize = h.core ? 3 : 4;
    // Measured from the image's start, like the file header's pixel offset.
    const int64_t tableStart = stream.Position() - start;
    // How many entries the file holds: 2^bits for core headers, or when colorsUsed is 0 at 8 bits
    // or fewer. Otherwise it is colorsUsed, which above 8 bits is a table that is skipped, not
    // read.
    const int64_t storedEntries = h.core || (h.colorsUsed == 0 && h.bits <= 8)
                                      ? (h.bits <= 8 ? int64_t{1} << h.bits : 0)
                                      : int64_t{h.colorsUsed};
    // At most 2^bits entries are read: colorsUsed 300 at 8 bits reads 256, yet the pixels are
    // still placed after 300 entries when there is no offset.
    int64_t entries = h.bits <= 8 ? std::min(storedEntries, int64_t{1} << h.bits) : 0;
    if (offBits != 0) {
        if (offBits < tableStart)
            Invalid("pixel data offset " + std::to_string(offBits) + " inside the headers");
        // Some OS/2 files keep a shorter colour table than their depth; the offset tells.
        entries = std::min(entries, (offBits - tableStart) / entrySize);
    }
    const HPALETTE palette =
        entries > 0 ? ReadColorTable(stream, static_cast<int>(entries), h.core) : nullptr;
    const int64_t pixelStart =
        start + (offBits != 0 ? int64_t{offBits} : tableStart + storedEntries * entrySize);
    // Zero when the pixels would start past the stream's end.
    const int64_t available = std::max<int64_t>(0, stream.Size() - pixelStart);

    const auto rows = static_cast<int>(std::abs(h.height));
    const TPixelFormat format = TargetFormat(h);
    PixelBlockSize(h.width, rows, PixelFormatBits(format));
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
        // RLE data runs to the stream's end, capped by sizeImage, or else by the file size less
        // the pixel offset.
        int64_t size = available;
        if (h.sizeImage != 0)
            size = std::min<int64_t>(size, h.sizeImage);
        else if (offBits != 0 && fileSize > offBits)
            size = std::min<int64_t>(size, fileSize - offBits);
        std::vector<uint8_t> data(static_cast<size_t>(size));
        stream.SetPosition(pixelStart);
        stream.ReadBuffer(data.data(), size);
        // The compressed bytes are read before anything is allocated.
        DecodeRle(data, h.bits, allocate(static_cast<int>(h.width), rows, format, palette));
    } else {
        // Both sides are checked above, so the stored size fits 64 bits.
        if (available < BytesPerRow(h.width, h.bits) * rows)
            Invalid("the pixel data is truncated");
        const TPixelView into = allocate(static_cast<int>(h.width), rows, format, palette);
        stream.SetPosition(pixelStart);
        ReadUncompressed(stream, h, into);
    }
}

struct TLayout {
    int bits = 0;
    bool masks = false;
    int colors = 0;
    size_t infoSize = 0;  // info header, masks and colour table
    size_t pixelSize = 0;
};

TLayout LayoutOf(const TConstPixelView& pixels) {
    TLayout layout;
    layout.bits = PixelFormatBits(pixels.Format);
    // Only 5-6-5 needs BI_BITFIELDS; the other formats are saved as BI_RGB at their own depth.
    layout.masks = pixels.Format == pf16bit;
    layout.colors = pixels.ColorTableCount();
    layout.infoSize =
        kInfoHeaderSize + (layout.masks ? 12 : 0) + 4 * static_cast<size_t>(layout.colors);
    layout.pixelSize = pixels.Size();
    return layout;
}

void WriteInfo(const TConstPixelView& pixels, const TLayout& layout, uint8_t* out) {
    // Zero-filling leaves the unused fields and each entry's spare byte at 0.
    std::memset(out, 0, layout.infoSize);
    Put32(out, kInfoHeaderSize);
    Put32(out + 4, static_cast<uint32_t>(pixels.Width));
    // A positive height marks the rows as bottom-up, which is how the block stores them.
    Put32(out + 8, static_cast<uint32_t>(pixels.Height));
    Put16(out + 12, 1);
    Put16(out + 14, static_cast<uint32_t>(layout.bits));
    Put32(out + 16, layout.masks ? BI_BITFIELDS : BI_RGB);
    Put32(out + 20, static_cast<uint32_t>(layout.pixelSize));
    Put32(out + 24, kResolution);
    Put32(out + 28, kResolution);
    Put32(out + 32, static_cast<uint32_t>(layout.colors));
    uint8_t* p = out + kInfoHeaderSize;
    if (layout.masks) {
        for (const uint32_t mask : kMasks565) {
            Put32(p, mask);
            p += 4;
        }
    }
    const HPALETTE& palette = pixels.Palette;
    for (int i = 0; i < layout.colors; ++i, p += 4) {
        const TPaletteEntry& e = palette->palPalEntry[static_cast<size_t>(i)];
        p[0] = e.peBlue;
        p[1] = e.peGreen;
        p[2] = e.peRed;
    }
}

}  // namespace

void ReadBmp(TStream& stream, const TPixelAllocator& allocate) {
    // The pixel offset is relative to the image's own start, which need not be the stream's start.
    const int64_t start = stream.Position();
    std::array<uint8_t, sizeof(BITMAPFILEHEADER)> file{};
    stream.ReadBuffer(file.data(), static_cast<int64_t>(file.size()));
    if (U16(file.data()) != kBitmapFileType)
        Invalid("not a BMP file");
    // The file size sits at byte 2 and the pixel offset at byte 10 of the file header.
    ReadDib(stream, start, U32(&file[10]), U32(&file[2]), allocate);
}

void ReadPackedDib(const uint8_t* data, size_t size, const TPixelAllocator& allocate) {
    TByteStream stream(data, size);
    // Zero offset and size make the pixels follow the colour table directly.
    ReadDib(stream, 0, 0, 0, allocate);
}

void WriteBmp(const TConstPixelView& pixels, TStream& stream) {
    const TLayout layout = LayoutOf(pixels);
    std::vector<uint8_t> headers(sizeof(BITMAPFILEHEADER) + layout.infoSize);
    const size_t offBits = headers.size();
    Put16(headers.data(), kBitmapFileType);
    // For example, 3 × 2 pf24bit has 12-byte rows, so 24 pixel bytes. The offset is 14 + 40 = 54
    // and the file size 78.
    Put32(&headers[2], static_cast<uint32_t>(offBits + layout.pixelSize));
    Put32(&headers[10], static_cast<uint32_t>(offBits));
    WriteInfo(pixels, layout, headers.data() + sizeof(BITMAPFILEHEADER));
    stream.WriteBuffer(headers.data(), static_cast<int64_t>(headers.size()));
    stream.WriteBuffer(pixels.Bits, static_cast<int64_t>(layout.pixelSize));
}

size_t PackedDibSize(const TConstPixelView& pixels) {
    const TLayout layout = LayoutOf(pixels);
    return layout.infoSize + layout.pixelSize;
}

void WritePackedDib(const TConstPixelView& pixels, uint8_t* out) {
    const TLayout layout = LayoutOf(pixels);
    WriteInfo(pixels, layout, out);
    // An empty bitmap has no pixel bytes to copy.
    if (layout.pixelSize != 0)
        std::memcpy(out + layout.infoSize, pixels.Bits, layout.pixelSize);
}
