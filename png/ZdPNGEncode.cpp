/*
 * Encodes the writer's source bitmap as PNG image data. WriteImageData runs a TImageEncoder, which
 * handles each row of each pass in turn. A row is first converted from the bitmap's layout
 * (indexed 1, 4 or 8 bits, or 15-, 16-, 24- or 32-bit colour) to PNG layout, into gray when asked,
 * with the mask written as alpha. It then goes to OnRowEncode when rows are transformed, gets a
 * filter, and is compressed into IDAT chunks by one deflate pipe or by several threads. Each row
 * is filtered against the previous unfiltered row of the same pass.
 */
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "SFunc.h"
#include "ZdPNGChunks.h"
#include "ZdPNGStream.h"

namespace {

// FilterType 0 asks for a filter chosen per row by RowScore.
constexpr int kAdaptiveFilter = 0;

inline int Gray(int red, int green, int blue) {
    // The weights sum to 256, so white (255, 255, 255) stays 255 and black stays 0.
    return (red * 77 + green * 150 + blue * 29) / 256;
}

inline int Widen5(int value) {
    // Widens a 5-bit channel to 8 bits by repeating its high bits: 31 gives 248 + 7 = 255, and 0
    // gives 0.
    return value * 8 + value / 4;
}

inline int Widen6(int value) {
    // Widens 6 bits the same way: 63 gives 252 + 3 = 255.
    return value * 4 + value / 16;
}

// The red, green and blue of column x of a 15-, 16-, 24- or 32-bit row.
inline void ColourAt(int bits, const uint8_t* row, int x, int& red, int& green, int& blue) {
    if (bits == 15 || bits == 16) {
        // The word is little-endian. 15-bit pixels are 5-5-5 with red in bits 10–14; 16-bit pixels
        // are 5-6-5 with red in bits 11–15.
        const int word = row[2 * x] | row[2 * x + 1] << 8;
        if (bits == 15) {
            red = Widen5(word >> 10 & 31);
            green = Widen5(word >> 5 & 31);
        } else {
            red = Widen5(word >> 11 & 31);
            green = Widen6(word >> 5 & 63);
        }
        blue = Widen5(word & 31);
        return;
    }
    // Bytes run blue, green, red; the fourth byte of a 32-bit pixel is skipped.
    const uint8_t* pixel = row + (bits == 32 ? 4 : 3) * x;
    blue = pixel[0];
    green = pixel[1];
    red = pixel[2];
}

// The palette index of column x of a 1-, 4- or 8-bit row.
inline int IndexAt(int bits, const uint8_t* row, int x) {
    if (bits == 1)
        return row[x / 8] >> (7 - x % 8) & 1;
    if (bits == 4)
        return row[x / 2] >> (x % 2 == 0 ? 4 : 0) & 15;
    return row[x];
}

// Stores value at position k of a row packed at depth bits (1, 4 or 8).
inline void PutPacked(int bits, uint8_t* row, int k, int value) {
    if (bits == 1)
        row[k / 8] = static_cast<uint8_t>(row[k / 8] | (value & 1) << (7 - k % 8));
    else if (bits == 4)
        row[k / 2] = static_cast<uint8_t>(row[k / 2] | (value & 15) << (k % 2 == 0 ? 4 : 0));
    else
        row[k] = static_cast<uint8_t>(value);
}

std::unique_ptr<uint8_t[]> RowBuffer(int64_t bytes) {
    return std::make_unique<uint8_t[]>(static_cast<size_t>(bytes) + 16);
}

}  // namespace

// Scores a filtered row by its byte histogram. It returns −1 when the row has at most 8 distinct
// values or one value fills at least 90 % of it; otherwise fewer distinct values and heavier top
// counts score higher. For n = 300 with 20 distinct values and top counts 100, 50 and 30 at 8
// bits: spread is 300 / 1.5 / 20 = 10, and the score is 10 000 + 180 / 300 × 1000 = 10 600.
int64_t RowScore(const uint8_t* row, int64_t n, int bitsPerPixel) {
    std::array<int64_t, 256> counts{};
    for (int64_t i = 0; i < n; ++i)
        ++counts[row[i]];
    int64_t distinct = 0;
    int64_t top1 = 0;
    int64_t top2 = 0;
    int64_t top3 = 0;
    for (int64_t count : counts) {
        if (count == 0)
            continue;
        ++distinct;
        // Ties go to the higher rank: a count equal to top1 pushes the old top1 down.
        if (count >= top1) {
            top3 = top2;
            top2 = top1;
            top1 = count;
        } else if (count >= top2) {
            top3 = top2;
            top2 = count;
        } else if (count > top3) {
            top3 = count;
        }
    }
    if (distinct <= 8 || top1 * 100 >= 90 * n)
        return -1;
    const double length = static_cast<double>(n);
    const double spread = length / 1.5 / static_cast<double>(distinct);
    // Below 8 bits per pixel only the two top counts weigh in, and the spread is weighted 1500
    // instead of 1000.
    if (bitsPerPixel < 8)
        return static_cast<int64_t>(std::trunc(spread * 1500 + (top1 + top2) / length * 1000));
    return static_cast<int64_t>(std::trunc(spread * 1000 + (top1 + top2 + top3) / length * 1000));
}

// Converts, filters and compresses the rows of the picture, pass by pass.
class TZdPNGWriteStream::TImageEncoder {
  public:
    explicit TImageEncoder(TZdPNGWriteStream& writer) : writer_(writer) {}

    void Encode() {
        const TBitmap& bitmap = writer_.Source();
        width_ = bitmap.Width();
        height_ = bitmap.Height();
        AllocateRows();
        BuildGrayMap();
        // Levels outside 0 to 9 become −1, the compressor's default.
        const int level = writer_.CompressionLevel >= 0 && writer_.CompressionLevel <= 9
                              ? writer_.CompressionLevel
                              : -1;
        const auto writeChunk = [this](const uint8_t* data, int64_t count) {
            writer_.WriteChunk(kIDAT, data, count);
            return 0;
        };
        // The thread count is chosen from the total size of the filtered data; with one thread the
        // single pipe is used.
        const int threads = ParallelDeflateThreads(ImageDataSize());
        parallel_ = threads > 1;
        if (parallel_) {
            blocks_.FlushOutput = writeChunk;
            blocks_.Begin(level, writer_.IDATSize(), threads);
        } else {
            pipe_.FlushOutput = writeChunk;
            pipe_.DeflateBegin(level, writer_.IDATSize());
        }
        writer_.ProgressStage(RowTotal(height_, writer_.interlaced_), 0);
        try {
            EncodePasses();
        } catch (...) {
            // What was compressed still goes out; a second failure must not hide the first.
            try {
                FinishCompression();
            } catch (...) {
            }
            throw;
        }
        FinishCompression();
    }

  private:
    // The filtered rows of every pass, filter bytes included.
    int64_t ImageDataSize() const {
        int64_t size = 0;
        // Interlaced pictures sum all the Adam7 passes; a pass counts only when it has columns.
        for (const TZdPNGPass& pass :
             writer_.interlaced_ ? std::vector<TZdPNGPass>(kAdam7Passes.begin(), kAdam7Passes.end())
                                 : std::vector<TZdPNGPass>{kFullPass})
            if (pass.Columns(width_) > 0)
                size += pass.Rows(height_) *
                        (PackedRowBytes(pass.Columns(width_), writer_.bitsPerPixel_) + 1);
        return size;
    }

    int Compress(const uint8_t* data, int64_t count) {
        return parallel_ ? blocks_.Write(data, count) : pipe_.DeflateWrite(data, count);
    }

    // The compressor's result does not count: a failure was reported by its row already.
    void FinishCompression() {
        if (parallel_)
            blocks_.Finish();
        else
            pipe_.DeflateFinish();
    }

    void AllocateRows() {
        // The buffers must hold both the packed PNG row and a whole bitmap row, 4-byte padding
        // included, because ConvertRow may copy the bitmap row whole. The extra byte is the filter
        // type.
        const int64_t longest =
            std::max(PackedRowBytes(width_, writer_.bitsPerPixel_),
                     DIBRowBytes(width_,
                                 writer_.pngBits_ > 8 ? writer_.sourceBits_ : writer_.pngBits_)) +
            1;
        current_ = RowBuffer(longest);
        previous_ = RowBuffer(longest);
        best_ = RowBuffer(longest);
        candidate_ = RowBuffer(longest);
    }

    void BuildGrayMap() {
        for (int i = 0; i < 256; ++i)
            grayMap_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        // Only gray output from an indexed source needs the map; otherwise every index maps to
        // itself.
        if (!writer_.grayMode_ || writer_.sourceBits_ > 8)
            return;
        const HPALETTE& palette = writer_.palette_;
        const int count = std::min(PaletteSize(palette), 256);
        if (count == 0)
            return;
        const auto weight = [&](int i) {
            const TPaletteEntry& e = palette->palPalEntry[static_cast<size_t>(i)];
            return e.peRed * 77 + e.peGreen * 150 + e.peBlue * 29;
        };
        if (writer_.sourceBits_ == 1) {
            // For 1-bit sources the map holds only a flag: 255 when entry 1 is darker than entry
            // 0. The converters use it to invert the bits.
            grayMap_[0] = count >= 2 && weight(1) < weight(0) ? 255 : 0;
            return;
        }
        // Weights reach 255 × 256 = 65 280, so dividing by 256 gives an 8-bit level and dividing
        // by 4096 a 4-bit one (0 … 15).
        const int divisor = writer_.sourceBits_ == 4 ? 4096 : 256;
        for (int i = 0; i < count; ++i)
            grayMap_[static_cast<size_t>(i)] = static_cast<uint8_t>(weight(i) / divisor);
    }

    void EncodePasses() {
        if (!writer_.interlaced_) {
            EncodePass(kFullPass);
            return;
        }
        for (const TZdPNGPass& pass : kAdam7Passes)
            EncodePass(pass);
    }

    void EncodePass(const TZdPNGPass& pass) {
        const int columns = pass.Columns(width_);
        const int rows = pass.Rows(height_);
        if (columns == 0 || rows == 0)
            return;
        const int64_t rowBytes = PackedRowBytes(columns, writer_.bitsPerPixel_);
        // The first row of each pass is filtered against zeros, filter-byte slot included.
        std::memset(previous_.get(), 0, static_cast<size_t>(rowBytes) + 1);
        for (int k = 0; k < rows; ++k) {
            const int y = pass.YStart + k * pass.YStep;
            ConvertRow(pass, columns, y, rowBytes);
            // The transform works on the converted row before filtering, so the decoder unfilters
            // first and undoes the transform afterwards.
            if (writer_.RowsTransformed())
                writer_.OnRowEncode(&writer_, current_.get() + 1, writer_.Password, rowIndex_,
                                    static_cast<int>(rowBytes));
            const uint8_t* chosen = ChooseRowFilter(rowBytes);
            if (Compress(chosen, rowBytes + 1) < 0)
                throw EZdPNG(ZdPNGMessage::kWriteError);
            // The unfiltered row becomes the previous row for the next one; the filtered copy
            // stays in best_.
            std::swap(current_, previous_);
            ++rowIndex_;
            if (rowIndex_ % 4 == 2 || height_ < 4)
                writer_.ProgressStep(rowIndex_);
        }
    }

    void ConvertRow(const TZdPNGPass& pass, int columns, int y, int64_t rowBytes) {
        const TBitmap& bitmap = writer_.Source();
        const uint8_t* source = bitmap.ScanLine(y);
        const uint8_t* mask = writer_.hasAlpha_ ? writer_.AlphaBitmap->ScanLine(y) : nullptr;
        uint8_t* out = current_.get() + 1;
        const int bits = writer_.sourceBits_;
        // Full-width rows that need no change are copied byte for byte: 1-bit rows whether gray or
        // not, and indexed rows of up to 8 bits when not gray.
        if (pass.XStep == 1 && (bits == 1 || (bits <= 8 && !writer_.grayMode_))) {
            std::memcpy(out, source, static_cast<size_t>(DIBRowBytes(width_, bits)));
            // In gray, a 1-bit row whose palette runs from light to dark is inverted whole.
            if (writer_.grayMode_)
                for (int64_t i = 0; i < rowBytes; ++i)
                    out[i] = static_cast<uint8_t>(out[i] ^ grayMap_[0]);
            return;
        }
        std::memset(out, 0, static_cast<size_t>(rowBytes));
        if (bits <= 8)
            ConvertIndices(pass, columns, source, mask, out);
        else
            ConvertColours(pass, columns, source, mask, out);
    }

    void ConvertIndices(const TZdPNGPass& pass, int columns, const uint8_t* source,
                        const uint8_t* mask, uint8_t* out) const {
        const int bits = writer_.sourceBits_;
        const bool gray = writer_.grayMode_;
        // invert is 1 when grayMap_ flags a 1-bit palette running from light to dark.
        const int invert = bits == 1 && grayMap_[0] == 255 ? 1 : 0;
        for (int k = 0; k < columns; ++k) {
            const int x = pass.XStart + k * pass.XStep;
            const int index = IndexAt(bits, source, x);
            if (!gray) {
                PutPacked(bits, out, k, index);
            } else if (bits == 1) {
                PutPacked(1, out, k, index ^ invert);
            } else if (mask == nullptr) {
                PutPacked(bits, out, k, grayMap_[static_cast<size_t>(index)]);
            } else {
                // With a mask, gray output is 8-bit gray plus alpha, two bytes per pixel, where
                // alpha is 255 minus the mask.
                out[2 * k] = grayMap_[static_cast<size_t>(index)];
                out[2 * k + 1] = static_cast<uint8_t>(255 - mask[x]);
            }
        }
    }

    void ConvertColours(const TZdPNGPass& pass, int columns, const uint8_t* source,
                        const uint8_t* mask, uint8_t* out) const {
        const int bits = writer_.sourceBits_;
        const bool gray = writer_.grayMode_;
        // Bytes per pixel are 1 for gray or 3 for RGB, plus 1 for alpha, which is the last byte.
        const int step = (gray ? 1 : 3) + (mask != nullptr ? 1 : 0);
        for (int k = 0; k < columns; ++k) {
            const int x = pass.XStart + k * pass.XStep;
            int red;
            int green;
            int blue;
            ColourAt(bits, source, x, red, green, blue);
            uint8_t* pixel = out + step * k;
            if (gray) {
                pixel[0] = static_cast<uint8_t>(Gray(red, green, blue));
            } else {
                pixel[0] = static_cast<uint8_t>(red);
                pixel[1] = static_cast<uint8_t>(green);
                pixel[2] = static_cast<uint8_t>(blue);
            }
            if (mask != nullptr)
                pixel[step - 1] = static_cast<uint8_t>(255 - mask[x]);
        }
    }

    // The row to compress, filter byte first.
    const uint8_t* ChooseRowFilter(int64_t rowBytes) {
        const int bpp = std::max(1, (writer_.bitsPerPixel_ + 7) / 8);
        const int type = writer_.FilterType;
        const auto count = static_cast<size_t>(rowBytes);
        if (type != kAdaptiveFilter) {
            // Fixed types 2 to 5 select Sub, Up, Average and Paeth (filter values 1 to 4); any
            // other non-adaptive value gives None.
            const auto filter =
                static_cast<TZdPNGFilter>(type >= 2 && type <= 5 ? type - 1 : pngFilterNone);
            Filter(filter, best_.get(), count, bpp);
            return best_.get();
        }
        Filter(pngFilterNone, best_.get(), count, bpp);
        int64_t bestScore = RowScore(best_.get(), rowBytes + 1, writer_.bitsPerPixel_);
        // None is kept at once when its score is −1 or the PNG depth is 4 bits.
        if (bestScore == -1 || writer_.pngBits_ == 4)
            return best_.get();
        // For 1- and 8-bit PNGs the None score is doubled, so another filter must score more than
        // twice as high to replace it.
        if (writer_.pngBits_ == 1 || writer_.pngBits_ == 8)
            bestScore *= 2;
        for (TZdPNGFilter filter : {pngFilterSub, pngFilterUp, pngFilterAverage, pngFilterPaeth}) {
            Filter(filter, candidate_.get(), count, bpp);
            const int64_t score = RowScore(candidate_.get(), rowBytes + 1, writer_.bitsPerPixel_);
            // A score of −1 wins outright and ends the search. Swapping keeps the winner in best_
            // and frees the other buffer for the next try.
            if (score == -1 || score > bestScore) {
                std::swap(best_, candidate_);
                bestScore = score;
                if (score == -1)
                    break;
            }
        }
        return best_.get();
    }

    void Filter(TZdPNGFilter filter, uint8_t* out, size_t count, int bpp) const {
        out[0] = filter;
        // Both source rows are read past their filter-byte slot, and the first output byte carries
        // the filter type.
        FilterRow(filter, current_.get() + 1, previous_.get() + 1, count, bpp, out + 1);
    }

    TZdPNGWriteStream& writer_;
    int width_ = 0;
    int height_ = 0;
    int rowIndex_ = 0;
    std::array<uint8_t, 256> grayMap_{};
    bool parallel_ = false;
    TDeflatePipe pipe_;
    TParallelDeflate blocks_;
    std::unique_ptr<uint8_t[]> current_;
    std::unique_ptr<uint8_t[]> previous_;
    std::unique_ptr<uint8_t[]> best_;
    std::unique_ptr<uint8_t[]> candidate_;
};

void TZdPNGWriteStream::WriteImageData() {
    TImageEncoder encoder(*this);
    encoder.Encode();
}
