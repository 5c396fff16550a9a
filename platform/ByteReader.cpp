/*
 * Decodes little-endian integers through Take, which yields null and does not advance when too few
 * bytes remain. It also does overflow-checked size arithmetic on non-negative values;
 * PaddedRowsBytes chains these checks to size rows padded to 32-bit boundaries.
 */
#include "ByteReader.h"

#include <limits>

std::optional<uint16_t> TByteReader::U16() {
    const uint8_t* p = Take(2);
    if (p == nullptr)
        return std::nullopt;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::optional<uint32_t> TByteReader::U32() {
    const uint8_t* p = Take(4);
    if (p == nullptr)
        return std::nullopt;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

std::optional<int64_t> CheckedProduct(int64_t a, int64_t b) {
    if (a < 0 || b < 0)
        return std::nullopt;
    if (a != 0 && b > std::numeric_limits<int64_t>::max() / a)
        return std::nullopt;
    return a * b;
}

std::optional<int64_t> CheckedSum(int64_t a, int64_t b) {
    if (a < 0 || b < 0 || b > std::numeric_limits<int64_t>::max() - a)
        return std::nullopt;
    return a + b;
}

std::optional<int64_t> PaddedRowsBytes(int64_t width, int64_t rows, int bitsPerPixel) {
    const auto bits = CheckedProduct(width, bitsPerPixel);
    if (!bits || rows < 0)
        return std::nullopt;
    const auto padded = CheckedSum(*bits, 31);
    if (!padded)
        return std::nullopt;
    // Rows are rounded up to whole 32-bit words. For example, width 3 at 24 bits gives 72 bits;
    // adding 31 gives 103, which divides to 3 words, or 12 bytes per row.
    return CheckedProduct(*padded / 32 * 4, rows);
}
