#pragma once

// The device-independent bitmap: pixels kept exactly in the BMP layout (an info header, a
// colour table and 4-byte-aligned rows) in a store that copies of a DIB share until one of them
// changes it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "BmpTypes.h"
#include "Canvas.h"
#include "Colors.h"
#include "Exceptions.h"
#include "ZdDIBMemory.h"
#include "ZdGraph.h"

class EZdDIBError : public Exception {
  public:
    using Exception::Exception;
};
class EZdDIBInvalidDIB : public EZdDIBError {
  public:
    using EZdDIBError::EZdDIBError;
};
class EZdDIBInvalidDIBFile : public EZdDIBError {
  public:
    using EZdDIBError::EZdDIBError;
};
class EZdDIBInvalidDIBPara : public EZdDIBError {
  public:
    using EZdDIBError::EZdDIBError;
};
class EZdDIBBadDIBType : public EZdDIBError {
  public:
    using EZdDIBError::EZdDIBError;
};
class EZdDIBInvalidPalette : public EZdDIBError {
  public:
    using EZdDIBError::EZdDIBError;
};
class EZdDIBCompressionFailed : public EZdDIBError {
  public:
    using EZdDIBError::EZdDIBError;
};
class EZdDIBCanvasFailed : public EZdDIBError {
  public:
    using EZdDIBError::EZdDIBError;
};

enum TZdPixelFormat : uint8_t {
    zdPf1Bit,
    zdPf4Bit,
    zdPf4BitRLE,
    zdPf8Bit,
    zdPf8BitRLE,
    zdPf24Bit,
    // Requests only: the 215-colour halftone (reads back as zdPf8Bit) and black and white by
    // error diffusion (reads back as zdPf1Bit).
    zdPfHalftone,
    zdPfHalftoneBW
};

enum TZdConvertQuality : uint8_t { zdcqLow, zdcqHigh };
enum TZdHalftoneMode : uint8_t { zdhmNone, zdhmColor, zdhmBW };

// The DIB record: the pixel bytes with the header and colour table that describe them. Colors
// has room for three bit-field masks ahead of 256 entries while an image is read.
struct TZdDIBInfos {
    int32_t ImageSize = 0;  // uncompressed: RowSize × rows; RLE: the compressed length
    ZdDIB::TPixelMemory Memory;
    BITMAPINFOHEADER Header{};
    std::array<RGBQUAD, 260> Colors{};

    uint8_t* Bits() const { return Memory.Bits(); }
    // The same header and colour table without pixel memory, for a conversion's result.
    TZdDIBInfos Described() const;
};

// The store that DIBs share: its record, the palette made from its colour table and whether its
// colours changed since the owning graphic was told.
class TZdInternalDIB {
  public:
    // A 1 × 1 picture of 8 bits with 256 black colour entries.
    explicit TZdInternalDIB(bool useFMO);
    // A store of a complete record; its colours count as changed.
    TZdInternalDIB(bool useFMO, TZdDIBInfos infos);

    int RefCount = 1;
    int32_t Width = 0;
    int32_t Height = 0;  // |biHeight|
    HPALETTE Palette;    // made on demand from the colour table
    TZdDIBInfos DIBInfos;
    bool PaletteModified = false;

    bool UseFMO() const { return useFMO_; }

    void CreateDIB(int width, int height, int bitCount, int colorsUsed);
    void ClearDIB();
    // Puts a complete record in place of the current one.
    void Adopt(TZdDIBInfos infos);
    // Drops the cached palette; the colours count as changed.
    void UpdatePalette();
    TZdPixelFormat GetPixelFormat() const;
    // Converts the pixels to the format (a halftone request included) step by step. The store
    // changes only when the last step succeeds; a failed step leaves it exactly as it was.
    void SetPixelsFormat(TZdPixelFormat value, TZdConvertQuality quality,
                         const std::function<void()>& progress, TColor monochrome);

  private:
    bool useFMO_;
};

class TZdDIBCanvas;

class TZdDIB : public TZdGraphic {
  public:
    TZdDIB();
    ~TZdDIB() override;
    TZdDIB(const TZdDIB&) = delete;
    TZdDIB& operator=(const TZdDIB&) = delete;

    std::string ClassName() const override { return "TZdDIB"; }
    uint16_t ClipboardFormat() const override { return CF_DIB; }

    // From another DIB (sharing its store), a platform bitmap (16, 24 and 32 bits become 24),
    // nothing (a new 1 × 1 picture), or the clipboard.
    void Assign(const TPersistent* source) override;
    // To another DIB, or to a platform bitmap of the DIB's depth with a copy of its palette.
    void AssignTo(TPersistent* dest) const override;
    // Stretches the picture into rect: as it is (zdhmNone) or through a colour or black and
    // white halftone of the drawn size.
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    // One BMP file image from the stream's position: the 40-byte info header or the 12-byte
    // core header; 16- and 32-bit pixels become 24-bit ones, RLE data stays compressed.
    void LoadFromStream(TStream& stream) override;
    // The DIB as held, compressed or not.
    void SaveToStream(TStream& stream) const override;
    // A packed DIB (format 8); the palette argument is not used.
    void LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                 const HPALETTE& palette) override;
    void SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const override;

    int BitCount() const;
    // Rebuilds an all-zero picture of that depth (1, 4, 8 or 24) with a black colour table.
    void SetBitCount(int bitCount);
    bool UseFMO() const;
    TZdPixelFormat PixelFormat() const;
    // Converts the pixels, reporting the long reductions through OnProgress. Setting the current
    // format does nothing; a conversion that fails leaves the DIB exactly as it was.
    void SetPixelFormat(TZdPixelFormat format);

    TZdConvertQuality ConvertQuality = zdcqLow;
    // Reduction to 1 bit keeps pixels of exactly this colour white.
    TColor MonochromeColor = clWhite;
    // How the DIB is drawn and which palette it reports; never its pixels.
    TZdHalftoneMode HalftoneMode = zdhmNone;
    int ProgressCount = 0;
    int ProgressTotal = 0;
    std::string ProgressMessage;

    // The store this DIB shares, to be read.
    const TZdInternalDIB& InternalDIB() const;

  protected:
    bool GetEmpty() const override;
    int GetWidth() const override;
    int GetHeight() const override;
    // A size change rebuilds an all-zero picture of the old depth and colour count.
    void SetWidthValue(int width) override;
    void SetHeightValue(int height) override;
    // The halftone palettes in the halftone display modes, else the colour table's palette.
    HPALETTE GetPalette() const override;
    // The palette's entries become the colour table (the bit count stays); null empties it.
    void SetPaletteValue(HPALETTE palette) override;

  private:
    friend class TZdDIBSection;
    friend class TZdDIBCanvas;
    TZdInternalDIB& Store(const char* failure) const;
    // The palette of the colour table, whatever the display mode.
    HPALETTE OwnPalette() const;
    // Copy on write: a store shared with other DIBs is copied before it is changed.
    void UniqueDIB();
    void ReleaseInternalDIB();
    void UpdatePaletteModified();
    // Puts a completely built store in place of the current one.
    void ReplaceStore(std::shared_ptr<TZdInternalDIB> store);
    // A fresh all-zero store of this DIB's memory kind.
    std::shared_ptr<TZdInternalDIB> NewStore(int width, int height, int bitCount,
                                             int colorsUsed) const;
    void AssignBitmap(const TBitmap& bitmap);
    void DrawPlain(TCanvas& canvas, const TRect& rect) const;
    void DrawHalftone(TCanvas& canvas, const TRect& rect) const;
    void ReportProgress();
    void AssignToBitmap(TBitmap& bitmap) const;

    std::shared_ptr<TZdInternalDIB> internal_;
};

// The DIB section a TZdDIBCanvas draws on: a bitmap over a second view of the file mapping that
// holds a DIB's pixels. Made before the canvas that draws on it.
class TZdDIBSection {
  protected:
    explicit TZdDIBSection(TZdDIB* dib);
    TZdDIB& dib_;
    TBitmap section_;
};

// A canvas that draws straight into a DIB's own pixel bytes. The DIB must keep its pixels in a
// file mapping ("TZdDIBCanvas.Create: Cannot Create Canvas"), uncompressed and bottom-up, as a
// section needs them ("TZdDIBCanvas.Create: Cannot Create Memory DC"). Freeing the canvas tells
// the DIB that it changed.
class TZdDIBCanvas : private TZdDIBSection, public TCanvas {
  public:
    explicit TZdDIBCanvas(TZdDIB* dib);
    ~TZdDIBCanvas();
    TZdDIBCanvas(const TZdDIBCanvas&) = delete;
    TZdDIBCanvas& operator=(const TZdDIBCanvas&) = delete;
};

namespace ZdDIB {

// Every new DIB keeps its pixels in a file mapping while this is set.
extern bool DefaultUseFMO;

// The pixel format of a header's bit count and compression; EZdDIBInvalidDIB for pairs that no
// DIB holds.
TZdPixelFormat PixelFormatOf(const BITMAPINFOHEADER& header);
// A zero-filled record with a black colour table of colorsUsed entries; a negative height gives
// top-down rows. EZdDIBInvalidDIBPara "TZdInternalDIB.CreateDIB: Invalid Parameters" for
// parameters no DIB can have, or pixels beyond kMaxPixelBytes.
TZdDIBInfos CreateDIBInfos(int width, int height, int bitCount, int colorsUsed, bool useFMO);
// A palette of the record's biClrUsed colour entries; null when it has none.
HPALETTE GetPaletteFromDIBInfos(const TZdDIBInfos& infos);

// The shared palettes of the halftone display modes, made on first use.
const HPALETTE& HalftonePalette();
const HPALETTE& MonochromePalette();

// Registers TZdDIB with the picture framework for the extension "dib" and clipboard format 8,
// and takes it back.
void RegisterZdDIB();
void UnregisterZdDIB();

// The file and clipboard images of a record. Reading refuses what no DIB can hold with the
// library's messages before it asks for memory; a short stream raises EReadError.
TZdDIBInfos LoadDIBInfosFromStream(TStream& stream, bool useFMO);
TZdDIBInfos LoadDIBInfosFromClipboard(const HGLOBAL& data, bool useFMO);
void SaveDIBInfosToStream(const TZdDIBInfos& infos, TStream& stream);
HGLOBAL SaveDIBInfosToClipboard(const TZdDIBInfos& infos);

// The RLE codecs: each returns a new record with new pixel memory and leaves the source as it
// was.
TZdDIBInfos Convert8BitRLETo8BitRGB(const TZdDIBInfos& source, bool useFMO);
TZdDIBInfos Convert4BitRLETo4BitRGB(const TZdDIBInfos& source, bool useFMO);
TZdDIBInfos Convert8BitRGBTo8BitRLE(const TZdDIBInfos& source, bool useFMO);
TZdDIBInfos Convert4BitRGBTo4BitRLE(const TZdDIBInfos& source, bool useFMO);

// Called once per leaf position of a median cut: 2^depth calls per reduction.
using TProgressCallback = std::function<void()>;

// The pixel format conversions: each returns a new record with new pixel memory, keeps width,
// height and row order, and leaves the source as it was. Expansions keep the colour table.
TZdDIBInfos Convert1BitRGBTo4BitRGB(const TZdDIBInfos& source, bool useFMO);
TZdDIBInfos Convert1BitRGBTo8BitRGB(const TZdDIBInfos& source, bool useFMO);
TZdDIBInfos Convert4BitRGBTo8BitRGB(const TZdDIBInfos& source, bool useFMO);
TZdDIBInfos Convert1BitRGBToTrueColor(const TZdDIBInfos& source, bool useFMO);
TZdDIBInfos Convert4BitRGBToTrueColor(const TZdDIBInfos& source, bool useFMO);
TZdDIBInfos Convert8BitRGBToTrueColor(const TZdDIBInfos& source, bool useFMO);
// Pixels of exactly the monochrome colour (0x00BBGGRR) become white, all others black.
TZdDIBInfos ConvertTrueColorTo1BitRGB(const TZdDIBInfos& source, bool useFMO, TColor monochrome);
TZdDIBInfos Convert8BitTo1BitRGB(const TZdDIBInfos& source, bool useFMO, TColor monochrome);
TZdDIBInfos Convert4BitRGBTo1BitRGB(const TZdDIBInfos& source, bool useFMO, TColor monochrome);
// Palettes made by a variance-driven median cut: over the used colour table entries, over a
// 5-6-5 histogram of the pixels (Low), or over every pixel with a split tree (High).
TZdDIBInfos Convert8BitRGBTo4BitRGB(const TZdDIBInfos& source, bool useFMO,
                                    const TProgressCallback& progress);
TZdDIBInfos ConvertTrueColorTo8BitRGBLow(const TZdDIBInfos& source, bool useFMO,
                                         const TProgressCallback& progress);
TZdDIBInfos ConvertTrueColorTo4BitRGBLow(const TZdDIBInfos& source, bool useFMO,
                                         const TProgressCallback& progress);
TZdDIBInfos ConvertTrueColorTo8BitRGBHigh(const TZdDIBInfos& source, bool useFMO,
                                          const TProgressCallback& progress);
TZdDIBInfos ConvertTrueColorTo4BitRGBHigh(const TZdDIBInfos& source, bool useFMO,
                                          const TProgressCallback& progress);
// The 215-colour halftone (8 bits) and black and white (1 bit), by serpentine error diffusion.
TZdDIBInfos ConvertToHalfTone(const TZdDIBInfos& source, bool useFMO);
TZdDIBInfos ConvertToHalfToneBW(const TZdDIBInfos& source, bool useFMO);

}  // namespace ZdDIB
