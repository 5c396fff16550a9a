/*
 * Reads a PNG stream, chunk by chunk, into the result fields of TZdPNGReadStream. ReadImage clears
 * the results and optionally checks the signature. It then loops: read a length and a type,
 * dispatch through ReadChunk, skip what the handler left unread and read the CRC, until IEND, end
 * of data or a stop request. Handlers read through the Chunk* helpers, which keep chunkLeft_
 * current so the skip lands on the CRC. Afterwards a single transparent colour goes to the target
 * bitmap, and palette alpha that one colour cannot express is written into the mask set up in
 * SetupBitmap.
 */
#include <algorithm>
#include <climits>
#include <cstring>

#include "SFunc.h"
#include "ZdPNGChunks.h"
#include "ZdPNGStream.h"

TZdPNGReadStream::TZdPNGReadStream() {
    SkipMacBinary = true;
}

TZdPNGReadStream::~TZdPNGReadStream() = default;

// Clears every result and flag so one object can read image after image; -1 in BackgroundColor,
// TransparentColor and colorType_ means none.
void TZdPNGReadStream::ResetResults() {
    HasAlpha = false;
    Grayscale = false;
    Interlace = 0;
    BackgroundColor = -1;
    TransparentColor = -1;
    Gamma = 0;
    SignificantBits = 0;
    Depth = 0;
    chunkLeft_ = 0;
    headerSeen_ = false;
    imageDone_ = false;
    imageDecoded_ = false;
    endSeen_ = false;
    paletteSeen_ = false;
    transformSeen_ = false;
    colorType_ = -1;
    bitDepth_ = 0;
    paletteAlpha_.fill(255);
    paletteAlphaRead_ = false;
    maskNeeded_ = false;
    mask_ = nullptr;
    activePassword_.clear();
    if (TimeStamp != nullptr)
        *TimeStamp = {};
    if (Chromaticity != nullptr)
        Chromaticity->fill(0);
    if (GIFControl != nullptr)
        GIFControl->fill(0);
}

void TZdPNGReadStream::ReadImage() {
    ProgressReset();
    ProgressStage(0, 0, 30);
    ResetResults();
    if (CheckSignature)
        CheckPNGSignature();
    while (!Eof() && !Stopped() && !endSeen_) {
        // Lengths of 2^31 and above are not PNG lengths: they stop the reading below.
        chunkLeft_ = static_cast<int32_t>(ReadLong());
        const uint32_t type = ReadLong();
        // A stream that ran out inside the length or type has no chunk to dispatch.
        if (Eof())
            break;
        ReadChunk(type);
        // The unread rest is skipped so the CRC comes next: an unknown 20-byte chunk skips all 20,
        // a 13-byte IHDR skips none.
        if (chunkLeft_ != 0)
            Skip(chunkLeft_);
        ReadLong();  // The CRC is not checked.
    }
    // A picture with no image data is no picture: it must not load as an empty one.
    if (!NoBitmap() && !imageDecoded_)
        throw EZdPNG(ZdPNGMessage::kReadError);
    ApplyTransparency();
    BuildMaskFromPalette();
    ProgressEnd();
}

void TZdPNGReadStream::CheckPNGSignature() {
    std::array<uint8_t, 8> signature{};
    ReadBuffer(signature.data(), signature.size());
    if (Eof() || signature != kPNGSignature)
        throw EZdPNG(ZdPNGMessage::kNotPNG);
}

// Each Chunk* helper subtracts what it reads from chunkLeft_, the bytes the current chunk still
// holds.
uint8_t TZdPNGReadStream::ChunkByte() {
    chunkLeft_ -= 1;
    return ReadByte();
}

uint16_t TZdPNGReadStream::ChunkWord() {
    chunkLeft_ -= 2;
    return ReadWord();
}

uint32_t TZdPNGReadStream::ChunkLong() {
    chunkLeft_ -= 4;
    return ReadLong();
}

void TZdPNGReadStream::ChunkBuffer(void* dest, int64_t count) {
    chunkLeft_ -= count;
    ReadBuffer(dest, count);
}

void TZdPNGReadStream::ReadChunk(uint32_t type) {
    switch (type) {
        case kIHDR:
            return ReadHeader();
        case kPLTE:
            return ReadPalette();
        case kIDAT:
            return ReadImageData();
        case kIEND:
            endSeen_ = true;
            return;
        case kTRNS:
            return ReadTransparency();
        case kBKGD:
            return ReadBackground();
        case kGAMA:
            return ReadGamma();
        case kCHRM:
            return ReadChromaticity();
        case kSBIT:
            return ReadSignificantBits();
        case kPHYS:
            return ReadPhysicalSize();
        case kTIME:
            return ReadTime();
        case kGIFG:
            return ReadGIFControl();
        case kTEXT:
            return ReadText();
        case kTPNG:
            return ReadRowTransformFlag();
        default:
            return;
    }
}

// A second IHDR throws; one under 13 bytes is ignored and leaves headerSeen_ false.
void TZdPNGReadStream::ReadHeader() {
    if (headerSeen_)
        throw EZdPNG(ZdPNGMessage::kTwoIHDR);
    if (!ChunkHas(13))
        return;
    fileWidth_ = ChunkLong();
    fileHeight_ = ChunkLong();
    bitDepth_ = ChunkByte();
    // Only the low three bits count, so a byte of 11 reads as 3; after the check below, 0, 2, 3, 4
    // and 6 remain.
    const int colorType = ChunkByte() & 7;
    const int compression = ChunkByte();
    const int filter = ChunkByte();
    const int interlace = ChunkByte();
    // Clamped so a size such as 0x80000000 becomes INT_MAX instead of turning negative; fileWidth_
    // and fileHeight_ keep the raw values.
    Width = static_cast<int>(std::min<uint32_t>(fileWidth_, INT_MAX));
    Height = static_cast<int>(std::min<uint32_t>(fileHeight_, INT_MAX));
    Depth = bitDepth_;
    if (colorType == 1 || colorType == 5 || colorType == 7)
        throw EZdPNG(ZdPNGMessage::kColorType);
    HasAlpha = (colorType & kAlphaBit) != 0;
    colorType_ = colorType & ~kAlphaBit;
    Grayscale = colorType_ == kColorGray;
    if (compression >= 2)
        throw EZdPNG(ZdPNGMessage::kCompression);
    if (filter >= 2)
        throw EZdPNG(ZdPNGMessage::kFilter);
    if (interlace >= 2)
        throw EZdPNG(ZdPNGMessage::kInterlace);
    Interlace = interlace;
    headerSeen_ = true;
    ProgressStep(0);
}

void TZdPNGReadStream::ReadPalette() {
    if (!AfterHeader() || !BeforeImage() || paletteSeen_ || colorType_ == kColorGray)
        return;
    // A 770-byte chunk gives 256 entries and leaves 2 bytes to skip; a 5-byte one gives 1 entry.
    const int count = static_cast<int>(std::min<int64_t>(chunkLeft_ / 3, 256));
    if (count <= 0)
        return;
    RGBQUAD* table = Palette();
    for (int i = 0; i < count; ++i) {
        uint8_t rgb[3];
        ChunkBuffer(rgb, 3);
        // The file gives red, green, blue; RGBQUAD holds blue, green, red, reserved.
        table[i] = {rgb[2], rgb[1], rgb[0], 0};
    }
    PaletteCount = count;
    paletteSeen_ = true;
    ProgressStep(0);
}

// At depth 16 the high byte is kept, 0xABCD giving 0xAB; otherwise the cast keeps the low byte.
uint8_t TZdPNGReadStream::SampleByte(uint16_t sample) const {
    return static_cast<uint8_t>(bitDepth_ > 8 ? sample >> 8 : sample);
}

int32_t TZdPNGReadStream::GrayColor(uint16_t sample) const {
    int level = SampleByte(sample);
    // Below 8 bits the sample is an index into the gray palette's ramp.
    if (bitDepth_ == 1)
        level = (sample & 1) * 255;
    else if (bitDepth_ == 2)
        level = (sample & 3) * 85;
    else if (bitDepth_ == 4)
        level = (sample & 15) * 17;
    // The level fills all three colour bytes: depth 2, sample 2 gives 170, so 0xAAAAAA.
    return level * 0x010101;
}

// Six bytes, three 16-bit samples; at depth 8 a word of 0x00C8 gives 200.
int32_t TZdPNGReadStream::ReadColorValue() {
    const uint8_t red = SampleByte(ChunkWord());
    const uint8_t green = SampleByte(ChunkWord());
    const uint8_t blue = SampleByte(ChunkWord());
    return RGB(red, green, blue);
}

void TZdPNGReadStream::ReadTransparency() {
    if (!AfterHeader() || !BeforeImage() || HasAlpha)
        return;
    if (colorType_ == kColorGray && ChunkHas(2)) {
        TransparentColor = GrayColor(ChunkWord());
    } else if (colorType_ == kColorRGB && ChunkHas(6)) {
        TransparentColor = ReadColorValue();
    } else if (colorType_ == kColorPalette) {
        // Palette images read at most PaletteCount alpha bytes; entries past the palette or past a
        // short chunk keep 255 from ResetResults.
        const int64_t count = std::min<int64_t>(chunkLeft_, PaletteCount);
        if (count <= 0)
            return;
        ChunkBuffer(paletteAlpha_.data(), count);
        paletteAlphaRead_ = true;
    } else {
        return;
    }
    ProgressStep(0);
}

// A palette background is stored as its index plus kPaletteIndexColor, apart from the RGB values
// the other types give.
void TZdPNGReadStream::ReadBackground() {
    if (!AfterHeader())
        return;
    if (colorType_ == kColorGray && ChunkHas(2))
        BackgroundColor = GrayColor(ChunkWord());
    else if (colorType_ == kColorRGB && ChunkHas(6))
        BackgroundColor = ReadColorValue();
    else if (colorType_ == kColorPalette && ChunkHas(1))
        BackgroundColor = ChunkByte() + kPaletteIndexColor;
    else
        return;
    ProgressStep(0);
}

void TZdPNGReadStream::ReadGamma() {
    if (!AfterHeader() || !BeforeImage() || paletteSeen_ || !ChunkHas(4))
        return;
    Gamma = ChunkLong() / kPNGFixedPoint;
    ProgressStep(0);
}

// Needs exactly 32 bytes and a caller array, filled one 32-bit value per element in file order.
void TZdPNGReadStream::ReadChromaticity() {
    if (!AfterHeader() || !BeforeImage() || paletteSeen_ || chunkLeft_ != 32 ||
        Chromaticity == nullptr)
        return;
    for (uint32_t& value : *Chromaticity)
        value = ChunkLong();
    ProgressStep(0);
}

void TZdPNGReadStream::ReadSignificantBits() {
    if (!AfterHeader() || !BeforeImage() || paletteSeen_ || colorType_ == kColorGray ||
        !ChunkHas(HasAlpha ? 4 : 3))
        return;
    // Bytes pack low to high in file order: 5, 6, 5 gives 0x050605; an alpha byte takes the top
    // eight bits.
    int32_t bits = ChunkByte();
    bits |= ChunkByte() << 8;
    bits |= ChunkByte() << 16;
    if (HasAlpha)
        bits |= ChunkByte() << 24;
    SignificantBits = bits;
    ProgressStep(0);
}

void TZdPNGReadStream::ReadPhysicalSize() {
    if (!AfterHeader() || !BeforeImage() || !ChunkHas(9))
        return;
    PhysX = static_cast<int>(ChunkLong());
    PhysY = static_cast<int>(ChunkLong());
    PhysUnit = ChunkByte();
    ProgressStep(0);
}

void TZdPNGReadStream::ReadTime() {
    if (chunkLeft_ != 7 || TimeStamp == nullptr)
        return;
    TimeStamp->Year = ChunkWord();
    TimeStamp->Month = ChunkByte();
    TimeStamp->Day = ChunkByte();
    TimeStamp->Hour = ChunkByte();
    TimeStamp->Minute = ChunkByte();
    TimeStamp->Second = ChunkByte();
    ProgressStep(0);
}

void TZdPNGReadStream::ReadGIFControl() {
    if (!AfterHeader() || !BeforeImage() || paletteSeen_ || chunkLeft_ != 4 ||
        GIFControl == nullptr)
        return;
    ChunkBuffer(GIFControl->data(), 4);
    ProgressStep(0);
}

void TZdPNGReadStream::ReadText() {
    // A length the data cannot hold is left to the skip, which ends the reading.
    if (chunkLeft_ <= 0 || chunkLeft_ > DataSize() - Position())
        return;
    std::string text(static_cast<size_t>(chunkLeft_), '\0');
    ChunkBuffer(text.data(), chunkLeft_);
    const size_t zero = text.find('\0');
    // Only the keyword Comment, matched exactly, is kept; other text chunks are read and dropped.
    if (zero == std::string::npos || text.compare(0, zero, "Comment") != 0)
        return;
    if (zero + 1 < text.size()) {
        // Comments are joined and ended with CRLF: chunks A then B give A, CRLF, CRLF, B, CRLF.
        if (!Comment.empty())
            Comment += "\r\n";
        Comment.append(text, zero + 1);
        Comment += "\r\n";
    }
    ProgressStep(0);
}

void TZdPNGReadStream::ReadRowTransformFlag() {
    if (!AfterHeader() || !BeforeImage() || transformSeen_ || !ChunkHas(4))
        return;
    // Set before the mark is checked, so a first chunk with a wrong mark still blocks later ones.
    transformSeen_ = true;
    if (ChunkLong() != kRowTransformMark || !ChunkHas(1))
        return;
    // A nonzero flag copies Password into activePassword_ and passes it to OnPassword when set; an
    // optional last byte is consumed.
    if (ChunkByte() != 0) {
        activePassword_ = Password;
        if (OnPassword)
            OnPassword(this, activePassword_);
    }
    if (ChunkHas(1))
        ChunkByte();
}

void TZdPNGReadStream::SetupBitmap() {
    if (colorType_ == kColorGray)
        PaletteCount = MakeGrayPalette(Palette(), bitDepth_);
    // Palette alpha with exactly one 0 and 255 entries at 255 becomes one transparent index, alpha
    // 0 at entry 1 giving 1 + kPaletteIndexColor; any other mix, all 255 included, clears
    // TransparentColor and asks for a mask.
    if (paletteAlphaRead_) {
        const auto zeros = std::count(paletteAlpha_.begin(), paletteAlpha_.end(), 0);
        const auto opaque = std::count(paletteAlpha_.begin(), paletteAlpha_.end(), 255);
        if (zeros == 1 && opaque == 255) {
            const auto index = std::find(paletteAlpha_.begin(), paletteAlpha_.end(), 0);
            TransparentColor =
                static_cast<int32_t>(index - paletteAlpha_.begin()) + kPaletteIndexColor;
        } else {
            TransparentColor = -1;
            maskNeeded_ = true;
        }
    }
    TZdCustomGraphicReadStream::SetupBitmap();
    // The 8-bit alpha bitmap gets a 256-step gray palette, so each byte is its own level; mask_
    // points at it.
    if ((HasAlpha || maskNeeded_) && AlphaBitmap != nullptr) {
        RGBQUAD gray[256];
        MakeGrayPalette(gray, 8);
        AlphaBitmap->Transparent = false;
        AlphaBitmap->Allocate(Width, Height, pf8bit, CreatePaletteFromRGBQuads(gray, 256));
        mask_ = AlphaBitmap;
    }
}

void TZdPNGReadStream::ApplyTransparency() {
    if (NoBitmap() || Eof() || Stopped() || HasAlpha || TransparentColor == -1)
        return;
    Target()->Transparent = true;
    Target()->TransparentColor = TransparentColor;
}

// Writes 255 minus each pixel's palette alpha, alpha 64 giving 191; HasAlpha is then set so the
// mask counts as the image's alpha.
void TZdPNGReadStream::BuildMaskFromPalette() {
    if (!maskNeeded_ || mask_ == nullptr)
        return;
    const TPixelFormat format = Target()->PixelFormat();
    for (int y = 0; y < Height; ++y) {
        const uint8_t* row = Target()->ScanLine(y);
        uint8_t* mask = mask_->ScanLine(y);
        for (int x = 0; x < Width; ++x) {
            int index;
            // One-bit pixels go high bit first, x = 10 being bit 5 of byte 1; four-bit pixels put
            // even x in the high nibble, x = 3 being the low nibble of byte 1.
            if (format == pf1bit)
                index = row[x / 8] >> (7 - x % 8) & 1;
            else if (format == pf4bit)
                index = row[x / 2] >> (x % 2 == 0 ? 4 : 0) & 15;
            else
                index = row[x];
            mask[x] = static_cast<uint8_t>(255 - paletteAlpha_[static_cast<size_t>(index)]);
        }
    }
    HasAlpha = true;
}
