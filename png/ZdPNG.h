#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Bitmap.h"
#include "Graphic.h"
#include "ZdPNGError.h"
#include "ZdPNGStream.h"

// PNG as a picture format of the picture framework: the picture is a bitmap plus an 8-bit mask
// (0 opaque … 255 transparent) for transparency per pixel, with the PNG settings and the
// descriptive values of the last file read. Loading and saving run through TZdPNGReadStream and
// TZdPNGWriteStream.
class TZdPNG : public TGraphic {
  public:
    TZdPNG();
    ~TZdPNG() override;
    TZdPNG(const TZdPNG&) = delete;
    TZdPNG& operator=(const TZdPNG&) = delete;

    std::string ClassName() const override { return "TZdPNG"; }

    TBitmap& Bitmap() { return *bitmap_; }
    const TBitmap& Bitmap() const { return *bitmap_; }
    TBitmap& AlphaBitmap() { return *alphaBitmap_; }
    const TBitmap& AlphaBitmap() const { return *alphaBitmap_; }

    // From another TZdPNG: the picture, the mask with HasAlpha, and the settings; from any
    // other graphic: the picture as a bitmap, without a mask. Anything else is refused.
    void Assign(const TPersistent* source) override;
    // A graphic takes the picture (the bitmap, without the mask).
    void AssignTo(TPersistent* dest) const override;
    // Stretches the bitmap into rect (its transparent colour is left out; the mask is not used).
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    // Reads a PNG file from the stream's position to its end. The picture and the values
    // change only when the file is read.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // Refuses bad settings before the file is touched, and replaces the file only when the
    // whole picture is written.
    void SaveToFile(const std::string& fileName) const override;
    void LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                 const HPALETTE& palette) override;
    void SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const override;

    // Sets the transparency flag of the picture and of its bitmap.
    void SetTransparent(bool value);

    // Settings for saving; loading sets Interlace and Grayscale from the file.
    int IDATSize = 32768;
    int CompressionLevel = -1;
    uint8_t FilterType = 1;
    uint8_t Interlace = 0;
    bool Grayscale = false;
    // The mask belongs to the picture: set by loading, written as alpha by saving.
    bool HasAlpha = false;
    int32_t BackgroundColor = -1;
    int32_t TransparentColor = -1;
    std::string Comment;
    double Gamma = 0.45455;
    std::string Password;
    int32_t SignificantBits = 0;
    uint8_t PhysUnit = 0;
    int PhysX = 0;
    int PhysY = 0;
    bool SkipMacBinary = true;
    bool AutoTime = true;
    TZdPNGTimeStamp TimeStamp;
    TZdPNGChromaticity Chromaticity{};
    TZdPNGGIFControl GIFControl{};
    TZdPasswordEvent OnPassword;
    TZdRowEvent OnRowEncode;
    TZdRowEvent OnRowDecode;
    // The clock that stamps tIME when AutoTime is set; the system's UTC time when unset.
    TZdPNGClock Clock;

    // Reported by the last load: the file's bit depth (48 for 16-bit colour) and the palette
    // entries read (the gray ramp's length for gray pictures).
    int Depth = 0;
    int PaletteCount = 0;

  protected:
    bool GetEmpty() const override { return bitmap_->Empty(); }
    int GetWidth() const override { return bitmap_->Width(); }
    int GetHeight() const override { return bitmap_->Height(); }
    void SetWidthValue(int width) override;
    void SetHeightValue(int height) override;
    HPALETTE GetPalette() const override { return bitmap_->Palette(); }
    void SetPaletteValue(HPALETTE palette) override;

  private:
    // Resizes the picture and the mask, each when it has pixels; an unset side is kept.
    void Resize(std::optional<int> width, std::optional<int> height);
    void CopySettings(const TZdPNG& source);
    void Resynchronise();
    std::unique_ptr<TZdPNGWriteStream> MakeWriter() const;

    std::unique_ptr<TBitmap> bitmap_;
    std::unique_ptr<TBitmap> alphaBitmap_;
    bool syncing_ = false;
};

// Makes TZdPNG the picture class of ".png" files ("PNG Format"), and takes it back.
void RegisterZdPNG();
void UnregisterZdPNG();
