/*
 * Reads a BMP file header and the DIB header, masks and colour table behind it into a TDIBData,
 * turning a core header into the 40-byte info layout. LoadDIBHeadersFromStream also locates the
 * pixel bytes from the file header. ReadDIBBits then reads those bytes, and LoadDIBFromStream does
 * both steps in turn. With bit-field compression, ColorArea holds the three masks first and the
 * colour entries after them; Mask and ColorEntry read it on that basis. DIBRows and ZeroedBytes
 * size and allocate the pixel rows.
 */
#include "DIBUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "ByteReader.h"

namespace {

constexpr uint32_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr uint32_t kCoreHeaderSize = sizeof(BITMAPCOREHEADER);
constexpr int64_t kMaskBytes = 12;
constexpr int kMaxColors = 256;

// Colour-table bytes for a colours-used count: tables of more than 256 entries are cut to 256.
int64_t ColorTableBytes(uint32_t colorsUsed) {
    // For example, a count of 300 gives 1024 bytes and a count of 16 gives 64.
    return colorsUsed > kMaxColors ? 4 * kMaxColors : 4 * static_cast<int64_t>(colorsUsed);
}

bool IsInfoBitCount(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool IsCoreBitCount(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

int64_t BytesLeft(TStream& stream) {
    return stream.Size() - stream.Position();
}

// Header bytes past the ones the record keeps carry nothing we use; a header that claims more
// bytes than the stream holds ends early, as reading it would.
void SkipBytes(TStream& stream, int64_t count) {
    if (count > BytesLeft(stream))
        throw EReadError();
    stream.Seek(count, soFromCurrent);
}

// Reads the rest of a core header and its 3-byte colour entries, then widens them.
void ReadCoreHeader(TStream& stream, TDIBData& dib) {
    auto* header = reinterpret_cast<uint8_t*>(&dib.Header);
    // The first 4 bytes, the header size, are already in biSize. The rest of the core header lands
    // behind them in the same storage and is read back in the core layout.
    stream.ReadBuffer(header + 4, kCoreHeaderSize - 4);
    BITMAPCOREHEADER core;
    std::memcpy(&core, header, sizeof core);
    if (!IsCoreBitCount(core.bcBitCount))
        throw EDIBUtilsError("TBigBitmap.LoadFromStream: Invalid BitCount");
    stream.ReadBuffer(dib.ColorArea.data(), 3 * ColorCountOfBits(core.bcBitCount));
    ConvertCoreHeader(dib);
}

// Reads the rest of an info header (of 40 bytes or more) with the masks and colours behind it.
void ReadInfoHeader(TStream& stream, TDIBData& dib, uint32_t headerSize) {
    auto* header = reinterpret_cast<uint8_t*>(&dib.Header);
    // The header size was read first; this fills the remaining 36 bytes of the info header.
    stream.ReadBuffer(header + 4, kInfoHeaderSize - 4);
    // A longer header keeps its three masks right behind the first 40 bytes.
    const int64_t extra = static_cast<int64_t>(headerSize) - kInfoHeaderSize;
    // For example, a 124-byte header leaves 84 extra bytes: 12 mask bytes are read and 72 are
    // skipped. A 40-byte header leaves nothing here.
    const int64_t maskBytes = std::min(extra, kMaskBytes);
    stream.ReadBuffer(dib.ColorArea.data(), maskBytes);
    SkipBytes(stream, extra - maskBytes);

    BITMAPINFOHEADER& h = dib.Header;
    if (!IsInfoBitCount(h.biBitCount))
        throw EDIBUtilsError("LoadDIBFromStream: Invalid BitCout");
    // A zero count stands for the full table of the bit count.
    if (h.biClrUsed == 0)
        h.biClrUsed = static_cast<uint32_t>(ColorCountOfBits(h.biBitCount));
    const int64_t tableBytes = ColorTableBytes(h.biClrUsed);
    // A bare 40-byte header keeps its masks ahead of the table, so both are read together. A
    // longer header's masks are already at offset 0, so its table goes in behind them.
    if (h.biCompression == BI_BITFIELDS && headerSize == kInfoHeaderSize)
        stream.ReadBuffer(dib.ColorArea.data(), kMaskBytes + tableBytes);
    else if (h.biCompression == BI_BITFIELDS)
        stream.ReadBuffer(dib.ColorArea.data() + kMaskBytes, tableBytes);
    else
        stream.ReadBuffer(dib.ColorArea.data(), tableBytes);
    // The cap comes after the read, so later code sees at most 256 colours.
    h.biClrUsed = std::min<uint32_t>(h.biClrUsed, kMaxColors);
    h.biSize = kInfoHeaderSize;
}

void CheckSize(const BITMAPINFOHEADER& header) {
    if (header.biWidth < 0)
        throw EDIBUtilsError("LoadDIBFromStream: Invalid Width");
    // The most negative height has no positive counterpart, so taking its size would overflow.
    if (header.biHeight == std::numeric_limits<int32_t>::min())
        throw EDIBUtilsError("LoadDIBFromStream: Invalid Height");
}

}  // namespace

uint32_t TDIBData::Mask(int index) const {
    uint32_t mask;
    std::memcpy(&mask, ColorArea.data() + 4 * index, sizeof mask);
    return mask;
}

RGBQUAD TDIBData::ColorEntry(int index) const {
    // The masks take the first 12 bytes only under bit-field compression.
    const int64_t start = Header.biCompression == BI_BITFIELDS ? kMaskBytes : 0;
    RGBQUAD entry;
    std::memcpy(&entry, ColorArea.data() + start + 4 * index, sizeof entry);
    return entry;
}

TDIBData LoadDIBHeadersFromStream(TStream& stream, TDIBPixelExtent& pixels) {
    // bfOffBits counts from the file header, so a picture may start partway into the stream.
    const int64_t start = stream.Position();
    BITMAPFILEHEADER file;
    stream.ReadBuffer(&file, sizeof file);
    if (file.bfType != kBitmapFileType)
        throw EDIBUtilsError("LoadDIBFromStream: File type is invalid");

    TDIBData dib;
    uint32_t headerSize = 0;
    stream.ReadBuffer(&headerSize, sizeof headerSize);
    dib.Header.biSize = headerSize;
    if (headerSize < kInfoHeaderSize) {
        if (headerSize != kCoreHeaderSize)
            throw EDIBUtilsError("LoadDIBFromStream: Invalid Bitmap Header Size");
        ReadCoreHeader(stream, dib);
    } else {
        ReadInfoHeader(stream, dib, headerSize);
    }
    CheckSize(dib.Header);

    // The file header's file size decides how many pixel bytes there are.
    pixels.Offset = start + file.bfOffBits;
    // For example, bfSize 41078 with bfOffBits 1078 gives 40000 pixel bytes. A bfSize below the
    // offset gives 0.
    pixels.Size = std::max<int64_t>(0, static_cast<int64_t>(file.bfSize) - file.bfOffBits);
    if (pixels.Offset + pixels.Size > stream.Size())
        throw EReadError();
    return dib;
}

void ReadDIBBits(TStream& stream, const TDIBPixelExtent& pixels, TDIBData& dib) {
    // The extent must come from LoadDIBHeadersFromStream on the same stream.
    dib.Bits = ZeroedBytes(pixels.Size);
    stream.SetPosition(pixels.Offset);
    stream.ReadBuffer(dib.Bits.data(), pixels.Size);
}

TDIBData LoadDIBFromStream(TStream& stream) {
    TDIBPixelExtent pixels;
    TDIBData dib = LoadDIBHeadersFromStream(stream, pixels);
    ReadDIBBits(stream, pixels, dib);
    return dib;
}

void ConvertCoreHeader(TDIBData& dib) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, &dib.Header, sizeof core);
    BITMAPINFOHEADER& h = dib.Header;
    // The core fields were copied out first because both layouts share this storage.
    h = BITMAPINFOHEADER{};
    h.biSize = kInfoHeaderSize;
    h.biWidth = core.bcWidth;
    h.biHeight = core.bcHeight;
    h.biPlanes = core.bcPlanes;
    h.biBitCount = core.bcBitCount;
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = 3780;
    h.biYPelsPerMeter = 3780;
    h.biClrUsed = static_cast<uint32_t>(ColorCountOfBits(core.bcBitCount));
    // Widen from the last entry down so that no entry is overwritten before it is read.
    for (int i = static_cast<int>(h.biClrUsed) - 1; i >= 0; --i) {
        uint8_t* from = dib.ColorArea.data() + 3 * i;
        const RGBQUAD entry{from[0], from[1], from[2], 0};
        std::memcpy(dib.ColorArea.data() + 4 * i, &entry, sizeof entry);
    }
    // Any pixel bytes are dropped along with the old layout.
    dib.Bits.clear();
}

HPALETTE CreateDIBPalette(const TDIBData& dib) {
    int count = static_cast<int>(std::min<uint32_t>(dib.Header.biClrUsed, kMaxColors));
    if (count == 0)
        count = ColorCountOfBits(dib.Header.biBitCount);
    TLogPalette palette;
    palette.palPalEntry.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const RGBQUAD c = dib.ColorEntry(i);
        // The stored entries are blue-green-red, while palette entries are red-green-blue with
        // zero flags.
        palette.palPalEntry.push_back({c.rgbRed, c.rgbGreen, c.rgbBlue, 0});
    }
    return CreatePalette(palette);
}

TDIBRows DIBRows(const BITMAPINFOHEADER& header, int bitCount, const char* caller) {
    if (header.biWidth < 0 || header.biHeight == std::numeric_limits<int32_t>::min())
        throw EDIBUtilsError(std::string(caller) + ": Invalid Size");
    TDIBRows rows;
    rows.RowSize = BytesPerRow(header.biWidth, bitCount);
    // A negative height marks top-down rows; the count is its size either way.
    rows.Count = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    // A false result from PaddedRowsBytes is reported as an invalid size, like a bad width or
    // height.
    if (!PaddedRowsBytes(header.biWidth, rows.Count, bitCount))
        throw EDIBUtilsError(std::string(caller) + ": Invalid Size");
    return rows;
}

std::vector<uint8_t> ZeroedBytes(int64_t count) {
    // Both a failed allocation and an impossible length are reported as EOutOfMemory.
    try {
        return std::vector<uint8_t>(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    } catch (const std::length_error&) {
        throw EOutOfMemory();
    }
}
