#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZdPNGError.h"
#include "ZdPNGRows.h"
#include "ZdStream.h"
#include "ZdZLIB.h"

// The PNG reader and writer over the codec's stream layer.

// Asked when a file says that its rows were transformed; may change the key.
using TZdPasswordEvent = std::function<void(TObject* sender, std::string& password)>;
// Transforms one row in place: the unfiltered row bytes (filter byte excluded) when reading,
// the row before filtering when writing. RowIndex counts rows from 0 over all passes.
using TZdRowEvent = std::function<void(TObject* sender, uint8_t* row, const std::string& password,
                                       int rowIndex, int rowBytes)>;

// tIME: the year in host order, then month, day, hour, minute, second.
#pragma pack(push, 1)
struct TZdPNGTimeStamp {
    uint16_t Year = 0;
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
    friend bool operator==(const TZdPNGTimeStamp&, const TZdPNGTimeStamp&) = default;
};
#pragma pack(pop)
static_assert(sizeof(TZdPNGTimeStamp) == 7);

// cHRM: white x, white y, red x, red y, green x, green y, blue x, blue y, each × 100 000.
using TZdPNGChromaticity = std::array<uint32_t, 8>;
// gIFg as stored: disposal method, user-input flag, delay (2 bytes big-endian).
using TZdPNGGIFControl = std::array<uint8_t, 4>;

// Decodes a PNG file into a bitmap of 1, 4, 8 or 24 bits and, when the file has transparency
// per pixel, an 8-bit mask (0 opaque … 255 transparent). Chunk CRCs are not checked, unknown
// chunks are skipped, and chunks out of their place are ignored.
class TZdPNGReadStream : public TZdCustomGraphicReadStream {
  public:
    TZdPNGReadStream();
    ~TZdPNGReadStream() override;
    std::string ClassName() const override { return "TZdPNGReadStream"; }

    // Options.
    bool CheckSignature = true;
    std::string Password;
    TZdPasswordEvent OnPassword;
    TZdRowEvent OnRowDecode;
    TBitmap* AlphaBitmap = nullptr;
    TZdPNGTimeStamp* TimeStamp = nullptr;
    TZdPNGChromaticity* Chromaticity = nullptr;
    TZdPNGGIFControl* GIFControl = nullptr;

    // Results.
    bool HasAlpha = false;
    bool Grayscale = false;
    int Interlace = 0;
    int32_t BackgroundColor = -1;
    int32_t TransparentColor = -1;
    double Gamma = 0;
    int32_t SignificantBits = 0;

  protected:
    void ReadImage() override;
    void SetupBitmap() override;

  private:
    class TImageDecoder;
    friend class TImageDecoder;

    void ResetResults();
    void CheckPNGSignature();
    void ReadChunk(uint32_t type);
    void ReadHeader();
    void ReadPalette();
    void ReadImageData();
    void ReadTransparency();
    void ReadBackground();
    void ReadGamma();
    void ReadChromaticity();
    void ReadSignificantBits();
    void ReadPhysicalSize();
    void ReadTime();
    void ReadGIFControl();
    void ReadText();
    void ReadRowTransformFlag();
    // A 16-bit gray or colour sample as the bitmap holds it.
    uint8_t SampleByte(uint16_t sample) const;
    // A gray sample as the colour of the picture's gray palette.
    int32_t GrayColor(uint16_t sample) const;
    int32_t ReadColorValue();
    void ApplyTransparency();
    void BuildMaskFromPalette();

    // What is left of the current chunk; a handler reads only when its fields fit.
    bool ChunkHas(int64_t bytes) const { return chunkLeft_ >= bytes; }
    uint8_t ChunkByte();
    uint16_t ChunkWord();
    uint32_t ChunkLong();
    void ChunkBuffer(void* dest, int64_t count);
    bool AfterHeader() const { return headerSeen_; }
    bool BeforeImage() const { return !imageDone_; }

    int64_t chunkLeft_ = 0;
    bool headerSeen_ = false;
    bool imageDone_ = false;
    bool imageDecoded_ = false;
    bool endSeen_ = false;
    bool paletteSeen_ = false;
    bool transformSeen_ = false;
    int colorType_ = -1;
    int bitDepth_ = 0;
    uint32_t fileWidth_ = 0;
    uint32_t fileHeight_ = 0;
    std::array<uint8_t, 256> paletteAlpha_{};
    bool paletteAlphaRead_ = false;
    bool maskNeeded_ = false;
    TBitmap* mask_ = nullptr;
    std::string activePassword_;
};

// Today's UTC time as a tIME stamp; the writer's clock unless a test sets another.
using TZdPNGClock = std::function<TZdPNGTimeStamp()>;
TZdPNGTimeStamp CurrentUTCTimeStamp();

// Scores a row for the adaptive filter choice: n bytes, filter byte included. -1 means "take
// this row as it is": at most 8 distinct byte values, or one value in 90 % of the bytes.
// Otherwise higher means more compressible.
int64_t RowScore(const uint8_t* row, int64_t n, int bitsPerPixel);

// Encodes a bitmap (1, 4, 8, 15, 16, 24 or 32 bits), optionally with an 8-bit mask as alpha
// (0 opaque … 255 transparent), into a PNG file. Settings are read when SaveToStream runs.
class TZdPNGWriteStream : public TZdCustomGraphicWriteStream {
  public:
    static constexpr int kMinIDATSize = 256;
    static constexpr int kMaxIDATSize = 100000;

    TZdPNGWriteStream();
    ~TZdPNGWriteStream() override;
    std::string ClassName() const override { return "TZdPNGWriteStream"; }

    // Raises EZdPNG unless 256 <= value <= 100 000.
    void SetIDATSize(int value);
    int IDATSize() const { return idatSize_; }

    // Writes one chunk: length, type, data and the CRC of type and data.
    void WriteChunk(uint32_t type, const uint8_t* data, int64_t length);

    int CompressionLevel = -1;
    // 0 adaptive, 1 None, 2 Sub, 3 Up, 4 Average, 5 Paeth; other values None.
    int FilterType = 1;
    int Interlace = 0;
    bool Grayscale = false;
    int32_t BackgroundColor = -1;
    int32_t TransparentColor = -1;
    std::string Comment;
    double Gamma = 0;
    // 0 unknown, 1 pixels per metre, 2 dots per inch (written as pixels per metre).
    int PhysUnit = 0;
    int PhysX = 0;
    int PhysY = 0;
    int32_t SignificantBits = 0;
    std::string Password;
    bool AutoTime = true;
    const TZdPNGTimeStamp* TimeStamp = nullptr;
    const TZdPNGChromaticity* Chromaticity = nullptr;
    const TZdPNGGIFControl* GIFControl = nullptr;
    const TBitmap* AlphaBitmap = nullptr;
    TZdRowEvent OnRowEncode;
    bool WriteSignature = true;
    TZdPNGClock Clock;

  protected:
    void WriteImage() override;

  private:
    class TImageEncoder;
    friend class TImageEncoder;

    void Prepare();
    void WriteHeader();
    void WriteTime();
    void WriteText(const std::string& keyword, const std::string& text);
    void WriteRowTransformFlag();
    void WriteGIFControl();
    void WriteGamma();
    void WriteChromaticity();
    void WriteSignificantBits();
    void WritePalette();
    void WriteBackground();
    void WriteTransparency();
    void WritePhysicalSize();
    void WriteImageData();
    // A colour as written: palette indices resolved through the bitmap's palette for gray
    // and colour pictures; -1 when it names no entry.
    int32_t ResolvedColor(int32_t color) const;
    // The palette index a colour stands for in a palette picture; -1 when none.
    int PaletteIndexFor(int32_t color) const;
    int GrayLevel(int32_t color) const;
    void WriteColorChunk(uint32_t type, int32_t color);
    bool RowsTransformed() const { return !Password.empty() && static_cast<bool>(OnRowEncode); }

    int idatSize_ = 32768;
    int sourceBits_ = 0;
    int pngBits_ = 0;
    int bitDepth_ = 0;
    int colorType_ = 0;
    int bitsPerPixel_ = 0;
    bool hasAlpha_ = false;
    bool grayMode_ = false;
    bool interlaced_ = false;
    HPALETTE palette_;
};
