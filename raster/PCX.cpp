#include "PCX.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "BmpTypes.h"
#include "Palette.h"
#include "Streams.h"

namespace {

const char* const kNotPCXFile = "Not a PCX file, or header read error.";
const char* const kNotValidPCXFile = "Not a valid PCX file!";
const char* const kTooLarge = "The PCX picture is too large to open (more than 1 GiB of pixels).";
const char* const kBeyondFile = "The PCX file is too short for the picture size in its header.";

constexpr uint8_t kManufacturer = 10;
constexpr int kHeaderSize = 128;
constexpr int kReadBufferSize = 8192;
// The marker byte and 256 × (red, green, blue) at the end of a 256-colour file.
constexpr int kTrailingPaletteSize = 769;
constexpr int64_t kMaxPixelBytes = int64_t{1} << 30;
// Two bytes of run coding describe at most 63 bytes: a picture needing more per file byte than
// this cannot be in the file, and reading it would only make work and memory for nothing.
constexpr int64_t kMaxPixelBytesPerFileByte = 64;
constexpr uint8_t kRunFlags = 0xC0;
constexpr uint8_t kRunCount = 0x3F;
// A pixel index byte holds the bits of eight planes; further planes have nowhere to go.
constexpr int kMaxIndexPlanes = 8;

// Palette store entry: components 0 … 63.
struct TRGB6 {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

// Kept from one read to the next: a file of one kind may show entries an earlier file set.
std::array<TRGB6, 256> gPaletteStore;
std::string gErrorText;

constexpr std::array<TRGB6, 16> kDefaultPalette = {{{0, 0, 0},
                                                    {0, 0, 32},
                                                    {0, 32, 0},
                                                    {0, 32, 32},
                                                    {32, 0, 0},
                                                    {32, 0, 32},
                                                    {32, 32, 0},
                                                    {42, 42, 42},
                                                    {21, 21, 21},
                                                    {0, 0, 63},
                                                    {0, 63, 0},
                                                    {0, 63, 63},
                                                    {63, 0, 0},
                                                    {63, 0, 63},
                                                    {63, 63, 0},
                                                    {63, 63, 63}}};

// How the file's planes become the bitmap's pixels.
enum class TPCXKind {
    Mono,     // 1 bit, 1 plane: packed bits as stored
    Planar,   // 1 bit, several planes: one index byte per pixel, bit p from plane p
    Indexed,  // 8 bits, 1 plane: palette indices
    RGB       // 8 bits, 3 or 4 planes: red, green and blue planes
};

struct TPCXHeader {
    uint8_t Manufacturer = 0;
    uint8_t Version = 0;
    uint8_t BitsPerPixel = 0;
    uint16_t XMin = 0;
    uint16_t YMin = 0;
    uint16_t XMax = 0;
    uint16_t YMax = 0;
    const uint8_t* Palette = nullptr;  // 16 × (red, green, blue)
    uint8_t Planes = 0;
    uint16_t BytesPerLine = 0;

    // In 16-bit arithmetic, as the format counts: XMax = XMin − 1 gives 0.
    int Width() const { return static_cast<uint16_t>(XMax - XMin + 1); }
    int Height() const { return static_cast<uint16_t>(YMax - YMin + 1); }
    int64_t LineBytes() const { return int64_t{BytesPerLine} * Planes; }
    TPCXKind Kind() const {
        if (BitsPerPixel == 1)
            return Planes == 1 ? TPCXKind::Mono : TPCXKind::Planar;
        return Planes == 1 ? TPCXKind::Indexed : TPCXKind::RGB;
    }
};

uint16_t Word(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

TPCXHeader ParseHeader(const std::array<uint8_t, kHeaderSize>& raw) {
    TPCXHeader h;
    h.Manufacturer = raw[0];
    h.Version = raw[1];
    h.BitsPerPixel = raw[3];
    h.XMin = Word(&raw[4]);
    h.YMin = Word(&raw[6]);
    h.XMax = Word(&raw[8]);
    h.YMax = Word(&raw[10]);
    h.Palette = &raw[16];
    h.Planes = raw[65];
    h.BytesPerLine = Word(&raw[66]);
    return h;
}

// Version 2 files may hold 2-bit components (0 … 3); they are scaled to 8 bits first.
uint8_t Component6(uint8_t value, uint8_t version) {
    if (version == 2 && value < 4)
        value = static_cast<uint8_t>(value * 85);
    return static_cast<uint8_t>(value >> 2);
}

void LoadPaletteStore(const uint8_t* rgb, int count, uint8_t version) {
    for (int i = 0; i < count; ++i, rgb += 3)
        gPaletteStore[static_cast<size_t>(i)] = {
            Component6(rgb[0], version), Component6(rgb[1], version), Component6(rgb[2], version)};
}

TPixelFormat FormatOf(TPCXKind kind) {
    switch (kind) {
        case TPCXKind::Mono:
            return pf1bit;
        case TPCXKind::Planar:
        case TPCXKind::Indexed:
            return pf8bit;
        case TPCXKind::RGB:
            break;
    }
    return pf24bit;
}

bool IsReadable(const TPCXHeader& h) {
    const bool depth = h.BitsPerPixel == 1 ||
                       (h.BitsPerPixel == 8 && (h.Planes == 1 || h.Planes == 3 || h.Planes == 4));
    return depth && h.Width() != 0 && h.Height() != 0 && h.Planes != 0 && h.BytesPerLine != 0;
}

// Why the header's picture cannot be read from a file of this size, or nullptr.
const char* HeaderFault(const TPCXHeader& h, int64_t fileSize) {
    if (!IsReadable(h))
        return kNotValidPCXFile;
    if (h.Kind() == TPCXKind::Indexed && fileSize < kHeaderSize + kTrailingPaletteSize)
        return kNotValidPCXFile;
    const int64_t pixelBytes =
        (int64_t{h.Width()} * h.BitsPerPixel * h.Planes + 7) / 8 * h.Height();
    const int64_t bitmapBytes =
        BytesPerRow(h.Width(), PixelFormatBits(FormatOf(h.Kind()))) * h.Height();
    if (std::max(pixelBytes, bitmapBytes) > kMaxPixelBytes)
        return kTooLarge;
    if (pixelBytes > kMaxPixelBytesPerFileByte * fileSize)
        return kBeyondFile;
    return nullptr;
}

TPaletteEntry Entry(const TRGB6& c, int add) {
    return {static_cast<uint8_t>(4 * c.Red + add), static_cast<uint8_t>(4 * c.Green + add),
            static_cast<uint8_t>(4 * c.Blue + add), 0};
}

HPALETTE StorePalette(int count, int add) {
    std::vector<TPaletteEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(Entry(gPaletteStore[static_cast<size_t>(i)], add));
    return CreatePalette(std::move(entries));
}

// Entry 32i + 4j + k is (8i + 7, 8j + 7, 16k + 15) in 6-bit components.
HPALETTE ColourCubePalette() {
    std::vector<TPaletteEntry> entries;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 4; ++k)
                entries.push_back(
                    Entry({static_cast<uint8_t>(8 * i + 7), static_cast<uint8_t>(8 * j + 7),
                           static_cast<uint8_t>(16 * k + 15)},
                          0));
    return CreatePalette(std::move(entries));
}

HPALETTE PaletteOf(TPCXKind kind) {
    switch (kind) {
        case TPCXKind::Mono:
            return CreatePalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
        case TPCXKind::Planar:
            return StorePalette(17, 3);
        case TPCXKind::Indexed:
            return StorePalette(256, 0);
        case TPCXKind::RGB:
            break;
    }
    return ColourCubePalette();
}

// The marker byte is skipped whatever it holds: files with a wrong one still carry the colours.
void LoadTrailingPalette(TStream& file, uint8_t version) {
    std::array<uint8_t, kTrailingPaletteSize> bytes{};
    file.Seek(-kTrailingPaletteSize, soFromEnd);
    file.Read(bytes.data(), kTrailingPaletteSize);
    LoadPaletteStore(bytes.data() + 1, 256, version);
}

// The file's bytes from its position through an 8 KiB buffer; bytes past its end read as 0.
class TPCXInput {
  public:
    TPCXInput(TStream& file, int64_t unread) : file_(file), unread_(std::max<int64_t>(unread, 0)) {}

    uint8_t Next() {
        if (at_ == kReadBufferSize)
            Refill();
        unread_ -= unread_ > 0 ? 1 : 0;
        return buffer_[static_cast<size_t>(at_++)];
    }
    bool Exhausted() const { return unread_ == 0; }

  private:
    void Refill() {
        buffer_.fill(0);
        file_.Read(buffer_.data(), kReadBufferSize);
        at_ = 0;
    }

    TStream& file_;
    int64_t unread_;
    std::array<uint8_t, kReadBufferSize> buffer_{};
    int at_ = kReadBufferSize;
};

// One scan line of run coding: a byte with both top bits set repeats the next byte as often as
// its low six bits say; any other byte stands for itself. The line's length is only checked
// between runs, so a run that passes it is completed and the next line starts after it.
template <typename Line>
void DecodeLine(TPCXInput& input, int64_t lineBytes, Line& line) {
    for (int64_t at = 0; at < lineBytes;) {
        // Past the file's end every byte reads as 0: the rest of the line is put at once, so
        // that a header's long lines cost no more work than the file's bytes.
        if (input.Exhausted()) {
            line.Put(at, 0, static_cast<int>(lineBytes - at));
            return;
        }
        const uint8_t code = input.Next();
        int count = 1;
        uint8_t value = code;
        if ((code & kRunFlags) == kRunFlags) {
            count = code & kRunCount;
            value = input.Next();
        }
        line.Put(at, value, count);
        at += count;
    }
}

// The line's bytes by position, as far as the row reads them; later ones are dropped. Not
// cleared between lines, so a row reading past its own line's bytes sees earlier lines' ones.
class TByteLine {
  public:
    explicit TByteLine(size_t size) : bytes_(size) {}

    void Put(int64_t at, uint8_t value, int count) {
        const auto size = static_cast<int64_t>(bytes_.size());
        if (at < size)
            std::memset(bytes_.data() + at, value,
                        static_cast<size_t>(std::min<int64_t>(count, size - at)));
    }
    const uint8_t* Data() const { return bytes_.data(); }
    size_t Size() const { return bytes_.size(); }

  private:
    std::vector<uint8_t> bytes_;
};

// 1-bit planes: line byte k carries bit k div (bytes per line) of eight pixels from
// 8 × (k mod bytes per line) on, most significant bit first. Pixels past the width are dropped.
class TPlaneBitsLine {
  public:
    TPlaneBitsLine(int width, int bytesPerLine)
        : pixels_(static_cast<size_t>(width)), bytesPerLine_(bytesPerLine) {}

    void Put(int64_t at, uint8_t value, int count) {
        if (value == 0)
            return;
        for (int64_t k = at; k < at + count; ++k) {
            const int64_t plane = k / bytesPerLine_;
            if (plane >= kMaxIndexPlanes)
                return;
            const auto bit = static_cast<uint8_t>(1 << plane);
            const int64_t first = (k % bytesPerLine_) * 8;
            const int64_t end = std::min<int64_t>(first + 8, static_cast<int64_t>(pixels_.size()));
            for (int64_t x = first; x < end; ++x)
                if (value & (0x80 >> (x - first)))
                    pixels_[static_cast<size_t>(x)] |= bit;
        }
    }
    // Gives the line's indices to the row and starts the next line from zero.
    void MoveTo(uint8_t* row) {
        std::memcpy(row, pixels_.data(), pixels_.size());
        std::fill(pixels_.begin(), pixels_.end(), 0);
    }

  private:
    std::vector<uint8_t> pixels_;
    int64_t bytesPerLine_;
};

// Sizes the bitmap for the picture (zero-filled), then decodes rows from the top while the file
// has data; once it is exhausted the rest stays colour 0. Callers make their line buffers first,
// so that no failure can come between the bitmap's change and its rows.
template <typename DecodeRow>
void DecodeInto(TBitmap& bitmap, const TPCXHeader& h, TPCXInput& input, DecodeRow decodeRow) {
    bitmap.Allocate(h.Width(), h.Height(), FormatOf(h.Kind()), PaletteOf(h.Kind()));
    for (int y = 0; y < h.Height() && !input.Exhausted(); ++y)
        decodeRow(bitmap.ScanLine(y));
}

// Mono and Indexed rows take the line's bytes as they are, at most a row's worth.
void DecodeCopiedRows(TPCXInput& input, const TPCXHeader& h, TBitmap& bitmap) {
    const int64_t rowSize = BytesPerRow(h.Width(), PixelFormatBits(FormatOf(h.Kind())));
    TByteLine line(static_cast<size_t>(std::min<int64_t>(h.BytesPerLine, rowSize)));
    DecodeInto(bitmap, h, input, [&](uint8_t* row) {
        DecodeLine(input, h.LineBytes(), line);
        std::memcpy(row, line.Data(), line.Size());
    });
}

void DecodePlanarRows(TPCXInput& input, const TPCXHeader& h, TBitmap& bitmap) {
    TPlaneBitsLine line(h.Width(), h.BytesPerLine);
    DecodeInto(bitmap, h, input, [&](uint8_t* row) {
        DecodeLine(input, h.LineBytes(), line);
        line.MoveTo(row);
    });
}

// The red, green and blue planes, each bytes-per-line long, become blue-green-red triples.
void DecodeRGBRows(TPCXInput& input, const TPCXHeader& h, TBitmap& bitmap) {
    const size_t width = static_cast<size_t>(h.Width());
    const size_t plane = h.BytesPerLine;
    TByteLine line(2 * plane + width);
    DecodeInto(bitmap, h, input, [&](uint8_t* row) {
        DecodeLine(input, h.LineBytes(), line);
        const uint8_t* planes = line.Data();
        for (size_t x = 0; x < width; ++x) {
            row[3 * x] = planes[2 * plane + x];
            row[3 * x + 1] = planes[plane + x];
            row[3 * x + 2] = planes[x];
        }
    });
}

void DecodeRows(TPCXInput& input, const TPCXHeader& h, TBitmap& bitmap) {
    switch (h.Kind()) {
        case TPCXKind::Mono:
        case TPCXKind::Indexed:
            DecodeCopiedRows(input, h, bitmap);
            return;
        case TPCXKind::Planar:
            DecodePlanarRows(input, h, bitmap);
            return;
        case TPCXKind::RGB:
            DecodeRGBRows(input, h, bitmap);
            return;
    }
}

}  // namespace

void ReadPCXFile(const std::string& fileName, TBitmap& bitmap) {
    gErrorText.clear();
    TFileStream file(fileName, fmOpenRead);
    const int64_t fileSize = file.Size();
    std::array<uint8_t, kHeaderSize> raw{};
    file.Read(raw.data(), kHeaderSize);
    const TPCXHeader header = ParseHeader(raw);
    if (header.Manufacturer != kManufacturer) {
        gErrorText = kNotPCXFile;
        return;
    }
    LoadPaletteStore(header.Palette, 16, header.Version);
    if (const char* fault = HeaderFault(header, fileSize)) {
        gErrorText = fault;
        return;
    }
    if (header.Version == 3)
        std::copy(kDefaultPalette.begin(), kDefaultPalette.end(), gPaletteStore.begin());
    if (header.Kind() == TPCXKind::Indexed)
        LoadTrailingPalette(file, header.Version);
    file.Seek(kHeaderSize, soFromBeginning);
    TPCXInput input(file, fileSize - kHeaderSize);
    DecodeRows(input, header, bitmap);
}

const std::string& PCXErrorText() {
    return gErrorText;
}
