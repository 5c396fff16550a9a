/*
 * Turns a bitmap into a PNG file. Prepare derives the bit depth, colour type and bits per pixel
 * from the source's pixel format, the Grayscale option and the mask, and stores them in fields
 * that the chunk writers read, so it must run before any of them. WriteImage then emits the
 * signature, IHDR, the descriptive chunks, the image data and IEND in that order, with PLTE ahead
 * of bKGD, tRNS and the image data. Each chunk writer leaves its chunk out when its setting is
 * unset or out of range. Every chunk passes through WriteChunk, which frames it with a length and
 * a CRC.
 */
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "SFunc.h"
#include "ZdPNGChunks.h"
#include "ZdPNGStream.h"

namespace {

constexpr const char* kSoftware = "ZdPNG ver 3.4";
// tEXt keywords are 1 to 79 bytes long.
constexpr size_t kMaxKeyword = 79;

// Appends value in PNG's big-endian order, most significant byte first: 0x01020304 gives 01 02 03
// 04.
void PutLong(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void PutWord(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// A stamp gets a tIME chunk only when each field is in range. Second may be 60 for a leap second.
// Day is checked only against 31, so 31 February passes.
bool ValidTime(const TZdPNGTimeStamp& t) {
    return t.Year > 0 && t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= 31 &&
           t.Hour < 24 && t.Minute < 60 && t.Second < 61;
}

// The top byte marks a colour that names a palette entry by its low byte. -1 means no colour and
// is never an index.
bool IsPaletteIndex(int32_t color) {
    return color != -1 && (color & 0xFF000000) == kPaletteIndexColor;
}

}  // namespace

// tm_year counts from 1900 and tm_mon from 0, so both are shifted into the stamp's calendar
// values.
TZdPNGTimeStamp CurrentUTCTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return {static_cast<uint16_t>(utc.tm_year + 1900), static_cast<uint8_t>(utc.tm_mon + 1),
            static_cast<uint8_t>(utc.tm_mday),         static_cast<uint8_t>(utc.tm_hour),
            static_cast<uint8_t>(utc.tm_min),          static_cast<uint8_t>(utc.tm_sec)};
}

TZdPNGWriteStream::TZdPNGWriteStream() = default;
TZdPNGWriteStream::~TZdPNGWriteStream() = default;

void TZdPNGWriteStream::SetIDATSize(int value) {
    if (value < kMinIDATSize || value > kMaxIDATSize)
        throw EZdPNG(ZdPNGMessage::kIDATSize);
    idatSize_ = value;
}

// The type's letters go out high byte first. A negative length is written as 0 and no data
// follows. The CRC starts from zlib's initial value and covers the four letters and then the data,
// but not the length.
void TZdPNGWriteStream::WriteChunk(uint32_t type, const uint8_t* data, int64_t length) {
    const uint8_t letters[4] = {static_cast<uint8_t>(type >> 24), static_cast<uint8_t>(type >> 16),
                                static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
    WriteLong(static_cast<uint32_t>(std::max<int64_t>(length, 0)));
    Write(letters, 4);
    uLong crc = crc32(0, Z_NULL, 0);
    crc = crc32(crc, letters, 4);
    if (data != nullptr && length > 0) {
        Write(data, length);
        crc = crc32_z(crc, data, static_cast<z_size_t>(length));
    }
    WriteLong(static_cast<uint32_t>(crc));
}

// A 16-bit source becomes 8-bit RGB at 24 bits per pixel. With Grayscale, a 24-bit source becomes
// 8-bit gray. With a usable mask, an RGB picture becomes RGBA at 32 bits per pixel.
void TZdPNGWriteStream::Prepare() {
    const TBitmap& bitmap = Source();
    // An empty picture has no valid PNG form.
    if (bitmap.Empty())
        throw EZdPNG(ZdPNGMessage::kWriteError);
    sourceBits_ = PixelFormatToBitCount(bitmap.PixelFormat());
    // 15- and 16-bit pixels have no PNG form of their own, so they are widened to 24-bit RGB.
    pngBits_ = sourceBits_ == 15 || sourceBits_ == 16 ? 24 : sourceBits_;
    grayMode_ = Grayscale;
    if (grayMode_)
        pngBits_ = std::min(pngBits_, 8);
    palette_ = bitmap.Palette();
    // The mask counts only when it is a separate, non-empty 8-bit bitmap of exactly the source's
    // size; otherwise it is ignored.
    const bool maskUsable = AlphaBitmap != nullptr && AlphaBitmap != &bitmap &&
                            !AlphaBitmap->Empty() && AlphaBitmap->Width() == bitmap.Width() &&
                            AlphaBitmap->Height() == bitmap.Height() &&
                            AlphaBitmap->PixelFormat() == pf8bit;
    interlaced_ = Interlace != 0;
    hasAlpha_ = false;
    if (grayMode_) {
        // 1-, 4- and 8-bit sources keep their depth as gray levels; deeper sources are written as
        // 8-bit gray.
        bitDepth_ = sourceBits_ <= 8 ? sourceBits_ : 8;
        // PNG allows gray with alpha only at depths 8 and 16, so a 1- or 4-bit gray picture drops
        // the mask.
        hasAlpha_ = maskUsable && bitDepth_ == 8;
        colorType_ = hasAlpha_ ? kColorGray | kAlphaBit : kColorGray;
        bitsPerPixel_ = hasAlpha_ ? 16 : bitDepth_;
    } else if (pngBits_ <= 8) {
        bitDepth_ = pngBits_;
        colorType_ = kColorPalette;
        bitsPerPixel_ = pngBits_;
    } else {
        bitDepth_ = 8;
        hasAlpha_ = maskUsable;
        colorType_ = hasAlpha_ ? kColorRGB | kAlphaBit : kColorRGB;
        bitsPerPixel_ = hasAlpha_ ? 32 : 24;
    }
}

void TZdPNGWriteStream::WriteImage() {
    Prepare();
    ProgressReset();
    ProgressStage(10, 30);
    if (WriteSignature)
        Write(kPNGSignature.data(), kPNGSignature.size());
    WriteHeader();
    WriteTime();
    if (!Comment.empty())
        WriteText("Comment", Comment);
    WriteText("Software", kSoftware);
    WriteRowTransformFlag();
    WriteGIFControl();
    WriteGamma();
    WriteChromaticity();
    WriteSignificantBits();
    WritePalette();
    WriteBackground();
    WriteTransparency();
    WritePhysicalSize();
    ProgressStep(10);
    // A stop leaves the file without image data or IEND.
    if (Stopped())
        return;
    WriteImageData();
    if (Stopped())
        return;
    WriteChunk(kIEND, nullptr, 0);
    ProgressEnd();
}

// The 13-byte IHDR body holds width, height, bit depth, colour type, compression method 0, filter
// method 0, and then interlace 0 for none or 1 for Adam7.
void TZdPNGWriteStream::WriteHeader() {
    std::vector<uint8_t> body;
    PutLong(body, static_cast<uint32_t>(Source().Width()));
    PutLong(body, static_cast<uint32_t>(Source().Height()));
    body.push_back(static_cast<uint8_t>(bitDepth_));
    body.push_back(static_cast<uint8_t>(colorType_));
    body.push_back(0);
    body.push_back(0);
    body.push_back(interlaced_ ? 1 : 0);
    WriteChunk(kIHDR, body.data(), static_cast<int64_t>(body.size()));
}

// AutoTime takes precedence over TimeStamp. Clock lets a caller replace the system clock. A stamp
// that fails ValidTime writes no chunk.
void TZdPNGWriteStream::WriteTime() {
    TZdPNGTimeStamp stamp;
    if (AutoTime)
        stamp = Clock ? Clock() : CurrentUTCTimeStamp();
    else if (TimeStamp != nullptr)
        stamp = *TimeStamp;
    else
        return;
    if (!ValidTime(stamp))
        return;
    std::vector<uint8_t> body;
    PutWord(body, stamp.Year);
    for (uint8_t field : {stamp.Month, stamp.Day, stamp.Hour, stamp.Minute, stamp.Second})
        body.push_back(field);
    WriteChunk(kTIME, body.data(), static_cast<int64_t>(body.size()));
}

// A keyword longer than 79 bytes drops the whole chunk without an error. A zero byte separates the
// keyword from the text, and the text's length is not limited.
void TZdPNGWriteStream::WriteText(const std::string& keyword, const std::string& text) {
    if (keyword.size() > kMaxKeyword)
        return;
    std::vector<uint8_t> body(keyword.begin(), keyword.end());
    body.push_back(0);
    body.insert(body.end(), text.begin(), text.end());
    WriteChunk(kTEXT, body.data(), static_cast<int64_t>(body.size()));
}

// This chunk is written on every save. Its 8-byte body is the mark, a flag that is 1 only when a
// password and a row handler are both set, and three zero bytes. A reader uses the flag to decide
// whether to ask for a password.
void TZdPNGWriteStream::WriteRowTransformFlag() {
    std::vector<uint8_t> body;
    PutLong(body, kRowTransformMark);
    body.push_back(RowsTransformed() ? 1 : 0);
    body.push_back(0);
    PutWord(body, 0);
    WriteChunk(kTPNG, body.data(), static_cast<int64_t>(body.size()));
}

// A control of four zero bytes counts as unset and is left out.
void TZdPNGWriteStream::WriteGIFControl() {
    if (GIFControl == nullptr || *GIFControl == TZdPNGGIFControl{})
        return;
    WriteChunk(kGIFG, GIFControl->data(), 4);
}

// NaN, zero and negative gammas fail the first test and oversized ones fail the second; in both
// cases no gAMA is written.
void TZdPNGWriteStream::WriteGamma() {
    const double scaled = std::trunc(Gamma * kPNGFixedPoint);
    if (!(scaled > 0) || scaled > UINT32_MAX)
        return;
    std::vector<uint8_t> body;
    PutLong(body, static_cast<uint32_t>(scaled));
    WriteChunk(kGAMA, body.data(), 4);
}

// A white point with a zero coordinate counts as unset, and then none of the eight values is
// written.
void TZdPNGWriteStream::WriteChromaticity() {
    if (Chromaticity == nullptr || (*Chromaticity)[0] == 0 || (*Chromaticity)[1] == 0)
        return;
    std::vector<uint8_t> body;
    for (uint32_t value : *Chromaticity)
        PutLong(body, value);
    WriteChunk(kCHRM, body.data(), static_cast<int64_t>(body.size()));
}

// For 15- and 16-bit sources the true depths of 5/5/5 or 5/6/5 replace SignificantBits, with red
// in the low byte. So a 16-bit source gives the body 05 06 05, or 05 06 05 08 with a mask.
void TZdPNGWriteStream::WriteSignificantBits() {
    int32_t bits = SignificantBits;
    if (sourceBits_ == 15)
        bits = 5 | 5 << 8 | 5 << 16;
    else if (sourceBits_ == 16)
        bits = 5 | 6 << 8 | 5 << 16;
    if ((sourceBits_ == 15 || sourceBits_ == 16) && hasAlpha_)
        bits |= 8 << 24;
    if (bits <= 0 || grayMode_)
        return;
    // Samples are written with 8 bits: more significant bits than that (a 16-bit file read
    // before) are all 8 of them.
    uint8_t body[4];
    for (int i = 0; i < 4; ++i)
        body[i] = static_cast<uint8_t>(std::clamp((bits >> (8 * i)) & 0xFF, 1, 8));
    WriteChunk(kSBIT, body, hasAlpha_ ? 4 : 3);
}

// Only palette pictures get PLTE, with 3 bytes per entry and at most 256 entries. Gray levels need
// no palette.
void TZdPNGWriteStream::WritePalette() {
    if (pngBits_ > 8 || grayMode_)
        return;
    const int count = std::min(PaletteSize(palette_), 256);
    if (count <= 0)
        return;
    std::vector<uint8_t> body;
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry& e = palette_->palPalEntry[static_cast<size_t>(i)];
        body.insert(body.end(), {e.peRed, e.peGreen, e.peBlue});
    }
    WriteChunk(kPLTE, body.data(), static_cast<int64_t>(body.size()));
}

int32_t TZdPNGWriteStream::ResolvedColor(int32_t color) const {
    if (!IsPaletteIndex(color))
        return color;
    return PaletteColor(palette_, color & 0xFF);
}

// A plain colour is looked up in the palette. An index is accepted only if it is below the
// palette's size, capped at 256.
int TZdPNGWriteStream::PaletteIndexFor(int32_t color) const {
    if (!IsPaletteIndex(color))
        return PaletteIndexOf(palette_, color);
    const int index = color & 0xFF;
    return index < std::min(PaletteSize(palette_), 256) ? index : -1;
}

// The weights 77, 150 and 29 add up to 256, so white gives (255 × 256) / 256 = 255. The level is
// then scaled to the source depth: 1 for 1-bit and 255 / 16 = 15 for 4-bit.
int TZdPNGWriteStream::GrayLevel(int32_t color) const {
    const int g = (GetRValue(color) * 77 + GetGValue(color) * 150 + GetBValue(color) * 29) / 256;
    if (sourceBits_ == 1)
        return g >= 128 ? 1 : 0;
    if (sourceBits_ == 4)
        return g / 16;
    return g;
}

// bKGD and tRNS carry a colour in the picture's own terms: a gray level, a palette index or
// three 16-bit samples. A palette index the palette does not have leaves the chunk out.
void TZdPNGWriteStream::WriteColorChunk(uint32_t type, int32_t color) {
    std::vector<uint8_t> body;
    if (grayMode_) {
        const int32_t resolved = ResolvedColor(color);
        if (resolved == -1)
            return;
        PutWord(body, static_cast<uint16_t>(GrayLevel(resolved)));
    } else if (pngBits_ <= 8) {
        const int index = PaletteIndexFor(color);
        if (index < 0)
            return;
        // In a palette picture tRNS lists one alpha per entry, starting from entry 0. Index 3
        // gives FF FF FF 00.
        if (type == kTRNS) {
            // Every entry up to the transparent one is opaque.
            body.assign(static_cast<size_t>(index) + 1, 255);
            body.back() = 0;
        } else {
            body.push_back(static_cast<uint8_t>(index));
        }
    } else {
        const int32_t resolved = ResolvedColor(color);
        if (resolved == -1)
            return;
        // Each 8-bit sample goes into a 16-bit word with its value unchanged, so red 200 is
        // written as 00 C8.
        for (uint8_t sample : {GetRValue(resolved), GetGValue(resolved), GetBValue(resolved)})
            PutWord(body, sample);
    }
    WriteChunk(type, body.data(), static_cast<int64_t>(body.size()));
}

void TZdPNGWriteStream::WriteBackground() {
    if (BackgroundColor != -1)
        WriteColorChunk(kBKGD, BackgroundColor);
}

void TZdPNGWriteStream::WriteTransparency() {
    // PNG forbids tRNS in colour types that have an alpha channel, so the transparent colour is
    // dropped when the mask is in use.
    if (TransparentColor != -1 && !hasAlpha_)
        WriteColorChunk(kTRNS, TransparentColor);
}

// Both real units are stored as pixels per metre (unit 1); any other PhysUnit stores an aspect
// ratio only (unit 0). For 72 dots per inch: 72 × 100 / 254 × 100 = 2834.6, truncated to 2834.
// Values are capped at the largest 32-bit number.
void TZdPNGWriteStream::WritePhysicalSize() {
    if (PhysX < 1 || PhysY < 1)
        return;
    int64_t x = PhysX;
    int64_t y = PhysY;
    uint8_t unit = PhysUnit == 1 || PhysUnit == 2 ? 1 : 0;
    if (PhysUnit == 2) {
        x = static_cast<int64_t>(std::trunc(x * 100.0 / 254.0 * 100.0));
        y = static_cast<int64_t>(std::trunc(y * 100.0 / 254.0 * 100.0));
    }
    std::vector<uint8_t> body;
    PutLong(body, static_cast<uint32_t>(std::min<int64_t>(x, UINT32_MAX)));
    PutLong(body, static_cast<uint32_t>(std::min<int64_t>(y, UINT32_MAX)));
    body.push_back(unit);
    WriteChunk(kPHYS, body.data(), static_cast<int64_t>(body.size()));
}
