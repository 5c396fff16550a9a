// Conversions up to more bits per pixel, and reductions to 1 bit by one chosen colour.
#include <array>
#include <string>

#include "ZdDIBInternal.h"

namespace ZdDIB {

namespace {

void CheckSource(const TZdDIBInfos& source, int bits, bool anyCompression,
                 const std::string& message) {
    const BITMAPINFOHEADER& h = source.Header;
    // The bit count must match exactly, and the compression must be BI_RGB unless anyCompression
    // is set.
    if (h.biBitCount != bits || (!anyCompression && h.biCompression != BI_RGB))
        throw EZdDIBBadDIBType(message);
}

// The index of pixel x of a 1-, 4- or 8-bit row.
int IndexAt(const uint8_t* row, int64_t x, int bits) {
    switch (bits) {
        case 1:
            // Bits run from the most significant down: x = 10 reads byte 1, bit 7 - 2 = 5. For 4
            // bits, even x is the high nibble.
            return row[x / 8] >> (7 - x % 8) & 1;
        case 4:
            return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        default:
            return row[x];
    }
}

void PutIndex(uint8_t* row, int64_t x, int bits, int index) {
    switch (bits) {
        case 1:
            // The index is ORed into the byte, so it can only set bits, while an 8-bit index
            // overwrites the byte. The index must fit in the bit count.
            row[x / 8] = static_cast<uint8_t>(row[x / 8] | index << (7 - x % 8));
            break;
        case 4:
            row[x / 2] = static_cast<uint8_t>(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
            break;
        default:
            row[x] = static_cast<uint8_t>(index);
    }
}

// Calls each(source row, target row) for every stored row.
template <typename Each>
void ForEachRow(const TZdDIBInfos& source, const TZdDIBInfos& target, Each each) {
    // Each record is stepped at its own row stride. The number of rows comes from the source
    // header.
    const int64_t from = BytesPerRow(source.Header.biWidth, source.Header.biBitCount);
    const int64_t to = BytesPerRow(target.Header.biWidth, target.Header.biBitCount);
    for (int64_t y = 0; y < RowCount(source.Header); ++y)
        each(source.Bits() + y * from, target.Bits() + y * to);
}

std::string Combination(const char* name) {
    return std::string(name) + ": Invalid Bitcount & Compression Combination";
}

// Palette indices written again at a larger bit count.
TZdDIBInfos Widen(const TZdDIBInfos& source, bool useFMO, int from, int bits, const char* name) {
    CheckSource(source, from, false, Combination(name));
    // ConvertedRecord keeps the rest of the record, so the indices keep pointing at the same
    // colours at the new bit count.
    TZdDIBInfos target = ConvertedRecord(source, bits, useFMO);
    const int64_t width = source.Header.biWidth;
    ForEachRow(source, target, [&](const uint8_t* in, uint8_t* out) {
        for (int64_t x = 0; x < width; ++x)
            PutIndex(out, x, bits, IndexAt(in, x, from));
    });
    return target;
}

// Palette indices looked up in the colour table.
TZdDIBInfos ToTrueColor(const TZdDIBInfos& source, bool useFMO, int from, const char* name) {
    CheckSource(source, from, false, Combination(name));
    TZdDIBInfos target = ConvertedRecord(source, 24, useFMO);
    const int64_t width = source.Header.biWidth;
    ForEachRow(source, target, [&](const uint8_t* in, uint8_t* out) {
        for (int64_t x = 0; x < width; ++x, out += 3) {
            // The index is looked up in the source table, and the three bytes are written blue,
            // green, red, as 24-bit rows store them.
            const RGBQUAD& c = source.Colors[static_cast<size_t>(IndexAt(in, x, from))];
            out[0] = c.rgbBlue;
            out[1] = c.rgbGreen;
            out[2] = c.rgbRed;
        }
    });
    return target;
}

bool IsColor(const RGBQUAD& c, TColor rgb) {
    return c.rgbRed == GetRValue(rgb) && c.rgbGreen == GetGValue(rgb) &&
           c.rgbBlue == GetBValue(rgb);
}

// One bit per pixel: set for the pixels whose colour is the monochrome colour.
template <typename IsWhite>
TZdDIBInfos ToOneBit(const TZdDIBInfos& source, bool useFMO, IsWhite isWhite) {
    // Only matching pixels get bit 1, and entry 1 of the table is white, so the monochrome colour
    // turns white and every other colour black.
    TZdDIBInfos target = ConvertedRecord(source, 1, useFMO);
    const int64_t width = source.Header.biWidth;
    ForEachRow(source, target, [&](const uint8_t* in, uint8_t* out) {
        for (int64_t x = 0; x < width; ++x)
            if (isWhite(in, x))
                PutIndex(out, x, 1, 1);
    });
    SetColorTable(target, {{0, 0, 0, 0}, {255, 255, 255, 0}});
    return target;
}

// Whether a pixel's colour table entry is the monochrome colour.
auto TableIsWhite(const TZdDIBInfos& source, TColor monochrome, int bits) {
    // The comparison with the monochrome colour is made once per table entry, so each pixel costs
    // only one lookup.
    std::array<bool, 256> white{};
    for (size_t i = 0; i < white.size(); ++i)
        white[i] = IsColor(source.Colors[i], monochrome);
    return [white, bits](const uint8_t* in, int64_t x) {
        return white[static_cast<size_t>(IndexAt(in, x, bits))];
    };
}

}  // namespace

TZdDIBInfos ConvertedRecord(const TZdDIBInfos& source, int bitCount, bool useFMO) {
    TZdDIBInfos target = source.Described();
    BITMAPINFOHEADER& h = target.Header;
    h.biBitCount = static_cast<uint16_t>(bitCount);
    h.biCompression = BI_RGB;
    h.biSizeImage = 0;
    // The image size is the target's row stride times the row count, and the pixels are placed in
    // new memory of that size.
    const int64_t size = BytesPerRow(h.biWidth, bitCount) * RowCount(h);
    target.Memory = GetMemory(size, useFMO);
    target.ImageSize = static_cast<int32_t>(size);
    return target;
}

void SetColorTable(TZdDIBInfos& infos, const std::vector<RGBQUAD>& colors) {
    // The table is cleared first, so no entries from the source remain past the new count, and
    // biClrUsed records that count (2 for ToOneBit).
    infos.Colors = {};
    std::copy(colors.begin(), colors.end(), infos.Colors.begin());
    infos.Header.biClrUsed = static_cast<uint32_t>(colors.size());
}

TZdDIBInfos Convert1BitRGBTo4BitRGB(const TZdDIBInfos& source, bool useFMO) {
    return Widen(source, useFMO, 1, 4, "Convert1BitRGBTo4BitRGB");
}

TZdDIBInfos Convert1BitRGBTo8BitRGB(const TZdDIBInfos& source, bool useFMO) {
    return Widen(source, useFMO, 1, 8, "Convert1BitRGBTo8BitRGB");
}

TZdDIBInfos Convert4BitRGBTo8BitRGB(const TZdDIBInfos& source, bool useFMO) {
    return Widen(source, useFMO, 4, 8, "Convert4BitRGBTo8BitRGB");
}

TZdDIBInfos Convert1BitRGBToTrueColor(const TZdDIBInfos& source, bool useFMO) {
    return ToTrueColor(source, useFMO, 1, "Convert1BitRGBToTrueColor");
}

TZdDIBInfos Convert4BitRGBToTrueColor(const TZdDIBInfos& source, bool useFMO) {
    return ToTrueColor(source, useFMO, 4, "Convert4BitRGBToTrueColor");
}

TZdDIBInfos Convert8BitRGBToTrueColor(const TZdDIBInfos& source, bool useFMO) {
    return ToTrueColor(source, useFMO, 8, "Convert8BitRGBToTrueColor");
}

TZdDIBInfos ConvertTrueColorTo1BitRGB(const TZdDIBInfos& source, bool useFMO, TColor monochrome) {
    // Any compression is accepted here. The comparison reads a 24-bit row as blue, green, red, so
    // p[0] is checked against blue.
    CheckSource(source, 24, true, "ConvertTrueColorTo1BitRGB: Invalid Bitcount");
    return ToOneBit(source, useFMO, [monochrome](const uint8_t* in, int64_t x) {
        const uint8_t* p = in + 3 * x;
        return p[0] == GetBValue(monochrome) && p[1] == GetGValue(monochrome) &&
               p[2] == GetRValue(monochrome);
    });
}

TZdDIBInfos Convert8BitTo1BitRGB(const TZdDIBInfos& source, bool useFMO, TColor monochrome) {
    // Index formats must be BI_RGB, because IndexAt reads indices straight from unpacked rows.
    CheckSource(source, 8, false, "Convert8BitTo1BitRGB: Invalid Bitcount or Compression");
    return ToOneBit(source, useFMO, TableIsWhite(source, monochrome, 8));
}

TZdDIBInfos Convert4BitRGBTo1BitRGB(const TZdDIBInfos& source, bool useFMO, TColor monochrome) {
    CheckSource(source, 4, false, "Convert4BitRGBTo1BitRGB: Invalid Bitcount");
    return ToOneBit(source, useFMO, TableIsWhite(source, monochrome, 4));
}

}  // namespace ZdDIB
