#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "BmpTypes.h"
#include "Exceptions.h"
#include "Palette.h"
#include "Streams.h"

class EDIBUtilsError : public Exception {
  public:
    using Exception::Exception;
};

// One BMP file image in memory. After loading, the header is always a 40-byte info header;
// ColorArea holds, with bit fields (compression 3), the red, green and blue masks followed by
// the colour entries, otherwise the colour entries from its start.
struct TDIBData {
    std::vector<uint8_t> Bits;
    BITMAPINFOHEADER Header{};
    std::array<uint8_t, 1040> ColorArea{};

    // Mask 0 red, 1 green, 2 blue.
    uint32_t Mask(int index) const;
    // Entry i of the colour table, wherever the compression puts it.
    RGBQUAD ColorEntry(int index) const;
};

// Where the pixel bytes of a BMP file image lie in its stream: Size bytes from Offset, as the
// file header announces them (Size is 0 when the announced file ends before the pixel offset).
struct TDIBPixelExtent {
    int64_t Offset = 0;
    int64_t Size = 0;
};

// Reads one BMP file image from the stream's position.
TDIBData LoadDIBFromStream(TStream& stream);
// The first half of LoadDIBFromStream: headers, masks and colour table, Bits left empty. It
// makes sure the stream holds the pixel bytes the header announces (EReadError otherwise), so a
// caller may size its buffers by them before reading.
TDIBData LoadDIBHeadersFromStream(TStream& stream, TDIBPixelExtent& pixels);
// The second half: the announced pixel bytes into Bits.
void ReadDIBBits(TStream& stream, const TDIBPixelExtent& pixels, TDIBData& dib);

// A record whose header holds a 12-byte core header and whose colour area holds 3-byte entries
// becomes a 40-byte info header with 4-byte entries.
void ConvertCoreHeader(TDIBData& dib);
TDIBData ConvertBitFieldsTo24BitRGB(const TDIBData& source);
TDIBData Convert4BitRLETo4BitRGB(const TDIBData& source);
TDIBData Convert8BitRLETo8BitRGB(const TDIBData& source);
// A palette with the record's colour entries; the caller owns it.
HPALETTE CreateDIBPalette(const TDIBData& dib);

// The rows of a record at a bit count: stored row size and row count (|height|). A negative
// width, or rows whose bytes could not be counted in 64 bits, are refused with
// "<caller>: Invalid Size".
struct TDIBRows {
    int64_t RowSize = 0;
    int64_t Count = 0;
    int64_t Bytes() const { return RowSize * Count; }
};
TDIBRows DIBRows(const BITMAPINFOHEADER& header, int bitCount, const char* caller);

// A zero-filled buffer; EOutOfMemory when it cannot be had.
std::vector<uint8_t> ZeroedBytes(int64_t count);
