// Expansion of RLE8 and RLE4 pixel data into uncompressed rows.
#include <string>

#include "DIBUtils.h"

namespace {

// Expanded pixels are not bounded by the compressed bytes (a few codes may describe a huge
// blank picture), so their size is capped.
constexpr int64_t kMaxExpandedBytes = int64_t{1} << 30;

// Reads the codes of the loaded pixel bytes and nothing past them: running out of bytes ends the
// bitmap as an end-of-bitmap code would.
class TCodeReader {
  public:
    explicit TCodeReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    bool Has(size_t count) const { return count <= bytes_.size() - at_; }
    uint8_t Next() { return bytes_[at_++]; }
    const uint8_t* Here() const { return bytes_.data() + at_; }
    // Moves on by count bytes, or to the end when fewer are left.
    void Skip(size_t count) { at_ += Has(count) ? count : bytes_.size() - at_; }

  private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// Output rows with a cursor; the caller checks every move against the limits before writing.
struct TCursor {
    int64_t X = 0;
    int64_t Y = 0;
};

// The fixed traits of one RLE flavour: names, and the number each failed check reports.
struct TRLEFlavour {
    const char* Name;
    int Bits;
    uint32_t Compression;
    int BadEnd;
    int BadDelta;
    int BadAbsolute;
    int BadRun;
};

// What both expanders share: the codes, their checks and their order; the pixel writes differ.
class TRLEExpander {
  public:
    TRLEExpander(const TDIBData& source, const TRLEFlavour& flavour)
        : source_(source), flavour_(flavour) {
        const BITMAPINFOHEADER& h = source.Header;
        if (h.biBitCount != flavour.Bits || h.biCompression != flavour.Compression)
            Fail("Invalid Bitcount & Compression Combination");
        rows_ = DIBRows(h, flavour.Bits, flavour.Name);
        if (rows_.Bytes() > kMaxExpandedBytes)
            Fail("Bitmap is Too Big");
        width_ = h.biWidth;
    }
    virtual ~TRLEExpander() = default;
    TRLEExpander(const TRLEExpander&) = delete;
    TRLEExpander& operator=(const TRLEExpander&) = delete;

    TDIBData Expand() {
        TDIBData target;
        target.Header = source_.Header;
        target.ColorArea = source_.ColorArea;
        target.Header.biCompression = BI_RGB;
        target.Header.biSizeImage = 0;
        target.Bits = ZeroedBytes(rows_.Bytes());
        out_ = target.Bits.data();
        Decode();
        return target;
    }

  protected:
    uint8_t* Row(int64_t y) const { return out_ + y * rows_.RowSize; }
    int64_t width_ = 0;

  private:
    void Decode() {
        const int64_t limit = Limit();
        const int64_t height = rows_.Count;
        TCodeReader in(source_.Bits);
        TCursor at;
        while (in.Has(2)) {
            const uint8_t a = in.Next();
            const uint8_t b = in.Next();
            if (a > 0) {
                Check(at.X + a > limit || at.Y >= height, flavour_.BadRun);
                Run(at, a, b);
            } else if (b == 0) {
                Check(at.Y + 1 > height, flavour_.BadEnd);
                at = {0, at.Y + 1};
            } else if (b == 1) {
                return;
            } else if (b == 2) {
                if (!in.Has(2))
                    return;
                at.X += in.Next();
                at.Y += in.Next();
                Check(at.X > limit || at.Y > height, flavour_.BadDelta);
            } else {
                Check(at.X + b > limit || at.Y >= height, flavour_.BadAbsolute);
                if (!in.Has(AbsoluteBytes(b)))
                    return;
                Absolute(at, b, in.Here());
                in.Skip(AbsoluteAdvance(b));
            }
        }
    }

    [[noreturn]] void Fail(const std::string& problem) const {
        throw EDIBUtilsError(std::string(flavour_.Name) + ": " + problem);
    }
    void Check(bool bad, int number) const {
        if (bad)
            Fail("Bad RLE Data " + std::to_string(number));
    }

    // The right edge a run may reach.
    virtual int64_t Limit() const = 0;
    virtual void Run(TCursor& at, int count, uint8_t value) = 0;
    virtual void Absolute(TCursor& at, int count, const uint8_t* data) = 0;
    // Bytes an absolute run of count pixels reads, and the bytes it advances the input by.
    virtual size_t AbsoluteBytes(int count) const = 0;
    virtual size_t AbsoluteAdvance(int count) const = 0;

    const TDIBData& source_;
    const TRLEFlavour& flavour_;
    TDIBRows rows_;
    uint8_t* out_ = nullptr;
};

constexpr TRLEFlavour kRLE8{"Convert8BitRLETo8BitRGB", 8, BI_RLE8, 1, 2, 3, 4};
constexpr TRLEFlavour kRLE4{"Convert4BitRLETo4BitRGB", 4, BI_RLE4, 5, 6, 7, 8};

class TRLE8Expander : public TRLEExpander {
  public:
    explicit TRLE8Expander(const TDIBData& source) : TRLEExpander(source, kRLE8) {}

  private:
    int64_t Limit() const override { return width_; }
    void Run(TCursor& at, int count, uint8_t value) override {
        uint8_t* p = Row(at.Y) + at.X;
        for (int i = 0; i < count; ++i)
            p[i] = value;
        at.X += count;
    }
    void Absolute(TCursor& at, int count, const uint8_t* data) override {
        uint8_t* p = Row(at.Y) + at.X;
        for (int i = 0; i < count; ++i)
            p[i] = data[i];
        at.X += count;
    }
    size_t AbsoluteBytes(int count) const override { return static_cast<size_t>(count); }
    // Absolute runs are padded to an even byte count.
    size_t AbsoluteAdvance(int count) const override {
        return static_cast<size_t>((count + 1) / 2 * 2);
    }
};

class TRLE4Expander : public TRLEExpander {
  public:
    explicit TRLE4Expander(const TDIBData& source) : TRLEExpander(source, kRLE4) {}

  private:
    // Runs may fill an odd width up to the next even pixel (the last byte's low nibble).
    int64_t Limit() const override { return (width_ + 1) / 2 * 2; }
    // An even pixel replaces its byte with the nibble in the high half; an odd one fills the
    // low half.
    void Put(TCursor& at, uint8_t nibble) {
        uint8_t& byte = Row(at.Y)[at.X / 2];
        if (at.X % 2 == 0)
            byte = static_cast<uint8_t>(nibble << 4);
        else
            byte |= nibble;
        ++at.X;
    }
    void Run(TCursor& at, int count, uint8_t value) override {
        for (int i = 0; i < count; ++i)
            Put(at, i % 2 == 0 ? value >> 4 : value & 0x0F);
    }
    void Absolute(TCursor& at, int count, const uint8_t* data) override {
        for (int i = 0; i < count; ++i)
            Put(at, i % 2 == 0 ? data[i / 2] >> 4 : data[i / 2] & 0x0F);
    }
    size_t AbsoluteBytes(int count) const override { return static_cast<size_t>((count + 1) / 2); }
    // Absolute runs are padded to an even byte count.
    size_t AbsoluteAdvance(int count) const override {
        return static_cast<size_t>((count + 3) / 4 * 2);
    }
};

}  // namespace

TDIBData Convert8BitRLETo8BitRGB(const TDIBData& source) {
    return TRLE8Expander(source).Expand();
}

TDIBData Convert4BitRLETo4BitRGB(const TDIBData& source) {
    return TRLE4Expander(source).Expand();
}
