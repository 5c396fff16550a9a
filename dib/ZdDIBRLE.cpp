// The RLE8 and RLE4 codecs of DIB records.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RLEDecoder.h"
#include "ZdDIBInternal.h"

namespace ZdDIB {

namespace {

// The fixed traits of one RLE flavour: its depth, its compression, the names of its two
// codecs, the numbers that the decoder's failed checks report and the encoder's longest run.
struct TFlavour {
    int Bits;
    uint32_t Compression;
    const char* Decoder;
    const char* Encoder;
    std::array<int, 4> Faults;  // end of line, delta, absolute, run
    int Limit;
};

constexpr TFlavour kRLE8{
    8, BI_RLE8, "Convert8BitRLETo8BitRGB", "Convert8BitRGBTo8BitRLE", {1, 2, 3, 4}, 255};
constexpr TFlavour kRLE4{
    4, BI_RLE4, "Convert4BitRLETo4BitRGB", "Convert4BitRGBTo4BitRLE", {5, 6, 7, 8}, 127};

[[noreturn]] void BadType(const char* name) {
    throw EZdDIBBadDIBType(std::string(name) + ": Invalid Bitcount & Compression Combination");
}

TZdDIBInfos Expand(const TZdDIBInfos& source, bool useFMO, const TFlavour& flavour) {
    const BITMAPINFOHEADER& h = source.Header;
    if (h.biBitCount != flavour.Bits || h.biCompression != flavour.Compression)
        BadType(flavour.Decoder);
    const int64_t rows = RowCount(h);
    const int64_t size = BytesPerRow(h.biWidth, flavour.Bits) * rows;
    if (h.biWidth <= 0 || rows == 0 || size > kMaxPixelBytes)
        throw EZdDIBInvalidDIB(std::string(flavour.Decoder) + ": Bitmap is Too Big");
    TZdDIBInfos target = source.Described();
    target.Memory = GetMemory(size, useFMO);
    const size_t codes =
        std::min(static_cast<size_t>(std::max(source.ImageSize, 0)), source.Memory.Size());
    const TRLEFault fault = ExpandRLE(
        source.Bits(), codes, {target.Bits(), h.biWidth, rows, flavour.Bits}, TRLEPolicy::Strict);
    if (fault != TRLEFault::None)
        throw EZdDIBInvalidDIB(std::string(flavour.Decoder) + ": Bad RLE Data " +
                               std::to_string(flavour.Faults[static_cast<size_t>(fault) - 1]));
    target.ImageSize = static_cast<int32_t>(size);
    target.Header.biCompression = BI_RGB;
    target.Header.biSizeImage = 0;
    // RLE rows run from the bottom up whatever the sign of the height.
    target.Header.biHeight = static_cast<int32_t>(rows);
    return target;
}

// The output of an encoder, bounded by the picture's uncompressed size: every write first
// checks the room it needs (keeping room for the final codes), and a picture that does not
// fit is refused.
class TCodeWriter {
  public:
    TCodeWriter(int64_t capacity, const char* name) : capacity_(capacity), name_(name) {}

    void Run(int count, uint8_t value) {
        Need(6);
        Put({static_cast<uint8_t>(count), value});
    }
    void Absolute(int count, const uint8_t* bytes, int length) {
        Need(((length + 1) & ~1) + 6);
        Put({0, static_cast<uint8_t>(count)});
        codes_.insert(codes_.end(), bytes, bytes + length);
        if (length % 2 != 0)
            codes_.push_back(0);
    }
    void EndOfLine() {
        Need(4);
        Put({0, 0});
    }
    void EndOfBitmap() {
        Need(2);
        Put({0, 1});
    }
    const std::vector<uint8_t>& Codes() const { return codes_; }

  private:
    void Need(int64_t bytes) const {
        if (capacity_ - static_cast<int64_t>(codes_.size()) < bytes)
            throw EZdDIBCompressionFailed(std::string(name_) + ": Compression Failed");
    }
    void Put(std::initializer_list<uint8_t> bytes) { codes_.insert(codes_.end(), bytes); }

    int64_t capacity_;
    const char* name_;
    std::vector<uint8_t> codes_;
};

// Encodes rows of bytes (RLE4: pixel pairs) with runs of equal bytes and literal blocks of
// bytes that differ from their neighbours.
class TEncoder {
  public:
    TEncoder(const TZdDIBInfos& source, const TFlavour& flavour)
        : source_(source),
          flavour_(flavour),
          width_(source.Header.biWidth),
          rowSize_(BytesPerRow(width_, flavour.Bits)),
          rows_(RowCount(source.Header)),
          out_(rowSize_ * rows_, flavour.Encoder) {}

    TZdDIBInfos Encode(bool useFMO) {
        const int64_t rowBytes = flavour_.Bits == 8 ? width_ : (width_ + 1) / 2;
        const bool bottomUp = source_.Header.biHeight > 0;
        for (int64_t k = 0; k < rows_; ++k) {
            const int64_t stored = bottomUp ? k : rows_ - 1 - k;
            EncodeRow(source_.Bits() + stored * rowSize_, rowBytes);
        }
        out_.EndOfBitmap();
        const std::vector<uint8_t>& codes = out_.Codes();
        TZdDIBInfos target = source_.Described();
        target.Memory = GetMemory(static_cast<int64_t>(codes.size()), useFMO);
        std::memcpy(target.Bits(), codes.data(), codes.size());
        target.ImageSize = static_cast<int32_t>(codes.size());
        target.Header.biSizeImage = static_cast<uint32_t>(codes.size());
        target.Header.biHeight = static_cast<int32_t>(rows_);
        target.Header.biCompression = flavour_.Compression;
        return target;
    }

  private:
    enum class TState { Empty, One, Run, Literal };

    void EncodeRow(const uint8_t* row, int64_t bytes) {
        x_ = 0;
        TState state = TState::Empty;
        for (int64_t i = 0; i < bytes; ++i) {
            const uint8_t p = row[i];
            switch (state) {
                case TState::Empty:
                    state = Start(p);
                    break;
                case TState::One:
                    if (p == pending_[0]) {
                        count_ = 2;
                        state = TState::Run;
                    } else {
                        pending_[1] = p;
                        length_ = 2;
                        state = TState::Literal;
                    }
                    break;
                case TState::Run:
                    if (count_ < flavour_.Limit && p == pending_[0]) {
                        ++count_;
                    } else {
                        EmitRun(count_, pending_[0]);
                        state = Start(p);
                    }
                    break;
                case TState::Literal:
                    state = ExtendLiteral(p);
                    break;
            }
        }
        if (state == TState::One)
            EmitRun(1, pending_[0]);
        else if (state == TState::Run)
            EmitRun(count_, pending_[0]);
        else if (state == TState::Literal)
            EmitLiteral();
        out_.EndOfLine();
    }

    TState Start(uint8_t p) {
        pending_[0] = p;
        length_ = 1;
        return TState::One;
    }

    TState ExtendLiteral(uint8_t p) {
        const uint8_t last = pending_[static_cast<size_t>(length_ - 1)];
        if (length_ < flavour_.Limit && p != last) {
            pending_[static_cast<size_t>(length_++)] = p;
            return TState::Literal;
        }
        if (p == last) {
            // The repeated byte leaves the literal and starts a run of two.
            --length_;
            EmitLiteral();
            pending_[0] = p;
            count_ = 2;
            return TState::Run;
        }
        EmitLiteral();
        return Start(p);
    }

    // RLE4 counts pixels, and the last byte of an odd row holds only one.
    int Pixels(int bytes) const {
        return flavour_.Bits == 8 ? bytes
                                  : static_cast<int>(std::min<int64_t>(2 * bytes, width_ - x_));
    }

    void EmitRun(int count, uint8_t value) {
        const int pixels = Pixels(count);
        out_.Run(pixels, value);
        x_ += pixels;
    }

    // Literals too short for an absolute block (RLE8: 1 or 2 bytes, RLE4: 1) go out as runs of
    // one byte each.
    void EmitLiteral() {
        const int length = length_;
        if (length <= 0)
            throw EAssertionFailed(std::string(flavour_.Encoder) + ": WriteAbsolute Error", "ZdDIB",
                                   __LINE__);
        const int shortest = flavour_.Bits == 8 ? 3 : 2;
        if (length < shortest) {
            for (int i = 0; i < length; ++i)
                EmitRun(1, pending_[static_cast<size_t>(i)]);
            return;
        }
        const int pixels = Pixels(length);
        out_.Absolute(pixels, pending_.data(), length);
        x_ += pixels;
    }

    const TZdDIBInfos& source_;
    const TFlavour& flavour_;
    int64_t width_;
    int64_t rowSize_;
    int64_t rows_;
    TCodeWriter out_;
    std::array<uint8_t, 255> pending_{};
    int length_ = 0;
    int count_ = 0;
    int64_t x_ = 0;  // pixels coded in the row
};

TZdDIBInfos Compress(const TZdDIBInfos& source, bool useFMO, const TFlavour& flavour) {
    if (source.Header.biBitCount != flavour.Bits || source.Header.biCompression != BI_RGB)
        BadType(flavour.Encoder);
    return TEncoder(source, flavour).Encode(useFMO);
}

}  // namespace

TZdDIBInfos Convert8BitRLETo8BitRGB(const TZdDIBInfos& source, bool useFMO) {
    return Expand(source, useFMO, kRLE8);
}

TZdDIBInfos Convert4BitRLETo4BitRGB(const TZdDIBInfos& source, bool useFMO) {
    return Expand(source, useFMO, kRLE4);
}

TZdDIBInfos Convert8BitRGBTo8BitRLE(const TZdDIBInfos& source, bool useFMO) {
    return Compress(source, useFMO, kRLE8);
}

TZdDIBInfos Convert4BitRGBTo4BitRLE(const TZdDIBInfos& source, bool useFMO) {
    return Compress(source, useFMO, kRLE4);
}

}  // namespace ZdDIB
