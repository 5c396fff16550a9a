#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Colors.h"
#include "Graphic.h"

enum TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};

// Bits per pixel of a pixel format as stored; pfDevice is kept as 32 bits, pfCustom has none.
int PixelFormatBits(TPixelFormat format);

// The toolkit's bitmap: pixels held as a BMP-style block (bottom row first, each row padded to
// 4 bytes) with a palette for 1-, 4- and 8-bit formats. pf15bit is 5-5-5, pf16bit 5-6-5, pf24bit
// blue-green-red, pf32bit and pfDevice blue-green-red-unused.
class TBitmap : public TGraphic {
  public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    std::string ClassName() const override { return "TBitmap"; }

    TCanvas& Canvas();
    TPixelFormat PixelFormat() const { return pixelFormat_; }
    // Converts the pixels to the new format (palette formats map to the nearest entry).
    void SetPixelFormat(TPixelFormat format);
    // Resizes; the content that still fits is kept, new pixels are white.
    void SetSize(int width, int height);

    // Row y counted from the top.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;
    int RowSize() const;
    // The whole pixel block (the bottom row first); RowSize() × Height() bytes.
    uint8_t* Bits() { return pixels_.data(); }
    const uint8_t* Bits() const { return pixels_.data(); }
    // The colour-table entries a BMP image of this bitmap carries (0 above 8 bits).
    int ColorTableCount() const;

    TColor TransparentColor = clNone;

    // Takes a copy of another TBitmap; any other graphic is drawn into a bitmap of its size.
    void Assign(const TPersistent* source) override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    // A BMP file image.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // Formats CF_BITMAP and CF_DIB as packed DIBs.
    void LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                 const HPALETTE& palette) override;
    void SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const override;

    // A packed DIB: info header, colour table, pixels.
    std::vector<uint8_t> SavePackedDIB() const;
    void LoadPackedDIB(const uint8_t* data, size_t size);

  protected:
    bool GetEmpty() const override { return width_ == 0 || height_ == 0; }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    void SetWidthValue(int width) override { SetSize(width, height_); }
    void SetHeightValue(int height) override { SetSize(width_, height); }
    HPALETTE GetPalette() const override { return palette_; }
    void SetPaletteValue(HPALETTE palette) override;

  private:
    friend class TCanvas;
    void Changed() override;

    int width_ = 0;
    int height_ = 0;
    TPixelFormat pixelFormat_ = pfDevice;
    HPALETTE palette_;
    std::vector<uint8_t> pixels_;
    std::unique_ptr<TCanvas> canvas_;
};
