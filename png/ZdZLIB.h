#pragma once

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>

// The compressed-data pipes of the PNG codec over zlib. zlib takes its memory through the
// program's allocator (operator new), like every other allocation of the program.

// Inflates into the caller's buffers; the owner supplies compressed input on demand.
class TInflatePipe {
  public:
    static constexpr int kInputSize = 32768;

    TInflatePipe();
    ~TInflatePipe();
    TInflatePipe(const TInflatePipe&) = delete;
    TInflatePipe& operator=(const TInflatePipe&) = delete;

    // Fills InputBuffer() and calls SetInput; returns 0, or a non-zero code that ends the read.
    std::function<int(TInflatePipe&)> SupplyInput;

    // 0, or -1 when the buffer or zlib's state cannot be had.
    int InflateBegin();
    // Inflates until count bytes are out. Returns the last zlib result, the supplier's non-zero
    // code, or Z_DATA_ERROR when the compressed data ends (or asks for a dictionary) before
    // the count is reached.
    int InflateRead(uint8_t* dest, int64_t count);
    void InflateReset();
    void InflateEnd();

    uint8_t* InputBuffer() { return input_.get(); }
    void SetInput(const uint8_t* data, int64_t count);

  private:
    z_stream stream_{};
    std::unique_ptr<uint8_t[]> input_;
    bool active_ = false;
};

// Deflates into its output buffer and hands every full buffer (and the rest at the end) to the
// owner's FlushOutput.
class TDeflatePipe {
  public:
    TDeflatePipe();
    ~TDeflatePipe();
    TDeflatePipe(const TDeflatePipe&) = delete;
    TDeflatePipe& operator=(const TDeflatePipe&) = delete;

    // Called with the filled part of the output buffer; returns 0 or an error code.
    std::function<int(const uint8_t* data, int64_t count)> FlushOutput;

    // Level 0..9 or -1 (zlib's default); size <= 0 or above 262 143 gives 32 768 bytes of
    // output buffer. Returns 0, or -1 when the buffer or zlib's state cannot be had.
    int DeflateBegin(int level, int size);
    // 0, a negative zlib result or the flush's code.
    int DeflateWrite(const uint8_t* data, int64_t count);
    // Ends the compressed stream and flushes what is left; 0, -1 or the flush's code.
    int DeflateFinish();
    void DeflateEnd();

  private:
    int FlushFull();

    z_stream stream_{};
    std::unique_ptr<uint8_t[]> output_;
    int outputSize_ = 0;
    bool active_ = false;
};

// zlib's allocation hooks over the program's allocator.
voidpf ZdZAlloc(voidpf opaque, uInt items, uInt size);
void ZdZFree(voidpf opaque, voidpf address);
