#include "ZdZLIB.h"

#include <new>

namespace {

constexpr int kDefaultOutputSize = 32768;
constexpr int kMaxOutputSize = 262143;

}  // namespace

voidpf ZdZAlloc(voidpf /*opaque*/, uInt items, uInt size) {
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
    if (size <= 0 || size > kMaxOutputSize)
        size = kDefaultOutputSize;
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
    if (deflateInit2(&stream_, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return -1;
    active_ = true;
    return 0;
}

int TDeflatePipe::FlushFull() {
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
    deflateReset(&stream_);
    return flushed;
}

void TDeflatePipe::DeflateEnd() {
    if (active_)
        deflateEnd(&stream_);
    active_ = false;
    output_.reset();
}
