#pragma once

// Widening of 16- and 32-bit pixels (plain or with bit-field masks) to 24-bit rows while an
// image is read.

#include <array>
#include <cstdint>

#include "ZdDIB.h"

namespace ZdDIB {

class TBitFieldRows {
  public:
    // Takes the masks of the record (its compression not 0) or the defaults: 5-5-5 for 16 bits,
    // 8-8-8 for 32. A zero mask raises EZdDIBInvalidDIB "TZdInternalDIB.LoadFromStream: Invalid
    // Masks".
    explicit TBitFieldRows(const TZdDIBInfos& infos);

    int64_t SourceRowSize() const { return sourceRowSize_; }
    int64_t TargetRowSize() const { return targetRowSize_; }
    int64_t Rows() const { return rows_; }
    // One source row into one target row, its pad bytes zeroed.
    void Convert(const uint8_t* source, uint8_t* target) const;
    // The record of the widened picture: bit count 24, compression 0, the colour entries moved
    // over the masks.
    TZdDIBInfos Widened(const TZdDIBInfos& infos) const;

  private:
    struct TChannel {
        uint32_t Mask = 0;
        int Shift = 0;
        std::array<uint8_t, 256> Values{};
        uint8_t Of(uint32_t pixel) const {
            const uint32_t masked = pixel & Mask;
            return Values[Shift >= 0 ? masked >> Shift : masked << -Shift];
        }
    };
    static TChannel Channel(uint32_t mask);

    int bytesPerPixel_;
    int64_t width_;
    int64_t rows_;
    int64_t sourceRowSize_;
    int64_t targetRowSize_;
    std::array<TChannel, 3> channels_;  // red, green, blue
};

}  // namespace ZdDIB
