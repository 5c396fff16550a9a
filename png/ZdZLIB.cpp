/*
 * Wraps zlib for the PNG codec in three ways. TInflatePipe inflates into caller buffers and pulls
 * compressed input through its SupplyInput callback whenever zlib's input runs dry. TDeflatePipe
 * deflates through one fixed output buffer, which it hands to FlushOutput each time it fills and
 * once more at finish. TParallelDeflate cuts data into kBlockSize blocks and compresses them as
 * raw deflate on async tasks, then writes a zlib header, the blocks in submission order and a
 * combined Adler-32 trailer through FlushOutput. Each pipe needs its Begin call, and its callback
 * set, before data flows.
 */
#include "ZdZLIB.h"

#include <algorithm>
#include <array>
#include <new>
#include <thread>

namespace {

constexpr int kDefaultOutputSize = 32768;
constexpr int kMaxOutputSize = 262143;
constexpr int kMemoryLevel = 8;
constexpr int64_t kWindowSize = 32768;

int OutputSize(int size) {
    // Out-of-range sizes fall back to the default: 0 or 300000 gives 32768, while 4096 stays 4096.
    return size <= 0 || size > kMaxOutputSize ? kDefaultOutputSize : size;
}

}  // namespace

voidpf ZdZAlloc(voidpf /*opaque*/, uInt items, uInt size) {
    // The product is taken in 64 bits so items * size cannot wrap in uInt; the nothrow new gives
    // null on failure, which zlib treats as out of memory.
    const uint64_t bytes = uint64_t{items} * size;
    return ::operator new(static_cast<size_t>(bytes), std::nothrow);
}

void ZdZFree(voidpf /*opaque*/, voidpf address) {
    ::operator delete(address);
}

TInflatePipe::TInflatePipe() = default;

TInflatePipe::~TInflatePipe() {
    InflateEnd();
}

int TInflatePipe::InflateBegin() {
    InflateEnd();
    input_.reset(new (std::nothrow) uint8_t[kInputSize]);
    if (!input_)
        return -1;
    stream_ = z_stream{};
    stream_.zalloc = ZdZAlloc;
    stream_.zfree = ZdZFree;
    stream_.next_in = input_.get();
    stream_.avail_in = 0;
    if (inflateInit(&stream_) != Z_OK)
        return -1;
    active_ = true;
    return 0;
}

void TInflatePipe::SetInput(const uint8_t* data, int64_t count) {
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(count);
}

int TInflatePipe::InflateRead(uint8_t* dest, int64_t count) {
    stream_.next_out = dest;
    stream_.avail_out = static_cast<uInt>(count);
    int result = Z_OK;
    while (stream_.avail_out > 0) {
        if (stream_.avail_in == 0) {
            // Without a supplier the read ends with -1; any non-zero supplier code is passed to
            // the caller unchanged.
            const int supplied = SupplyInput ? SupplyInput(*this) : -1;
            if (supplied != 0)
                return supplied;
        }
        result = inflate(&stream_, Z_NO_FLUSH);
        if (result < 0)
            return result;
        // Past the end of the data (or at a dictionary request) no call makes more output.
        if ((result == Z_STREAM_END || result == Z_NEED_DICT) && stream_.avail_out > 0)
            return Z_DATA_ERROR;
    }
    return result;
}

void TInflatePipe::InflateReset() {
    if (active_)
        inflateReset(&stream_);
    stream_.next_in = input_.get();
    stream_.avail_in = 0;
}

void TInflatePipe::InflateEnd() {
    if (active_)
        inflateEnd(&stream_);
    active_ = false;
    input_.reset();
}

TDeflatePipe::TDeflatePipe() = default;

TDeflatePipe::~TDeflatePipe() {
    DeflateEnd();
}

int TDeflatePipe::DeflateBegin(int level, int size) {
    size = OutputSize(size);
    DeflateEnd();
    output_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!output_)
        return -1;
    outputSize_ = size;
    stream_ = z_stream{};
    stream_.zalloc = ZdZAlloc;
    stream_.zfree = ZdZFree;
    stream_.next_out = output_.get();
    stream_.avail_out = static_cast<uInt>(size);
    if (deflateInit2(&stream_, level, Z_DEFLATED, MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return -1;
    active_ = true;
    return 0;
}

int TDeflatePipe::FlushFull() {
    // Only called when avail_out is zero, so the whole buffer is handed over before zlib is
    // pointed at its start again; without FlushOutput the bytes are dropped and 0 is returned.
    const int flushed = FlushOutput ? FlushOutput(output_.get(), outputSize_) : 0;
    stream_.next_out = output_.get();
    stream_.avail_out = static_cast<uInt>(outputSize_);
    return flushed;
}

int TDeflatePipe::DeflateWrite(const uint8_t* data, int64_t count) {
    if (!active_)
        return Z_STREAM_ERROR;
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(count);
    while (stream_.avail_in > 0) {
        const int result = deflate(&stream_, Z_NO_FLUSH);
        if (result < 0)
            return result;
        if (stream_.avail_out == 0)
            if (const int flushed = FlushFull(); flushed != 0)
                return flushed;
    }
    return 0;
}

int TDeflatePipe::DeflateFinish() {
    if (!active_)
        return -1;
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    for (;;) {
        const int result = deflate(&stream_, Z_FINISH);
        if (result < 0)
            return -1;
        if (result == Z_STREAM_END)
            break;
        if (stream_.avail_out == 0)
            if (const int flushed = FlushFull(); flushed != 0)
                return flushed;
    }
    int flushed = 0;
    const auto filled = static_cast<int64_t>(outputSize_) - stream_.avail_out;
    if (filled > 0 && FlushOutput)
        flushed = FlushOutput(output_.get(), filled);
    stream_.next_out = output_.get();
    stream_.avail_out = static_cast<uInt>(outputSize_);
    // deflateReset keeps the level and the output buffer, so another stream can follow without a
    // new DeflateBegin.
    deflateReset(&stream_);
    return flushed;
}

void TDeflatePipe::DeflateEnd() {
    if (active_)
        deflateEnd(&stream_);
    active_ = false;
    output_.reset();
}

struct TParallelDeflate::TBlock {
    std::vector<uint8_t> Compressed;
    uLong Adler = 1;
    int64_t Size = 0;
    int Result = Z_OK;
};

namespace {

// One block as raw deflate data: primed with the dictionary, ended by a sync flush (or, for
// the last block, by the end of the stream).
TParallelDeflate::TBlock CompressBlock(int level, std::vector<uint8_t> data,
                                       std::vector<uint8_t> dictionary, bool last) {
    TParallelDeflate::TBlock block;
    block.Size = static_cast<int64_t>(data.size());
    block.Adler = adler32_z(1, data.data(), data.size());
    z_stream stream{};
    stream.zalloc = ZdZAlloc;
    stream.zfree = ZdZFree;
    block.Result =
        deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY);
    if (block.Result != Z_OK)
        return block;
    if (!dictionary.empty())
        deflateSetDictionary(&stream, dictionary.data(), static_cast<uInt>(dictionary.size()));
    // One deflate call must take the whole block, so the output is sized above deflateBound; if it
    // still falls short, Result becomes Z_BUF_ERROR.
    block.Compressed.resize(deflateBound(&stream, static_cast<uLong>(data.size())) + 64);
    stream.next_in = data.data();
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = block.Compressed.data();
    stream.avail_out = static_cast<uInt>(block.Compressed.size());
    // Z_SYNC_FLUSH ends the block on a byte boundary without marking it final; only the last
    // block's Z_FINISH sets the final-block bit.
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool complete = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
    block.Result = complete ? Z_OK : Z_BUF_ERROR;
    block.Compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return block;
}

// The two bytes that open a zlib stream of a compression level.
std::array<uint8_t, 2> ZlibHeader(int level) {
    // Level field in bits 6-7: 0 for levels below 2 other than -1, 1 for 2 to 5, 2 for 6 and the
    // default -1, and 3 for 7 and up.
    const int flags = level == -1 || level == 6 ? 2 : level < 2 ? 0 : level < 6 ? 1 : 3;
    const int header = 0x7800 | flags << 6;
    // The check bits make the 16-bit header divisible by 31: for level 6, 0x7880 is 30848, 30848 %
    // 31 = 3, so 28 is added and the bytes are 78 9C.
    return {0x78, static_cast<uint8_t>(flags << 6 | (31 - header % 31) % 31)};
}

}  // namespace

int ParallelDeflateThreads(int64_t dataSize) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // One thread below two blocks (4 MiB), on one core, or when the core count is reported as 0.
    return dataSize >= 2 * TParallelDeflate::kBlockSize && cores > 1 ? cores : 1;
}

TParallelDeflate::TParallelDeflate() = default;
TParallelDeflate::~TParallelDeflate() = default;

void TParallelDeflate::Begin(int level, int chunkSize, int threads) {
    level_ = level;
    threads_ = std::max(threads, 1);
    chunkSize_ = static_cast<size_t>(OutputSize(chunkSize));
    pending_.clear();
    pending_.reserve(static_cast<size_t>(kBlockSize));
    dictionary_.clear();
    running_.clear();
    chunk_.clear();
    adler_ = 1;
    started_ = false;
}

int TParallelDeflate::Write(const uint8_t* data, int64_t count) {
    while (count > 0) {
        const int64_t room = kBlockSize - static_cast<int64_t>(pending_.size());
        const int64_t n = std::min(room, count);
        // Blocks are always cut at exactly kBlockSize, so their boundaries depend only on the
        // data, not on how the caller splits its Write calls.
        pending_.insert(pending_.end(), data, data + n);
        data += n;
        count -= n;
        if (static_cast<int64_t>(pending_.size()) == kBlockSize)
            if (const int result = Submit(false); result != 0)
                return result;
    }
    return 0;
}

int TParallelDeflate::Submit(bool last) {
    std::vector<uint8_t> nextDictionary(
        pending_.end() - std::min<int64_t>(kWindowSize, static_cast<int64_t>(pending_.size())),
        pending_.end());
    running_.push_back(std::async(std::launch::async, CompressBlock, level_, std::move(pending_),
                                  std::move(dictionary_), last));
    dictionary_ = std::move(nextDictionary);
    pending_ = {};
    pending_.reserve(static_cast<size_t>(kBlockSize));
    // Waits on the oldest tasks until threads_ - 1 remain, so at most threads_ blocks compress at
    // once; the last submit drains them all. Taking results oldest first keeps the output in data
    // order.
    while (static_cast<int>(running_.size()) > (last ? 0 : threads_ - 1))
        if (const int result = EmitOldest(); result != 0)
            return result;
    return 0;
}

int TParallelDeflate::EmitOldest() {
    TBlock block = running_.front().get();
    running_.pop_front();
    if (block.Result != Z_OK)
        return block.Result < 0 ? block.Result : Z_BUF_ERROR;
    if (!started_) {
        // The header goes out just before the first successfully compressed block, and only once.
        const std::array<uint8_t, 2> header = ZlibHeader(level_);
        started_ = true;
        if (const int result = Emit(header.data(), 2); result != 0)
            return result;
    }
    adler_ = adler32_combine(adler_, block.Adler, static_cast<z_off_t>(block.Size));
    return Emit(block.Compressed.data(), static_cast<int64_t>(block.Compressed.size()));
}

int TParallelDeflate::Emit(const uint8_t* data, int64_t count) {
    while (count > 0) {
        const auto n = std::min<size_t>(chunkSize_ - chunk_.size(), static_cast<size_t>(count));
        chunk_.insert(chunk_.end(), data, data + n);
        data += n;
        count -= static_cast<int64_t>(n);
        if (chunk_.size() == chunkSize_) {
            const int result = FlushOutput ? FlushOutput(chunk_.data(), chunk_.size()) : 0;
            chunk_.clear();
            if (result != 0)
                return result;
        }
    }
    return 0;
}

int TParallelDeflate::Finish() {
    // The rest is submitted even when empty, because only the final block's Z_FINISH ends the
    // deflate stream.
    if (const int result = Submit(true); result != 0)
        return result;
    const uint8_t trailer[4] = {static_cast<uint8_t>(adler_ >> 24),
                                static_cast<uint8_t>(adler_ >> 16),
                                static_cast<uint8_t>(adler_ >> 8), static_cast<uint8_t>(adler_)};
    if (const int result = Emit(trailer, 4); result != 0)
        return result;
    if (chunk_.empty() || !FlushOutput)
        return 0;
    const int result = FlushOutput(chunk_.data(), static_cast<int64_t>(chunk_.size()));
    chunk_.clear();
    return result;
}
