#pragma once

#include <zlib.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <vector>

// The compressed-data pipes of the PNG codec over zlib. zlib takes its memory through the
// program's allocator (operator new), like every other allocation of the program. Compression
// uses zlib's largest memory level, which packs image data a little tighter than the default.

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

// Deflates large image data on every core into one zlib stream, as parallel gzip tools do: the
// data is cut into blocks of a fixed size (so the output does not depend on the machine), each
// block is compressed on its own thread with the 32 KiB before it as preset dictionary and ends
// on a byte boundary (sync flush), the blocks are joined in order and their Adler-32 sums
// combined. Output reaches FlushOutput in pieces of exactly the chunk size but the last.
class TParallelDeflate {
  public:
    static constexpr int64_t kBlockSize = int64_t{2} << 20;

    TParallelDeflate();
    ~TParallelDeflate();
    TParallelDeflate(const TParallelDeflate&) = delete;
    TParallelDeflate& operator=(const TParallelDeflate&) = delete;

    std::function<int(const uint8_t* data, int64_t count)> FlushOutput;

    // Level 0..9 or -1; chunkSize as DeflateBegin takes it; threads >= 1 compress at once.
    void Begin(int level, int chunkSize, int threads);
    // 0, or a negative result when a block could not be compressed, or the flush's code.
    int Write(const uint8_t* data, int64_t count);
    int Finish();

    // One block compressed: raw deflate data and the Adler-32 sum of its input.
    struct TBlock;

  private:
    int Submit(bool last);
    int EmitOldest();
    int Emit(const uint8_t* data, int64_t count);

    int level_ = -1;
    int threads_ = 1;
    std::vector<uint8_t> pending_;
    std::vector<uint8_t> dictionary_;
    std::deque<std::future<TBlock>> running_;
    std::vector<uint8_t> chunk_;
    size_t chunkSize_ = 0;
    uLong adler_ = 1;
    bool started_ = false;
};

// Whether image data of that many bytes is worth compressing in parallel here, and on how many
// threads.
int ParallelDeflateThreads(int64_t dataSize);

// zlib's allocation hooks over the program's allocator.
voidpf ZdZAlloc(voidpf opaque, uInt items, uInt size);
void ZdZFree(voidpf opaque, voidpf address);
