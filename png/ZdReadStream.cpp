/*
 * Provides the byte layer beneath the format readers. StartRead fixes a window over the source and
 * either points straight into a memory stream or fills a 64 KiB buffer. The read calls decode
 * big-endian values after Admit has cleared the request, and FinishRead puts the stream back just
 * behind the last byte consumed. The progress calls feed TZdProgress and pass percents to
 * DoProgress, which the graphic reader forwards to the bitmap's event. LoadFromStream wraps a
 * whole load so the change handler, buffer and palette are handed back even when ReadImage throws.
 */
#include <algorithm>
#include <cstring>

#include "SFunc.h"
#include "ZdStream.h"

namespace {

// A MacBinary header is 128 bytes; its bytes 0 and 74 are always zero.
constexpr int64_t kMacBinarySize = 128;
constexpr int64_t kMacBinaryZero = 74;

}  // namespace

TPixelFormat BitCountToPixelFormat(int bitCount) {
    switch (bitCount) {
        case 1:
            return pf1bit;
        case 4:
            return pf4bit;
        case 8:
            return pf8bit;
        case 15:
            return pf15bit;
        case 16:
            return pf16bit;
        case 32:
            return pf32bit;
        default:
            return pf24bit;
    }
}

int PixelFormatToBitCount(TPixelFormat format) {
    switch (format) {
        case pf1bit:
            return 1;
        case pf4bit:
            return 4;
        case pf8bit:
            return 8;
        case pf15bit:
        case pfCustom:
            return 15;
        case pf16bit:
            return 16;
        case pf32bit:
        case pfDevice:
            return 32;
        case pf24bit:
            break;
    }
    return 24;
}

TZdCustomReadStream::TZdCustomReadStream() = default;
TZdCustomReadStream::~TZdCustomReadStream() = default;

// Every flag and count is reset here, so a later StartRead begins afresh.
void TZdCustomReadStream::StartRead(TStream& source, int64_t size) {
    source_ = &source;
    streamStart_ = source.Position();
    dataSize_ = size > 0 ? size : source.Size() - streamStart_;
    position_ = 0;
    stopped_ = false;
    eof_ = false;
    hasMacBinary_ = false;
    available_ = 0;
    // A memory stream is read in place: current_ points into its storage and nothing is copied.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&source)) {
        // Whatever size the caller names, only the bytes the stream holds can be read.
        dataSize_ = std::min(dataSize_, memory->Size() - streamStart_);
        if (dataSize_ > 0) {
            current_ = memory->Memory() + streamStart_;
            available_ = dataSize_;
        }
    } else if (dataSize_ > 0) {
        if (!buffer_)
            buffer_ = std::make_unique<uint8_t[]>(kBufferSize);
        Refill(0);
    }
    if (dataSize_ <= 0) {
        eof_ = true;
        return;
    }
    // This runs after the first refill. The buffer then holds min(64 KiB, dataSize_) bytes, which
    // is more than 128, so bytes 74 and 128 are in reach.
    if (SkipMacBinary && dataSize_ > kMacBinarySize)
        DetectMacBinary();
}

// Called with more than 128 bytes of data, all of them buffered or in memory.
void TZdCustomReadStream::DetectMacBinary() {
    // position_ becomes 128, so positions keep counting from the start of the window, header
    // included.
    if (current_[0] != 0 || current_[kMacBinaryZero] != 0)
        return;
    hasMacBinary_ = true;
    current_ += kMacBinarySize;
    available_ -= kMacBinarySize;
    position_ = kMacBinarySize;
}

void TZdCustomReadStream::FinishRead() {
    buffer_.reset();
    current_ = nullptr;
    available_ = 0;
    if (source_ != nullptr)
        source_->SetPosition(streamStart_ + position_);
}

// keep bytes have already been moved to the front of the buffer. The refill reads only what is
// left of the window past them. Example: size 100 000, position 65 534, keep 2 gives n = min(65
// 534, 34 464) = 34 464.
void TZdCustomReadStream::Refill(int64_t keep) {
    const int64_t n = std::min<int64_t>(kBufferSize - keep, dataSize_ - position_ - keep);
    if (n > 0)
        source_->ReadBuffer(buffer_.get() + keep, n);
    available_ = keep + std::max<int64_t>(n, 0);
    current_ = buffer_.get();
}

// After Admit, fewer buffered bytes than width means a value that straddles the buffer's end; its
// tail is moved to the front before the refill so it is read whole. Bytes 00 00 01 02 give 258.
uint32_t TZdCustomReadStream::ReadValue(int width) {
    if (!Admit(width))
        return 0;
    if (available_ < width) {
        std::memmove(buffer_.get(), current_, static_cast<size_t>(available_));
        Refill(available_);
    }
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | current_[i];
    current_ += width;
    available_ -= width;
    position_ += width;
    return value;
}

uint8_t TZdCustomReadStream::ReadByte() {
    return static_cast<uint8_t>(ReadValue(1));
}

uint16_t TZdCustomReadStream::ReadWord() {
    return static_cast<uint16_t>(ReadValue(2));
}

uint32_t TZdCustomReadStream::ReadLong() {
    return ReadValue(4);
}

// A read that ends exactly at the window's end is allowed. At position 96 of 100, 4 bytes pass,
// but 5 set eof_ without advancing the position.
bool TZdCustomReadStream::Admit(int64_t count) {
    if (stopped_ || eof_)
        return false;
    if (count <= 0)
        stopped_ = true;
    else if (position_ + count > dataSize_)
        eof_ = true;
    return !stopped_ && !eof_;
}

// The buffered bytes are copied first. Then all but the last 64 KiB go straight from the source,
// and the last 64 KiB come through a refilled buffer so it stays primed. Example: 1000 buffered
// and 200 000 asked gives 133 464 read directly, then 65 536 through the buffer.
void TZdCustomReadStream::ReadBuffer(void* dest, int64_t count) {
    if (!Admit(count))
        return;
    auto* out = static_cast<uint8_t*>(dest);
    if (count <= available_) {
        std::memcpy(out, current_, static_cast<size_t>(count));
        current_ += count;
        available_ -= count;
        position_ += count;
        return;
    }
    // Only a buffered (file) source gets here: a memory source has all its bytes available.
    std::memcpy(out, current_, static_cast<size_t>(available_));
    out += available_;
    position_ += available_;
    int64_t left = count - available_;
    if (left >= kBufferSize) {
        const int64_t direct = left - kBufferSize;
        source_->ReadBuffer(out, direct);
        out += direct;
        position_ += direct;
        left = kBufferSize;
    }
    available_ = 0;
    Refill(0);
    std::memcpy(out, current_, static_cast<size_t>(left));
    current_ += left;
    available_ -= left;
    position_ += left;
}

// The buffered bytes were already taken from the source, so seeking by the unbuffered remainder
// lands on the right byte. The next read then refills the empty buffer. A memory source always has
// the whole window available and never reaches the seek.
void TZdCustomReadStream::Skip(int64_t count) {
    if (!Admit(count))
        return;
    position_ += count;
    if (count <= available_) {
        current_ += count;
        available_ -= count;
        return;
    }
    source_->Seek(count - available_, soFromCurrent);
    available_ = 0;
    current_ = buffer_.get();
}

// stopped_ is cleared before the 0 % report, so an earlier stop does not carry over.
void TZdCustomReadStream::ProgressReset() {
    progress_.Reset();
    stopped_ = false;
    stopped_ = DoProgress(0);
}

void TZdCustomReadStream::ProgressStage(int mode, int64_t total, int percent) {
    // In mode 0 the whole window is the total and the current position is the stage's start.
    progress_.Stage(mode, mode == 0 ? dataSize_ : total, percent, position_);
}

void TZdCustomReadStream::ProgressStep(int64_t count) {
    const int percent = progress_.Step(count, position_, true);
    if (percent >= 0)
        stopped_ = DoProgress(percent);
}

void TZdCustomReadStream::ProgressEnd() {
    // The 100 % report can still set Stopped.
    stopped_ = DoProgress(100);
}

bool TZdCustomReadStream::DoProgress(int /*percent*/) {
    return false;
}

// Percents of 0 or less report the starting stage, 1 to 99 the running stage, and anything above
// 99 the ending stage at exactly 100.
void ReportBitmapProgress(const TBitmap* bitmap, int percent) {
    if (bitmap == nullptr || !bitmap->OnProgress)
        return;
    TProgressStage stage = psRunning;
    if (percent <= 0)
        stage = psStarting;
    else if (percent > 99)
        stage = psEnding;
    bitmap->OnProgress(const_cast<TBitmap*>(bitmap), stage, stage == psEnding ? 100 : percent,
                       false, TRect{}, std::string{});
}

TZdCustomGraphicReadStream::TZdCustomGraphicReadStream() = default;
TZdCustomGraphicReadStream::~TZdCustomGraphicReadStream() = default;

// The return is always false, so the bitmap's event cannot stop the load.
bool TZdCustomGraphicReadStream::DoProgress(int percent) {
    ReportBitmapProgress(bitmap_, percent);
    return false;
}

RGBQUAD* TZdCustomGraphicReadStream::Palette() {
    if (!palette_)
        palette_ = std::make_unique<RGBQUAD[]>(256);
    return palette_.get();
}

// The restorer's destructor runs on a normal return and on an exception alike. It releases the
// read buffer and palette and swaps the saved handler back into the bitmap.
void TZdCustomGraphicReadStream::LoadFromStream(TBitmap* bitmap, TStream& source, int64_t size) {
    bitmap_ = bitmap;
    // The load changes the bitmap many times over; its listeners hear of the result only.
    TNotifyEvent onChange;
    if (bitmap_ != nullptr)
        std::swap(onChange, bitmap_->OnChange);
    struct TRestore {
        TZdCustomGraphicReadStream& reader;
        TNotifyEvent& onChange;
        ~TRestore() {
            reader.FinishRead();
            reader.palette_.reset();
            if (reader.bitmap_ != nullptr)
                std::swap(onChange, reader.bitmap_->OnChange);
        }
    } restore{*this, onChange};
    StartRead(source, size);
    Comment.clear();
    PaletteCount = 0;
    PhysUnit = 0;
    PhysX = 0;
    PhysY = 0;
    ReadImage();
}

// A palette is made only if Palette() was called during the read. An unknown BitCount allocates 24
// bits.
void TZdCustomGraphicReadStream::SetupBitmap() {
    if (NoBitmap())
        return;
    HPALETTE palette;
    if (palette_)
        palette = CreatePaletteFromRGBQuads(palette_.get(), PaletteCount);
    bitmap_->Transparent = false;
    bitmap_->Allocate(Width, Height, BitCountToPixelFormat(BitCount), std::move(palette));
}
