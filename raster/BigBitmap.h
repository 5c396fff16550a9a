#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BigBitmapCanvas.h"
#include "Bitmap.h"
#include "Canvas.h"
#include "Exceptions.h"
#include "Graphic.h"

class TClipboard;

class EBigBitmapError : public Exception {
  public:
    using Exception::Exception;
};

enum TBBPixelFormat : uint8_t { bbpf1bit, bbpf4bit, bbpf8bit, bbpf24bit };

int GetPixelBits(TBBPixelFormat format);
TPixelFormat BBPixelFormatToPixelFormat(TBBPixelFormat format);
TBBPixelFormat PixelFormatToBBPixelFormat(TPixelFormat format);

// The 14-byte BMP file header that would stand in front of a packed DIB (clipboard format 8)
// of the given size. Raises EInvalidGraphic when the block's header cannot be understood.
BITMAPFILEHEADER MakePackedDIBFileHeader(const uint8_t* block, size_t size);

using TBitmapArray = std::vector<std::unique_ptr<TBitmap>>;

// A picture of any height held as a stack of platform bitmaps (strips) of at most 8 MiB of
// pixels each, top strip first. All strips share width, pixel format and palette; all but the
// last have the same height.
class TBigBitmap : public TGraphic {
  public:
    TBigBitmap();
    ~TBigBitmap() override;
    TBigBitmap(const TBigBitmap&) = delete;
    TBigBitmap& operator=(const TBigBitmap&) = delete;

    std::string ClassName() const override { return "TBigBitmap"; }

    // From another big bitmap, the clipboard, a platform bitmap or nothing (empties).
    void Assign(const TPersistent* source) override;
    // To a platform bitmap.
    void AssignTo(TPersistent* dest) const override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    // One BMP file image from the stream's position.
    void LoadFromStream(TStream& stream) override;
    // An uncompressed bottom-up BMP file image; nothing for an empty picture.
    void SaveToStream(TStream& stream) const override;
    // A packed DIB (format 8); the palette argument is not used.
    void LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                 const HPALETTE& palette) override;
    void SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const override;

    // Replaces the picture by white strips of the given size and format.
    void SetBitmaps(int width, int height, TBBPixelFormat format);
    TBBPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TBBPixelFormat format) { SetBitmaps(width_, height_, format); }
    // Row n counted from the top.
    uint8_t* GetScanline(int row);
    const uint8_t* GetScanline(int row) const;

    TBigBitmapCanvas& Canvas() const { return *canvas_; }
    const TBitmapArray& Bitmaps() const { return bitmaps_; }

    // 0 stretches each strip onto the target, 1 draws through resampled tiles.
    uint8_t DrawMode = 0;
    // Draw mode 1 takes the coarsest tile factor.
    bool CoarseDraw = false;
    // Draw uses the target canvas's copy and stretch settings as they are.
    bool KeepCanvasSettings = false;

  protected:
    bool GetEmpty() const override { return width_ == 0 || height_ == 0; }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    void SetWidthValue(int width) override { SetBitmaps(width, height_, pixelFormat_); }
    void SetHeightValue(int height) override { SetBitmaps(width_, height, pixelFormat_); }
    HPALETTE GetPalette() const override;
    // Every strip takes the palette.
    void SetPaletteValue(HPALETTE palette) override;

  private:
    friend class TBigBitmapCanvas;
    int StripHeight() const { return bitmaps_.front()->Height(); }
    const TBitmap& StripOfRow(int row) const;
    // Takes a completely built strip array in place of the old one.
    void TakeBitmaps(TBitmapArray bitmaps, int width, int height, TBBPixelFormat format);
    void AssignBigBitmap(const TBigBitmap& source);
    void AssignFromClipboard(const TClipboard& clipboard);
    void AssignBitmap(const TBitmap& source);
    void DrawStretched(TCanvas& canvas, const TRect& rect) const;
    void DrawTiled(TCanvas& canvas, const TRect& rect, const TRect& clip) const;

    TBitmapArray bitmaps_;
    TBBPixelFormat pixelFormat_ = bbpf8bit;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<TBigBitmapCanvas> canvas_;
};
