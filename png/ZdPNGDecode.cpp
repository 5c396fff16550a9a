/*
 * Decodes the image data of a PNG file into the reader's bitmap and, when one is kept, its mask.
 * ReadImageData creates a TImageDecoder. The decoder picks a row converter from the colour type,
 * bit depth and alpha, checks the size, then pulls compressed bytes from consecutive IDAT chunks
 * through an inflate pipe. Each row is inflated, unfiltered against the row above, passed to
 * OnRowDecode when a password is set, converted to the bitmap's layout and stored. Full-width
 * passes are stored directly and sparser Adam7 passes pixel by pixel. Alpha is stored as 255 minus
 * the file's value.
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "PixelRows.h"
#include "SFunc.h"
#include "ZdPNGChunks.h"
#include "ZdPNGStream.h"

namespace {

// How a row of the file becomes a row of the bitmap (and of the mask). pixels is the row's
// pixel count; mask is null when no mask is kept.
using TRowConverter = void (*)(const uint8_t* source, int pixels, uint8_t* target, uint8_t* mask);

void CopyPacked1(const uint8_t* source, int pixels, uint8_t* target, uint8_t* /*mask*/) {
    // 1-bit and 4-bit PNG rows are packed most significant bits first, as bitmap rows are, so they
    // are copied whole.
    std::memcpy(target, source, static_cast<size_t>(PackedRowBytes(pixels, 1)));
}

void CopyPacked4(const uint8_t* source, int pixels, uint8_t* target, uint8_t* /*mask*/) {
    std::memcpy(target, source, static_cast<size_t>(PackedRowBytes(pixels, 4)));
}

void CopyBytes(const uint8_t* source, int pixels, uint8_t* target, uint8_t* /*mask*/) {
    std::memcpy(target, source, static_cast<size_t>(pixels));
}

// Each 2-bit value becomes a 4-bit index.
void TwoToFour(const uint8_t* source, int pixels, uint8_t* target, uint8_t* /*mask*/) {
    for (int x = 0; x < pixels; x += 2) {
        // The shift brings pixel x into the top two bits and pixel x + 1 into the next two; the
        // cast drops bits shifted past the byte. For byte 0xD8 (values 3, 1, 2, 0), x = 0 gives
        // 0x31, and x = 2 shifts to 0x80 and gives 0x20.
        const uint8_t pair = source[x / 4] << (x % 4 * 2);
        target[x / 2] = static_cast<uint8_t>((pair >> 6) << 4 | ((pair >> 4) & 3));
    }
    if (pixels % 2 != 0)
        target[pixels / 2] &= 0xF0;
}

void HighBytes(const uint8_t* source, int pixels, uint8_t* target, uint8_t* /*mask*/) {
    for (int x = 0; x < pixels; ++x)
        target[x] = source[2 * x];
}

template <int SampleBytes>
void GrayAlpha(const uint8_t* source, int pixels, uint8_t* target, uint8_t* mask) {
    for (int x = 0; x < pixels; ++x) {
        const uint8_t* pixel = source + 2 * SampleBytes * x;
        target[x] = pixel[0];
        if (mask != nullptr)
            mask[x] = static_cast<uint8_t>(255 - pixel[SampleBytes]);
    }
}

template <int SampleBytes, bool Alpha>
void Colour(const uint8_t* source, int pixels, uint8_t* target, uint8_t* mask) {
    constexpr int kStep = (Alpha ? 4 : 3) * SampleBytes;
    for (int x = 0; x < pixels; ++x) {
        const uint8_t* pixel = source + kStep * x;
        // File order is red, green, blue and bitmap order is blue, green, red. With 16-bit
        // samples, pixel[n × SampleBytes] is the high byte of sample n.
        target[3 * x] = pixel[2 * SampleBytes];
        target[3 * x + 1] = pixel[SampleBytes];
        target[3 * x + 2] = pixel[0];
        if (Alpha && mask != nullptr)
            mask[x] = static_cast<uint8_t>(255 - pixel[3 * SampleBytes]);
    }
}

// BitCount is the bitmap's bits per pixel, Depth the value reported to the caller, and
// BitsPerPixel the width of one pixel in the file's rows, which sets the row size and filter step.
// For 16-bit RGBA these are 24, 48 and 64.
struct TImageFormat {
    int BitCount = 0;
    int Depth = 0;
    int BitsPerPixel = 0;
    TRowConverter Convert = nullptr;
};

// Gray levels and palette indices of up to 8 bits are bitmap indices alike.
std::optional<TImageFormat> IndexFormat(int depth) {
    switch (depth) {
        case 1:
            return TImageFormat{1, 1, 1, CopyPacked1};
        case 2:
            // 2-bit values have no bitmap layout of their own, so they are widened to 4-bit
            // indices.
            return TImageFormat{4, 2, 2, TwoToFour};
        case 4:
            return TImageFormat{4, 4, 4, CopyPacked4};
        case 8:
            return TImageFormat{8, 8, 8, CopyBytes};
        default:
            return std::nullopt;
    }
}

TImageFormat GrayFormat(int depth, bool alpha) {
    if (alpha) {
        // Alpha needs 8 or 16 bits per sample; lower depths and any other value are refused.
        if (depth < 8)
            throw EZdPNG(ZdPNGMessage::kAlphaDepth);
        if (depth == 8)
            return {8, 8, 16, GrayAlpha<1>};
        if (depth == 16)
            return {8, 16, 32, GrayAlpha<2>};
        throw EZdPNG(ZdPNGMessage::kGrayDepth);
    }
    if (depth == 16)
        return {8, 16, 16, HighBytes};
    if (const std::optional<TImageFormat> format = IndexFormat(depth))
        return *format;
    throw EZdPNG(ZdPNGMessage::kGrayDepth);
}

TImageFormat ColourFormat(int depth, bool alpha) {
    if (depth == 8)
        return alpha ? TImageFormat{24, 24, 32, Colour<1, true>}
                     : TImageFormat{24, 24, 24, Colour<1, false>};
    if (depth == 16)
        return alpha ? TImageFormat{24, 48, 64, Colour<2, true>}
                     : TImageFormat{24, 48, 48, Colour<2, false>};
    throw EZdPNG(ZdPNGMessage::kColorDepth);
}

TImageFormat PaletteFormat(int depth) {
    if (const std::optional<TImageFormat> format = IndexFormat(depth))
        return *format;
    throw EZdPNG(ZdPNGMessage::kColorDepth);
}

TImageFormat ImageFormat(int colorType, int depth, bool alpha) {
    if (colorType == kColorGray)
        return GrayFormat(depth, alpha);
    if (colorType == kColorRGB)
        return ColourFormat(depth, alpha);
    // Any colour type other than gray or RGB is handled as palette, and its depth is checked as an
    // index depth.
    return PaletteFormat(depth);
}

// Puts pixel k of a converted pass row at column x of a bitmap row.
void PlacePixel(int bitCount, const uint8_t* row, int k, uint8_t* target, int x) {
    switch (bitCount) {
        case 1: {
            // k counts pixels of the pass row and x counts columns of the bitmap row. The target
            // bit or nibble is set or cleared without touching its neighbours. Any other bit count
            // is 24-bit and copies three bytes.
            const int bit = row[k / 8] >> (7 - k % 8) & 1;
            const auto mask = static_cast<uint8_t>(0x80 >> (x % 8));
            target[x / 8] =
                static_cast<uint8_t>(bit ? target[x / 8] | mask : target[x / 8] & ~mask);
            break;
        }
        case 4: {
            const int nibble = row[k / 2] >> (k % 2 == 0 ? 4 : 0) & 15;
            uint8_t& byte = target[x / 2];
            byte = static_cast<uint8_t>(x % 2 == 0 ? (byte & 0x0F) | nibble << 4
                                                   : (byte & 0xF0) | nibble);
            break;
        }
        case 8:
            target[x] = row[k];
            break;
        default:
            std::memcpy(target + 3 * x, row + 3 * k, 3);
            break;
    }
}

// A buffer of bytes that the decoder may read a little past without harm.
std::unique_ptr<uint8_t[]> RowBuffer(int64_t bytes) {
    // make_unique for an array value-initialises it, so the 16 spare bytes are zero.
    return std::make_unique<uint8_t[]>(static_cast<size_t>(bytes) + 16);
}

}  // namespace

// Inflates, unfilters and stores the rows of the image data, pass by pass.
class TZdPNGReadStream::TImageDecoder {
  public:
    explicit TImageDecoder(TZdPNGReadStream& reader) : reader_(reader) {}

    // Runs on every exit, including an exception from Decode, so the inflate state is released.
    ~TImageDecoder() {
        pipe_.InflateReset();
        pipe_.InflateEnd();
    }

    void Decode() {
        Prepare();
        // Prepare runs first so that an unsupported format or an oversized picture is refused
        // before the inflate state and the bitmap are set up.
        if (pipe_.InflateBegin() != 0)
            throw EZdPNG(ZdPNGMessage::kZlib);
        pipe_.SupplyInput = [this](TInflatePipe& pipe) { return SupplyInput(pipe); };
        reader_.SetupBitmap();
        AllocateRows();
        reader_.ProgressStage(1, RowTotal(reader_.Height, reader_.Interlace != 0), 98);
        if (reader_.Interlace == 0) {
            DecodePass(kFullPass);
        } else {
            // After a pass ends early, the remaining passes are not read.
            for (const TZdPNGPass& pass : kAdam7Passes)
                if (!DecodePass(pass))
                    break;
        }
    }

  private:
    void Prepare() {
        const bool alpha = reader_.HasAlpha;
        format_ = ImageFormat(reader_.colorType_, reader_.bitDepth_, alpha);
        reader_.BitCount = format_.BitCount;
        reader_.Depth = format_.Depth;
        const uint32_t width = reader_.fileWidth_;
        const uint32_t height = reader_.fileHeight_;
        // Zero sizes and sizes beyond the int range are refused because the bitmap and pass
        // arithmetic use int.
        if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
            throw EZdPNG(ZdPNGMessage::kSize);
        // The bitmap and the mask (a byte per pixel, made for alpha channels and palette alpha)
        // must fit the size the program opens: refused here, before anything is made.
        OpenedPixelBlockSize(width, height,
                             PixelFormatBits(BitCountToPixelFormat(format_.BitCount)), "PNG");
        if (alpha || reader_.paletteAlphaRead_)
            OpenedPixelBlockSize(width, height, 8, "PNG");
        // bpp_ is the byte distance the filters look back, at least 1: 64 bits per pixel give 8,
        // and 2 bits give 1.
        bpp_ = std::max(1, (format_.BitsPerPixel + 7) / 8);
    }

    void AllocateRows() {
        const int width = reader_.Width;
        // One extra byte holds the filter type that leads every row.
        const int64_t rowBytes = PackedRowBytes(width, format_.BitsPerPixel) + 1;
        current_ = RowBuffer(rowBytes);
        previous_ = RowBuffer(rowBytes);
        // The converted row and mask row are used only when pixels are scattered to their columns,
        // which happens only in interlaced passes.
        if (reader_.Interlace != 0) {
            converted_ = RowBuffer(DIBRowBytes(width, format_.BitCount));
            maskRow_ = RowBuffer(width);
        }
    }

    int SupplyInput(TInflatePipe& pipe) {
        TZdPNGReadStream& r = reader_;
        // Empty IDAT chunks are valid: step over them to the next one.
        while (r.chunkLeft_ == 0) {
            // This first read consumes the CRC of the chunk just finished, then the next length
            // and type are read. A negative length, a chunk other than IDAT, end of stream or a
            // stop ends the input with −1.
            r.ReadLong();
            const auto length = static_cast<int32_t>(r.ReadLong());
            const uint32_t type = r.ReadLong();
            if (r.Eof() || r.Stopped() || type != kIDAT || length < 0)
                return -1;
            r.chunkLeft_ = length;
        }
        // Each call hands at most one input buffer to the pipe; the rest of the chunk is supplied
        // on later calls.
        const int64_t count = std::min<int64_t>(r.chunkLeft_, TInflatePipe::kInputSize);
        r.ChunkBuffer(pipe.InputBuffer(), count);
        if (r.Eof() || r.Stopped())
            return -1;
        pipe.SetInput(pipe.InputBuffer(), count);
        return 0;
    }

    // Returns false when the reading was stopped.
    bool DecodePass(const TZdPNGPass& pass) {
        const int columns = pass.Columns(reader_.Width);
        const int rows = pass.Rows(reader_.Height);
        // Passes with no pixels, in a picture narrower or shorter than the pass grid, are skipped
        // without reading anything.
        if (columns == 0 || rows == 0)
            return true;
        const int64_t rowBytes = PackedRowBytes(columns, format_.BitsPerPixel) + 1;
        // The first row of each pass is unfiltered against zeros because it has no row above it in
        // that pass.
        std::memset(previous_.get(), 0, static_cast<size_t>(rowBytes));
        const bool transform = !reader_.activePassword_.empty() && reader_.OnRowDecode;
        for (int k = 0; k < rows; ++k) {
            ReadRow(rowBytes);
            if (transform) {
                // The row is kept as the previous one before the transform changes it in place,
                // because the next row was filtered against the transformed bytes.
                std::memcpy(previous_.get(), current_.get(), static_cast<size_t>(rowBytes));
                reader_.OnRowDecode(&reader_, current_.get() + 1, reader_.activePassword_,
                                    rowIndex_, static_cast<int>(rowBytes - 1));
                StoreRow(pass, columns, pass.YStart + k * pass.YStep);
            } else {
                StoreRow(pass, columns, pass.YStart + k * pass.YStep);
                // Swapping makes the row just stored the previous one without copying.
                std::swap(current_, previous_);
            }
            ++rowIndex_;
            // Progress is reported every fourth row (indices 2, 6, 10 …), or every row for
            // pictures under 4 rows high. rowIndex_ keeps counting across passes.
            if (rowIndex_ % 4 == 2 || reader_.Height < 4)
                reader_.ProgressStep(rowIndex_);
            if (reader_.Stopped() || reader_.Eof())
                return false;
        }
        return true;
    }

    void ReadRow(int64_t rowBytes) {
        uint8_t* row = current_.get();
        // A filter type above Paeth (4) is refused as a read error, as is an inflate failure.
        if (pipe_.InflateRead(row, rowBytes) < 0 || row[0] > pngFilterPaeth)
            throw EZdPNG(ZdPNGMessage::kReadError);
        UnfilterRow(static_cast<TZdPNGFilter>(row[0]), row + 1, previous_.get() + 1,
                    static_cast<size_t>(rowBytes - 1), bpp_);
    }

    void StoreRow(const TZdPNGPass& pass, int columns, int y) {
        TBitmap& bitmap = *reader_.Target();
        // A null mask_ means no mask is kept, so the converters get null and skip alpha.
        uint8_t* maskTarget = reader_.mask_ != nullptr ? reader_.mask_->ScanLine(y) : nullptr;
        if (pass.XStep == 1) {
            format_.Convert(current_.get() + 1, columns, bitmap.ScanLine(y), maskTarget);
            return;
        }
        // Sparse passes convert into converted_ first, then PlacePixel moves each pixel to its
        // column.
        format_.Convert(current_.get() + 1, columns, converted_.get(),
                        maskTarget != nullptr ? maskRow_.get() : nullptr);
        uint8_t* target = bitmap.ScanLine(y);
        for (int k = 0; k < columns; ++k) {
            const int x = pass.XStart + k * pass.XStep;
            PlacePixel(format_.BitCount, converted_.get(), k, target, x);
            if (maskTarget != nullptr)
                maskTarget[x] = maskRow_[static_cast<size_t>(k)];
        }
    }

    TZdPNGReadStream& reader_;
    TImageFormat format_;
    int bpp_ = 1;
    int rowIndex_ = 0;
    TInflatePipe pipe_;
    std::unique_ptr<uint8_t[]> current_;
    std::unique_ptr<uint8_t[]> previous_;
    std::unique_ptr<uint8_t[]> converted_;
    std::unique_ptr<uint8_t[]> maskRow_;
};

void TZdPNGReadStream::ReadImageData() {
    // Both BeforeImage and a non-negative chunkLeft_ are needed to go on; otherwise nothing is
    // marked.
    if (!BeforeImage() || chunkLeft_ < 0)
        return;
    // imageDone_ is set before the checks below, so it holds even when there is no bitmap or no
    // header, or when decoding throws.
    imageDone_ = true;
    // Without a bitmap (header reading), or before any header, there is nothing to decode into.
    if (NoBitmap() || !headerSeen_)
        return;
    {
        // The decoder's scope ends the inflate state before the final progress stage is reported.
        TImageDecoder decoder(*this);
        decoder.Decode();
    }
    // imageDecoded_ is set only when Decode returned without throwing.
    imageDecoded_ = true;
    ProgressStage(0, 0, 0);
}
