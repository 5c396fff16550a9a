// The big bitmap's BMP stream and packed-DIB clipboard input and output.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "BigBitmap.h"
#include "BigBitmapStrips.h"
#include "DIBUtils.h"
#include "ShiftedMemoryStream.h"

namespace {

constexpr char kLoad[] = "TBigBitmap.LoadFromStream";
constexpr int64_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr int64_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);

// Copies count bytes from byte offset of the record's rows to dest.
using TRowSource = std::function<void(int64_t offset, uint8_t* dest, int64_t count)>;

// Compressed rows and bit fields are expanded in memory; everything else is read straight into
// the strips. Compressions that cannot go with the bit count are refused rather than taken as
// rows of garbage.
bool NeedsExpansion(const BITMAPINFOHEADER& h) {
    const bool bitFields = h.biBitCount == 16 || h.biBitCount == 32;
    const bool rle = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
    if (h.biCompression > BI_BITFIELDS || (bitFields && rle))
        throw EBigBitmapError("TBigBitmap.LoadFromStream: Unsupported Compression");
    return bitFields || rle;
}

TDIBData Expanded(const TDIBData& dib) {
    if (dib.Header.biBitCount == 16 || dib.Header.biBitCount == 32)
        return ConvertBitFieldsTo24BitRGB(dib);
    if (dib.Header.biCompression == BI_RLE4)
        return Convert4BitRLETo4BitRGB(dib);
    return Convert8BitRLETo8BitRGB(dib);
}

TPixelFormat StripFormatOfBits(int bits) {
    switch (bits) {
        case 1:
            return pf1bit;
        case 4:
            return pf4bit;
        case 8:
            return pf8bit;
        default:
            ZD_ASSERT(bits == 24, "TBigBitmap.LoadFromStream: unexpanded bit count");
            return pf24bit;
    }
}

// Fills the strips in the order the rows are stored, so that a stream is read front to back.
// Bottom-up rows lie in a strip's own order: one block per strip. Top-down rows flip, one by one.
void FillStrips(TBitmapArray& strips, const TStripLayout& layout, const TDIBRows& rows,
                bool topDown, const TRowSource& source) {
    if (topDown) {
        for (int k = 0; k < layout.Count(); ++k)
            for (int y = 0; y < layout.Rows(k); ++y)
                source((layout.FirstRow(k) + y) * rows.RowSize, strips[k]->ScanLine(y),
                       rows.RowSize);
        return;
    }
    for (int k = layout.Count() - 1; k >= 0; --k) {
        const int64_t firstStored = rows.Count - layout.FirstRow(k) - layout.Rows(k);
        source(firstStored * rows.RowSize, strips[k]->Bits(), layout.Rows(k) * rows.RowSize);
    }
}

template <typename T>
T ReadAt(const uint8_t* block, size_t offset) {
    T value;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

[[noreturn]] void InvalidClipboardData() {
    throw EInvalidGraphic("Invalid Clipbboard Data");
}

// Colour-table bytes of a packed DIB without a colours-used count, by planes × bit count (two
// 16-bit fields, whose product needs more than an int).
int64_t DefaultTableBytes(uint16_t planes, uint16_t bitCount, bool core) {
    const int64_t planeBits = int64_t{planes} * bitCount;
    const int entryBytes = core ? 3 : 4;
    if (planeBits == 1 || planeBits == 4 || planeBits == 8)
        return entryBytes * ColorCountOfBits(static_cast<int>(planeBits));
    if (planeBits == 24 || (!core && (planeBits == 16 || planeBits == 32)))
        return 0;
    InvalidClipboardData();
}

// The strips of a picture filled from its rows; none for an empty picture.
TBitmapArray StripsOfRows(const TDIBData& dib, int64_t available, const TRowSource& source) {
    const BITMAPINFOHEADER& h = dib.Header;
    const TDIBRows rows = DIBRows(h, h.biBitCount, kLoad);
    if (rows.Bytes() == 0)
        return {};
    const TStripLayout layout(rows.RowSize, static_cast<int>(rows.Count), kLoad);
    // Rows the pixel bytes do not hold are refused rather than guessed.
    if (rows.Bytes() > available)
        throw EBigBitmapError("TBigBitmap.LoadFromStream: Pixel Data is Too Short");
    // Every row is filled next, so the strips start zeroed rather than white.
    TBitmapArray strips;
    for (int k = 0; k < layout.Count(); ++k) {
        auto strip = std::make_unique<TBitmap>();
        strip->Allocate(h.biWidth, layout.Rows(k), StripFormatOfBits(h.biBitCount),
                        CreateDIBPalette(dib));
        strips.push_back(std::move(strip));
    }
    FillStrips(strips, layout, rows, h.biHeight < 0, source);
    return strips;
}

}  // namespace

BITMAPFILEHEADER MakePackedDIBFileHeader(const uint8_t* block, size_t size) {
    if (size < sizeof(BITMAPCOREHEADER))
        throw EInvalidGraphic("Invalid Clipbboard data");
    const uint32_t headerSize = ReadAt<uint32_t>(block, 0);
    int64_t beforePixels = headerSize;
    if (headerSize >= kInfoHeaderSize) {
        if (size < kInfoHeaderSize)
            throw EInvalidGraphic("Invalid Clipbboard data");
        const auto info = ReadAt<BITMAPINFOHEADER>(block, 0);
        if (info.biCompression == BI_BITFIELDS && headerSize == kInfoHeaderSize)
            beforePixels += 12;
        if (info.biClrUsed != 0)
            beforePixels += 4 * static_cast<int64_t>(info.biClrUsed);
        else
            beforePixels += DefaultTableBytes(info.biPlanes, info.biBitCount, false);
    } else {
        const auto core = ReadAt<BITMAPCOREHEADER>(block, 0);
        beforePixels += DefaultTableBytes(core.bcPlanes, core.bcBitCount, true);
    }
    // Offsets past the block would not fit the header's fields and point at no pixels anyway.
    if (beforePixels > static_cast<int64_t>(size) ||
        static_cast<int64_t>(size) > UINT32_MAX - kFileHeaderSize)
        throw EInvalidGraphic("Invalid Clipbboard data");
    BITMAPFILEHEADER file{};
    file.bfType = kBitmapFileType;
    file.bfSize = static_cast<uint32_t>(size + kFileHeaderSize);
    file.bfOffBits = static_cast<uint32_t>(beforePixels + kFileHeaderSize);
    return file;
}

void TBigBitmap::LoadFromStream(TStream& stream) {
    TDIBPixelExtent pixels;
    TDIBData dib = LoadDIBHeadersFromStream(stream, pixels);
    TBitmapArray strips;
    if (NeedsExpansion(dib.Header)) {
        ReadDIBBits(stream, pixels, dib);
        dib = Expanded(dib);
        strips = StripsOfRows(dib, static_cast<int64_t>(dib.Bits.size()),
                              [&dib](int64_t offset, uint8_t* dest, int64_t count) {
                                  std::memcpy(dest, dib.Bits.data() + offset,
                                              static_cast<size_t>(count));
                              });
    } else {
        strips = StripsOfRows(dib, pixels.Size,
                              [&stream, &pixels](int64_t offset, uint8_t* dest, int64_t count) {
                                  const int64_t at = pixels.Offset + offset;
                                  if (stream.Position() != at)
                                      stream.SetPosition(at);
                                  stream.ReadBuffer(dest, count);
                              });
        stream.SetPosition(pixels.Offset + pixels.Size);
    }
    // The strips' format, also for an empty picture that has none.
    const BITMAPINFOHEADER& h = dib.Header;
    const TBBPixelFormat format = PixelFormatToBBPixelFormat(StripFormatOfBits(h.biBitCount));
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    TakeBitmaps(std::move(strips), h.biWidth, height, format);
}

void TBigBitmap::SaveToStream(TStream& stream) const {
    if (Empty())
        return;
    const std::vector<RGBQUAD> table = ColorTableOf(*bitmaps_.front());
    const int64_t tableBytes = 4 * static_cast<int64_t>(table.size());
    const int64_t rowSize = BytesPerRow(width_, GetPixelBits(pixelFormat_));
    const int64_t fileSize = kFileHeaderSize + kInfoHeaderSize + tableBytes + rowSize * height_;
    // The file header counts its bytes in 32 bits.
    if (fileSize > UINT32_MAX)
        throw EBigBitmapError("TBigBitmap.SaveToStream: Too Big Bitmap for a BMP Image");

    BITMAPFILEHEADER file{};
    file.bfType = kBitmapFileType;
    file.bfSize = static_cast<uint32_t>(fileSize);
    file.bfOffBits = static_cast<uint32_t>(kFileHeaderSize + kInfoHeaderSize + tableBytes);
    stream.WriteBuffer(&file, kFileHeaderSize);

    BITMAPINFOHEADER info{};
    info.biSize = kInfoHeaderSize;
    info.biWidth = width_;
    info.biHeight = height_;
    info.biPlanes = 1;
    info.biBitCount = static_cast<uint16_t>(GetPixelBits(pixelFormat_));
    info.biCompression = BI_RGB;
    info.biClrUsed = static_cast<uint32_t>(table.size());
    const auto* infoBytes = reinterpret_cast<const uint8_t*>(&info);
    const auto* tableBytesAt = reinterpret_cast<const uint8_t*>(table.data());
    std::vector<uint8_t> header(infoBytes, infoBytes + kInfoHeaderSize);
    header.insert(header.end(), tableBytesAt, tableBytesAt + tableBytes);
    stream.WriteBuffer(header.data(), static_cast<int64_t>(header.size()));

    for (auto strip = bitmaps_.rbegin(); strip != bitmaps_.rend(); ++strip)
        stream.WriteBuffer((*strip)->Bits(), rowSize * (*strip)->Height());
}

void TBigBitmap::LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                         const HPALETTE& /*palette*/) {
    if (format != CF_DIB)
        InvalidClipboardData();
    const size_t size = GlobalSize(data);
    if (size < sizeof(BITMAPCOREHEADER))
        throw EInvalidGraphic("Invalid Clipbboard data");
    const TGlobalLock lock(data);
    if (lock.Data() == nullptr)
        throw EInvalidGraphic("Invalid Clipbboard data");
    BITMAPFILEHEADER file = MakePackedDIBFileHeader(lock.Data(), size);
    TShiftedMemoryStream stream(reinterpret_cast<uint8_t*>(&file), static_cast<int64_t>(size),
                                lock.Data(), kFileHeaderSize);
    LoadFromStream(stream);
}

void TBigBitmap::SaveToClipboardFormat(uint16_t& format, HGLOBAL& data,
                                       HPALETTE& /*palette*/) const {
    format = CF_DIB;
    if (Empty()) {
        data = nullptr;
        return;
    }
    const int64_t tableBytes = 4 * static_cast<int64_t>(ColorTableOf(*bitmaps_.front()).size());
    const int64_t rowSize = BytesPerRow(width_, GetPixelBits(pixelFormat_));
    const int64_t size = kInfoHeaderSize + tableBytes + rowSize * height_;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<size_t>(size));
    if (!block)
        throw EBigBitmapError("Cannot Allocate Memory");
    {
        const TGlobalLock lock(block);
        if (lock.Data() == nullptr)
            throw EBigBitmapError("Cannnot Lock Memory for CLipboard");
        // The file header lands in a scratch buffer; the block gets the packed DIB behind it.
        uint8_t fileHeader[kFileHeaderSize];
        TShiftedMemoryStream stream(fileHeader, size, lock.Data(), kFileHeaderSize);
        SaveToStream(stream);
    }
    data = std::move(block);
}
