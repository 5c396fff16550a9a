#pragma once

// Bounded reading of untrusted bytes and the size arithmetic around it. Nothing here raises:
// every reader of outside data keeps its own messages and decides itself what a shortfall means.

#include <cstddef>
#include <cstdint>
#include <optional>

// Reads bytes held elsewhere from front to back and never past their end.
class TByteReader {
  public:
    TByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Position() const { return at_; }
    size_t Remaining() const { return size_ - at_; }
    bool Has(size_t count) const { return count <= Remaining(); }

    // The next count bytes, moving past them; null (and no move) when fewer are left.
    const uint8_t* Take(size_t count) {
        if (!Has(count))
            return nullptr;
        const uint8_t* here = data_ + at_;
        at_ += count;
        return here;
    }
    // Little-endian values; nothing when the bytes are not there.
    std::optional<uint16_t> U16();
    std::optional<uint32_t> U32();
    // Moves on by count bytes, or to the end when fewer are left; false in that case.
    bool Skip(size_t count) {
        const bool whole = Has(count);
        at_ = whole ? at_ + count : size_;
        return whole;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// a × b and a + b for non-negative operands; nothing when a result does not fit 64 bits (or an
// operand is negative).
std::optional<int64_t> CheckedProduct(int64_t a, int64_t b);
std::optional<int64_t> CheckedSum(int64_t a, int64_t b);

// The bytes of rows of width pixels at bitsPerPixel, each row padded to 4 bytes as BMP rows are;
// nothing for a negative side or a size that cannot be counted in 64 bits.
std::optional<int64_t> PaddedRowsBytes(int64_t width, int64_t rows, int bitsPerPixel);
