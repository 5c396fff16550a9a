#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "BmpTypes.h"
#include "Streams.h"
#include "ZdProgress.h"

// The byte layer under the PNG reader and writer: buffered, big-endian, bounded reading and
// writing over any stream, the shared progress model, and the mapping between bitmap pixel
// formats and bit counts. A reader or writer object serves one load or one save; it never owns
// the stream or the bitmap it works on.

// 1, 4, 8, 15, 16 and 32 bits give their own formats, anything else 24 bits.
TPixelFormat BitCountToPixelFormat(int bitCount);
// The device format is kept as 32 bits on this platform and is handed over as such; the custom
// format counts as 15 bits.
int PixelFormatToBitCount(TPixelFormat format);

// Reads a window of a stream. Reading past the window never raises: it sets Eof and yields
// zeros; a request for no bytes (or fewer) sets Stopped. Once either is set, every later read
// does nothing. A memory stream is read in place, bounded by the bytes it holds.
class TZdCustomReadStream : public TObject {
  public:
    static constexpr int kBufferSize = 65536;

    TZdCustomReadStream();
    ~TZdCustomReadStream() override;
    TZdCustomReadStream(const TZdCustomReadStream&) = delete;
    TZdCustomReadStream& operator=(const TZdCustomReadStream&) = delete;

    // Attaches to the stream at its position; size <= 0 means to the end of the stream.
    void StartRead(TStream& source, int64_t size);
    // Releases the buffer and leaves the stream just behind the last byte consumed.
    void FinishRead();

    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadLong();
    void ReadBuffer(void* dest, int64_t count);
    void Skip(int64_t count);

    void ProgressReset();
    void ProgressStage(int mode, int64_t total, int percent);
    void ProgressStep(int64_t count);
    void ProgressEnd();

    bool Stopped() const { return stopped_; }
    bool Eof() const { return eof_; }
    int64_t Position() const { return position_; }
    int64_t DataSize() const { return dataSize_; }
    bool HasMacBinary() const { return hasMacBinary_; }

    // Look for a 128-byte MacBinary header in front of the data and step over it.
    bool SkipMacBinary = false;

  protected:
    virtual bool DoProgress(int percent);

  private:
    // Whether count bytes may be read: a request for nothing stops the reading, one past the
    // window ends it.
    bool Admit(int64_t count);
    uint32_t ReadValue(int width);
    void Refill(int64_t keep);
    void DetectMacBinary();

    TStream* source_ = nullptr;
    int64_t streamStart_ = 0;
    int64_t dataSize_ = 0;
    int64_t position_ = 0;
    const uint8_t* current_ = nullptr;
    std::unique_ptr<uint8_t[]> buffer_;
    int64_t available_ = 0;
    bool stopped_ = false;
    bool eof_ = false;
    bool hasMacBinary_ = false;
    TZdProgress progress_;
};

// A picture reader: the results every format reader fills, the hand-over to a target bitmap
// and the progress events on that bitmap.
class TZdCustomGraphicReadStream : public TZdCustomReadStream {
  public:
    TZdCustomGraphicReadStream();
    ~TZdCustomGraphicReadStream() override;

    // Reads the picture into bitmap (null: the header and descriptive data only). The bitmap's
    // change handler is held back during the load and given back on every path.
    void LoadFromStream(TBitmap* bitmap, TStream& source, int64_t size);

    std::string Comment;
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    int Depth = 0;
    int PaletteCount = 0;
    uint8_t PhysUnit = 0;
    int PhysX = 0;
    int PhysY = 0;

  protected:
    bool DoProgress(int percent) override;
    virtual void ReadImage() = 0;
    // Gives the bitmap its format, size and palette, all pixels zero.
    virtual void SetupBitmap();

    TBitmap* Target() const { return bitmap_; }
    bool NoBitmap() const { return bitmap_ == nullptr; }
    // The 256-entry palette table, made on first use.
    RGBQUAD* Palette();

  private:
    TBitmap* bitmap_ = nullptr;
    std::unique_ptr<RGBQUAD[]> palette_;
};

// Writes through a 64 KiB buffer; large blocks go straight to the stream. A request to write
// nothing sets Stopped, after which nothing more is written.
class TZdCustomWriteStream : public TObject {
  public:
    static constexpr int kBufferSize = 65536;

    TZdCustomWriteStream();
    ~TZdCustomWriteStream() override;
    TZdCustomWriteStream(const TZdCustomWriteStream&) = delete;
    TZdCustomWriteStream& operator=(const TZdCustomWriteStream&) = delete;

    void StartWrite(TStream& target);
    void Write(const void* data, int64_t count);
    void WriteLong(uint32_t value);
    void Flush();
    void FinishWrite();

    void ProgressReset();
    void ProgressStage(int64_t total, int percent);
    void ProgressStep(int64_t count);
    void ProgressEnd();

    bool Stopped() const { return stopped_; }
    int64_t BytesWritten() const { return bytesWritten_; }
    int64_t Pending() const { return pending_; }

  protected:
    virtual bool DoProgress(int percent);

  private:
    TStream* target_ = nullptr;
    std::unique_ptr<uint8_t[]> buffer_;
    int64_t pending_ = 0;
    int64_t bytesWritten_ = 0;
    bool stopped_ = false;
    TZdProgress progress_;
};

// A picture writer over a source bitmap, reporting progress on that bitmap.
class TZdCustomGraphicWriteStream : public TZdCustomWriteStream {
  public:
    // Writes the bitmap; the final flush follows a normal return of the format writer only.
    void SaveToStream(const TBitmap& bitmap, TStream& target);

  protected:
    bool DoProgress(int percent) override;
    virtual void WriteImage() = 0;

    const TBitmap& Source() const { return *bitmap_; }

  private:
    const TBitmap* bitmap_ = nullptr;
};

// Raises the bitmap's progress event as the codec reports: starting at 0 %, running up to 99 %,
// ending above.
void ReportBitmapProgress(const TBitmap* bitmap, int percent);
