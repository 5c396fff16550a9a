/*
 * Buffers bytes for a target TStream: small writes and big-endian 32-bit values collect in a heap
 * buffer, and the buffer is written out when it would fill. Blocks of kDirectWrite bytes or more
 * go straight to the target after a flush. StartWrite must come first to set the target, and
 * FinishWrite writes out what remains. A stop flag, set by a non-positive count or by DoProgress
 * returning true, makes later Write and WriteLong calls do nothing. TZdCustomGraphicWriteStream
 * saves a bitmap between StartWrite and FinishWrite and reports progress for it.
 */
#include <cstring>

#include "ZdStream.h"

namespace {

// Blocks this large or larger skip the buffer.
constexpr int64_t kDirectWrite = 65520;

}  // namespace

TZdCustomWriteStream::TZdCustomWriteStream() : buffer_(std::make_unique<uint8_t[]>(kBufferSize)) {}

TZdCustomWriteStream::~TZdCustomWriteStream() = default;

void TZdCustomWriteStream::StartWrite(TStream& target) {
    target_ = &target;
    bytesWritten_ = 0;
    pending_ = 0;
}

void TZdCustomWriteStream::Write(const void* data, int64_t count) {
    if (stopped_)
        return;
    if (count <= 0) {
        stopped_ = true;
        return;
    }
    if (count < kDirectWrite) {
        // Flushing first lets the block be copied whole into the emptied buffer instead of being
        // split across two writes.
        if (pending_ + count > kBufferSize - 1)
            Flush();
        std::memcpy(buffer_.get() + pending_, data, static_cast<size_t>(count));
        pending_ += count;
        return;
    }
    Flush();
    target_->WriteBuffer(data, count);
    bytesWritten_ += count;
}

void TZdCustomWriteStream::WriteLong(uint32_t value) {
    if (stopped_)
        return;
    if (pending_ + 4 > kBufferSize - 1)
        Flush();
    // Most significant byte first: 0x01020304 is stored as 01 02 03 04.
    uint8_t* out = buffer_.get() + pending_;
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
    pending_ += 4;
}

void TZdCustomWriteStream::Flush() {
    if (pending_ <= 0)
        return;
    target_->WriteBuffer(buffer_.get(), pending_);
    bytesWritten_ += pending_;
    pending_ = 0;
}

void TZdCustomWriteStream::FinishWrite() {
    if (pending_ > 0)
        Flush();
}

void TZdCustomWriteStream::ProgressReset() {
    progress_.Reset();
    stopped_ = false;
    stopped_ = DoProgress(0);
}

void TZdCustomWriteStream::ProgressStage(int64_t total, int percent) {
    progress_.Stage(1, total, percent, 0);
}

void TZdCustomWriteStream::ProgressStep(int64_t count) {
    const int percent = progress_.Step(count, 0, false);
    if (percent >= 0)
        stopped_ = DoProgress(percent);
}

void TZdCustomWriteStream::ProgressEnd() {
    stopped_ = DoProgress(100);
}

bool TZdCustomWriteStream::DoProgress(int /*percent*/) {
    return false;
}

void TZdCustomGraphicWriteStream::SaveToStream(const TBitmap& bitmap, TStream& target) {
    StartWrite(target);
    bitmap_ = &bitmap;
    WriteImage();
    FinishWrite();
}

bool TZdCustomGraphicWriteStream::DoProgress(int percent) {
    ReportBitmapProgress(bitmap_, percent);
    return false;
}
