#pragma once

#include <cstdint>

#include "Streams.h"

// A fixed-size stream over two caller buffers: HeaderSize bytes at Header followed by
// MemorySize bytes at Memory, as if they were contiguous. It owns neither buffer and never
// grows: reads and writes are clipped to the logical size.
class TShiftedMemoryStream : public TStream {
  public:
    TShiftedMemoryStream(uint8_t* header, int64_t memorySize, uint8_t* memory, int64_t headerSize);

    std::string ClassName() const override { return "TShiftedMemoryStream"; }
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    // No range check: a position outside the content makes reads and writes move nothing.
    int64_t Seek(int64_t offset, int origin) override;

  private:
    // The bytes a transfer of count bytes at the position may move (0 when none).
    int64_t Clip(int64_t count) const;
    // Splits a transfer at the position into its header part and its memory part, calling
    // move(bytes in the stream, offset in the caller's buffer, count) for each, then advances.
    template <typename Move>
    int64_t Transfer(int64_t count, Move move);

    uint8_t* header_;
    int64_t headerSize_;
    uint8_t* memory_;
    int64_t memorySize_;
    int64_t position_ = 0;
};
