/*
 * Every read and write goes through Transfer, which clips the count with Clip, moves the bytes
 * before headerSize from the header buffer and the rest from the memory buffer, then advances the
 * one shared position. Seek only sets that position over the combined size.
 */
#include "ShiftedMemoryStream.h"

#include <algorithm>
#include <cstring>

TShiftedMemoryStream::TShiftedMemoryStream(uint8_t* header, int64_t memorySize, uint8_t* memory,
                                           int64_t headerSize)
    : header_(header), headerSize_(headerSize), memory_(memory), memorySize_(memorySize) {}

int64_t TShiftedMemoryStream::Clip(int64_t count) const {
    if (position_ < 0 || count < 0)
        return 0;
    // With a 14-byte header, 100 bytes of memory and position 110, a count of 10 gives 4;
    // positions at or past 114 give 0.
    return std::max<int64_t>(0, std::min(count, headerSize_ + memorySize_ - position_));
}

template <typename Move>
int64_t TShiftedMemoryStream::Transfer(int64_t count, Move move) {
    const int64_t n = Clip(count);
    if (n == 0)
        return 0;
    if (position_ >= headerSize_) {
        move(memory_ + (position_ - headerSize_), 0, n);
    } else {
        // Position 10 and n 8 with a 14-byte header: 4 bytes from header_ + 10 go to buffer offset
        // 0, then 4 from memory_ go to offset 4.
        const int64_t inHeader = std::min(n, headerSize_ - position_);
        move(header_ + position_, 0, inHeader);
        if (n > inHeader)
            move(memory_, inHeader, n - inHeader);
    }
    position_ += n;
    return n;
}

int64_t TShiftedMemoryStream::Read(void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    return Transfer(count, [out](const uint8_t* from, int64_t at, int64_t n) {
        std::memcpy(out + at, from, static_cast<size_t>(n));
    });
}

int64_t TShiftedMemoryStream::Write(const void* buffer, int64_t count) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    return Transfer(count, [in](uint8_t* to, int64_t at, int64_t n) {
        std::memcpy(to, in + at, static_cast<size_t>(n));
    });
}

int64_t TShiftedMemoryStream::Seek(int64_t offset, int origin) {
    position_ = SeekTarget(position_, memorySize_ + headerSize_, offset, origin);
    return position_;
}
