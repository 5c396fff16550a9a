#include "RLEDecoder.h"

#include <algorithm>
#include <cstring>

#include "BmpTypes.h"
#include "ByteReader.h"

namespace {

// A cursor over the rows with the two limits of the padding rule: pixels up to the stored
// capacity of a row pass the checks, pixels up to the write limit are stored.
class TExpansion {
  public:
    TExpansion(const TRLERows& rows, TRLEPolicy policy)
        : rows_(rows),
          rowSize_(BytesPerRow(rows.Width, rows.BitCount)),
          capacity_(rowSize_ * 8 / rows.BitCount),
          writeLimit_(rows.BitCount == 4 ? (rows.Width + 1) / 2 * 2 : rows.Width),
          strict_(policy == TRLEPolicy::Strict) {}

    TRLEFault Walk(TByteReader& in) {
        while (const uint8_t* code = in.Take(2)) {
            const int count = code[0];
            const int value = code[1];
            TRLEFault fault = TRLEFault::None;
            if (count > 0) {
                if (Leaves(count) && StopsAt(TRLEFault::Run, fault))
                    return fault;
                Run(count, static_cast<uint8_t>(value));
            } else if (value == 0) {
                if (y_ + 1 > rows_.Height && StopsAt(TRLEFault::EndOfLine, fault))
                    return fault;
                x_ = 0;
                ++y_;
            } else if (value == 1) {
                return TRLEFault::None;
            } else if (value == 2) {
                const uint8_t* move = in.Take(2);
                if (move == nullptr)
                    return TRLEFault::None;
                x_ += move[0];
                y_ += move[1];
                if (strict_ && (x_ > capacity_ || y_ > rows_.Height))
                    return TRLEFault::Delta;
            } else {
                if (Leaves(value) && StopsAt(TRLEFault::Absolute, fault))
                    return fault;
                const uint8_t* data = in.Take(AbsoluteBytes(value));
                if (data == nullptr)
                    return TRLEFault::None;
                Absolute(value, data);
                in.Skip(AbsolutePadding(value));
            }
        }
        return TRLEFault::None;
    }

  private:
    // Whether count pixels from the cursor leave the stored rows.
    bool Leaves(int count) const { return x_ + count > capacity_ || y_ >= rows_.Height; }
    // After a broken check a strict decoder stops with the fault; a lenient one stops (without
    // one) only when no row is left to write, and otherwise drops what falls outside.
    bool StopsAt(TRLEFault fault, TRLEFault& result) const {
        result = strict_ ? fault : TRLEFault::None;
        return strict_ || y_ >= rows_.Height;
    }

    uint8_t* Row() const { return rows_.Bits + y_ * rowSize_; }
    // The pixels of count from the cursor that are stored.
    int64_t Stored(int count) const { return std::clamp<int64_t>(writeLimit_ - x_, 0, count); }

    void Run(int count, uint8_t value) {
        const int64_t stored = Stored(count);
        if (rows_.BitCount == 8 && stored > 0) {
            std::memset(Row() + x_, value, static_cast<size_t>(stored));
        } else {
            const uint8_t nibbles[2] = {static_cast<uint8_t>(value >> 4),
                                        static_cast<uint8_t>(value & 0x0F)};
            for (int64_t k = 0; k < stored; ++k)
                PutNibble(x_ + k, nibbles[k % 2]);
        }
        x_ += count;
    }

    void Absolute(int count, const uint8_t* data) {
        const int64_t stored = Stored(count);
        if (rows_.BitCount == 8 && stored > 0) {
            std::memcpy(Row() + x_, data, static_cast<size_t>(stored));
        } else {
            for (int64_t k = 0; k < stored; ++k) {
                const uint8_t byte = data[k / 2];
                PutNibble(x_ + k, k % 2 == 0 ? byte >> 4 : byte & 0x0F);
            }
        }
        x_ += count;
    }

    // An even pixel replaces its byte with the nibble in the high half; an odd one fills the
    // low half.
    void PutNibble(int64_t x, int nibble) {
        uint8_t& byte = Row()[x / 2];
        if (x % 2 == 0)
            byte = static_cast<uint8_t>(nibble << 4);
        else
            byte = static_cast<uint8_t>(byte | nibble);
    }

    // An absolute block holds its pixels' bytes and is padded to a whole number of 16-bit words.
    size_t AbsoluteBytes(int count) const {
        return static_cast<size_t>(rows_.BitCount == 8 ? count : (count + 1) / 2);
    }
    size_t AbsolutePadding(int count) const { return AbsoluteBytes(count) % 2; }

    const TRLERows& rows_;
    int64_t rowSize_;
    int64_t capacity_;
    int64_t writeLimit_;
    bool strict_;
    int64_t x_ = 0;
    int64_t y_ = 0;
};

}  // namespace

TRLEFault ExpandRLE(const uint8_t* codes, size_t size, const TRLERows& rows, TRLEPolicy policy) {
    TByteReader in(codes, size);
    return TExpansion(rows, policy).Walk(in);
}
