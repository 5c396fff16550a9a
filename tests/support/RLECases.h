#pragma once

// One table of RLE8 and RLE4 code streams, good and malformed, that runs against every decoder
// of BMP run-length data: the shared decoder in both policies, the platform bitmap's reader, the
// big bitmap's expanders and the DIB's. Rows are stored bottom row first, as RLE data is.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BmpTypes.h"
#include "RLEDecoder.h"

struct TRLECase {
    const char* Name;
    int Bits;  // 8: RLE8, 4: RLE4
    int Width;
    int Height;
    std::vector<uint8_t> Codes;
    TRLEFault Fault;                   // what a strict decoder reports
    std::vector<uint8_t> Rows;         // a strict decoder's rows (when it reports no fault)
    std::vector<uint8_t> LenientRows;  // a lenient decoder's rows; empty: the same as Rows
};

inline const std::vector<TRLECase>& RLECases() {
    using F = TRLEFault;
    static const std::vector<TRLECase> cases = {
        {"rle8 runs and end of line",
         8,
         4,
         2,
         {3, 7, 0, 0, 2, 9, 0, 1},
         F::None,
         {7, 7, 7, 0, 9, 9, 0, 0},
         {}},
        {"rle8 absolute with padding",
         8,
         4,
         1,
         {0, 3, 1, 2, 3, 0xEE, 1, 5, 0, 1},
         F::None,
         {1, 2, 3, 5},
         {}},
        {"rle8 delta", 8, 4, 2, {0, 2, 2, 1, 2, 4, 0, 1}, F::None, {0, 0, 0, 0, 0, 0, 4, 4}, {}},
        {"rle8 run to the right edge", 8, 3, 1, {3, 1, 0, 1}, F::None, {1, 1, 1, 0}, {}},
        {"rle8 no end code: ends with the bytes",
         8,
         4,
         2,
         {2, 6, 0, 0, 1, 3},
         F::None,
         {6, 6, 0, 0, 3, 0, 0, 0},
         {}},
        {"rle8 cut inside a code", 8, 4, 1, {2, 6, 0}, F::None, {6, 6, 0, 0}, {}},
        {"rle8 cut inside an absolute run", 8, 4, 1, {1, 1, 0, 3, 5, 5}, F::None, {1, 0, 0, 0}, {}},
        {"rle8 cut inside a delta", 8, 4, 1, {1, 1, 0, 2, 1}, F::None, {1, 0, 0, 0}, {}},
        {"rle8 end of line onto the last row is allowed",
         8,
         1,
         1,
         {0, 0, 0, 1},
         F::None,
         {0, 0, 0, 0},
         {}},
        {"rle8 runs code the padding pixels of a row",
         8,
         1,
         2,
         {4, 5, 0, 0, 4, 6, 0, 1},
         F::None,
         {5, 0, 0, 0, 6, 0, 0, 0},
         {}},
        {"rle8 absolute codes the padding pixels of a row",
         8,
         7,
         1,
         {0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1},
         F::None,
         {1, 2, 3, 4, 5, 6, 7, 0},
         {}},
        {"rle8 delta to the end of the stored row",
         8,
         2,
         1,
         {0, 2, 4, 0, 0, 1},
         F::None,
         {0, 0, 0, 0},
         {}},
        {"rle8 end of line above the top", 8, 2, 1, {0, 0, 0, 0}, F::EndOfLine, {}, {0, 0, 0, 0}},
        {"rle8 delta past the stored row", 8, 2, 1, {0, 2, 5, 0, 1, 3}, F::Delta, {}, {0, 0, 0, 0}},
        {"rle8 delta above the top", 8, 2, 1, {0, 2, 0, 2}, F::Delta, {}, {0, 0, 0, 0}},
        {"rle8 absolute past the stored row",
         8,
         2,
         1,
         {0, 5, 1, 2, 3, 4, 5, 0},
         F::Absolute,
         {},
         {1, 2, 0, 0}},
        {"rle8 absolute above the top",
         8,
         2,
         1,
         {0, 2, 0, 1, 0, 3, 1, 2, 3, 0},
         F::Absolute,
         {},
         {0, 0, 0, 0}},
        {"rle8 run past the stored row", 8, 2, 1, {5, 1}, F::Run, {}, {1, 1, 0, 0}},
        {"rle8 run past the padding", 8, 1, 1, {4, 1, 1, 2}, F::Run, {}, {1, 0, 0, 0}},
        {"rle8 run above the top", 8, 2, 1, {0, 0, 1, 1}, F::Run, {}, {0, 0, 0, 0}},
        {"rle8 of an empty picture", 8, 0, 1, {1, 1, 0, 0}, F::Run, {}, {}},

        {"rle4 run alternates nibbles",
         4,
         5,
         1,
         {5, 0x12, 0, 1},
         F::None,
         {0x12, 0x12, 0x10, 0},
         {}},
        {"rle4 odd width filled to the even limit",
         4,
         3,
         1,
         {4, 0xAB, 0, 1},
         F::None,
         {0xAB, 0xAB, 0, 0},
         {}},
        {"rle4 delta to odd x then a run starts in the low nibble",
         4,
         6,
         1,
         {2, 0x77, 0, 2, 1, 0, 2, 0x34, 0, 1},
         F::None,
         {0x77, 0x03, 0x40, 0},
         {}},
        {"rle4 absolute nibbles, padded to whole words",
         4,
         8,
         1,
         {0, 5, 0x12, 0x34, 0x50, 0x00, 2, 0x99, 0, 1},
         F::None,
         {0x12, 0x34, 0x59, 0x90},
         {}},
        {"rle4 absolute of three",
         4,
         8,
         1,
         {0, 3, 0xAB, 0xC0, 1, 0xEE, 0, 1},
         F::None,
         {0xAB, 0xCE, 0, 0},
         {}},
        {"rle4 run codes the padding pixels of a row",
         4,
         3,
         2,
         {8, 0x12, 0, 0, 8, 0x34, 0, 1},
         F::None,
         {0x12, 0x12, 0, 0, 0x34, 0x34, 0, 0},
         {}},
        {"rle4 cut inside an absolute run",
         4,
         8,
         1,
         {1, 0x10, 0, 5, 0x23},
         F::None,
         {0x10, 0, 0, 0},
         {}},
        {"rle4 end of line above the top", 4, 3, 1, {0, 0, 0, 0}, F::EndOfLine, {}, {0, 0, 0, 0}},
        {"rle4 delta past the stored row", 4, 3, 1, {0, 2, 9, 0}, F::Delta, {}, {0, 0, 0, 0}},
        {"rle4 absolute past the stored row",
         4,
         3,
         1,
         {0, 9, 0x01, 0x02, 3, 4, 5, 0},
         F::Absolute,
         {},
         {0x01, 0x02, 0, 0}},
        {"rle4 run past the stored row", 4, 3, 1, {9, 0x12}, F::Run, {}, {0x12, 0x12, 0, 0}},
    };
    return cases;
}

// The rows a lenient decoder gives.
inline const std::vector<uint8_t>& LenientRowsOf(const TRLECase& c) {
    return c.LenientRows.empty() ? c.Rows : c.LenientRows;
}

// The message a strict decoder of the big bitmap or of the DIB raises for the case's fault.
inline std::string StrictMessage(const TRLECase& c) {
    const int first = c.Bits == 8 ? 1 : 5;
    const int offset = c.Fault == TRLEFault::EndOfLine  ? 0
                       : c.Fault == TRLEFault::Delta    ? 1
                       : c.Fault == TRLEFault::Absolute ? 2
                                                        : 3;
    return std::string(c.Bits == 8 ? "Convert8BitRLETo8BitRGB" : "Convert4BitRLETo4BitRGB") +
           ": Bad RLE Data " + std::to_string(first + offset);
}

// A BMP file image of the case: a grey colour table of 2^bits entries, then the codes.
inline std::vector<uint8_t> RLEBmpFile(const TRLECase& c) {
    const uint32_t colors = 1u << c.Bits;
    const uint32_t offBits = 14 + 40 + 4 * colors;
    std::vector<uint8_t> file(offBits);
    const auto put = [&file](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(0, kBitmapFileType, 2);
    put(2, offBits + static_cast<uint32_t>(c.Codes.size()), 4);
    put(10, offBits, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(c.Width), 4);
    put(22, static_cast<uint32_t>(c.Height), 4);
    put(26, 1, 2);
    put(28, static_cast<uint32_t>(c.Bits), 2);
    put(30, c.Bits == 8 ? BI_RLE8 : BI_RLE4, 4);
    put(34, static_cast<uint32_t>(c.Codes.size()), 4);
    put(46, colors, 4);
    for (uint32_t i = 0; i < colors; ++i) {
        const auto grey = static_cast<uint8_t>(i * 255 / (colors - 1));
        put(54 + 4 * i, grey | grey << 8 | grey << 16, 4);
    }
    file.insert(file.end(), c.Codes.begin(), c.Codes.end());
    return file;
}

// RLE8 files of another program's encoder, which codes the padding pixels of rows (see
// data/README.md), 5 rows high, and the colour 0x00BBGGRR of their pixel (x, y) from the top.
constexpr int kForeignRLEWidths[] = {1, 7, 33};
constexpr int kForeignRLEHeight = 5;

inline std::string ForeignRLEFile(int width) {
    return std::string(ZD_RLE_FIXTURES) + "/rle8-width" + std::to_string(width) + ".bmp";
}

inline uint32_t ForeignRLEColor(int x, int y) {
    constexpr uint32_t colors[] = {0x0000FF, 0x008000, 0xFF0000, 0x00FFFF};
    return colors[(x / 3 + y) % 4];
}
