#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Colors.h"
#include "FileMapping.h"
#include "Graphic.h"
#include "PixelFormat.h"
#include "PixelView.h"

// The pixel memory of a bitmap, freed with its owner: zero-filled memory of its own, or a view of
// a file mapping whose bytes other views share (a DIB section).
class TPixelBlock {
  public:
    TPixelBlock() = default;
    // Raises EOutOfResources when the memory cannot be had.
    explicit TPixelBlock(size_t size);
    explicit TPixelBlock(TMappedView view);
    uint8_t* Data() const { return view_ ? view_->Data() : data_.get(); }
    size_t Size() const { return size_; }

  private:
    struct Free {
        void operator()(uint8_t* data) const;
    };
    std::unique_ptr<uint8_t, Free> data_;
    std::unique_ptr<TMappedView> view_;
    size_t size_ = 0;
};

// The toolkit's bitmap: pixels held as a BMP-style block (bottom row first, each row padded to
// 4 bytes) with a palette for 1-, 4- and 8-bit formats. pf15bit is 5-5-5, pf16bit 5-6-5, pf24bit
// blue-green-red, pf32bit and pfDevice blue-green-red-unused (drawing leaves 255 there). A new
// bitmap is pfDevice and 0 × 0; a palette format always has a palette of at most 2^bits entries
// (the default palette of its depth unless it was given one). Pixel indices beyond the palette
// read as black.
class TBitmap : public TGraphic {
  public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    std::string ClassName() const override { return "TBitmap"; }

    TCanvas& Canvas();
    TPixelFormat PixelFormat() const { return pixelFormat_; }
    // Converts the pixels to the new format. To a palette format each colour becomes the nearest
    // entry of the bitmap's palette when that fits the depth, else of the depth's default
    // palette; from a palette format colours come through the palette. pfCustom is refused.
    void SetPixelFormat(TPixelFormat format);
    // Resizes; the content that still fits is kept (top-left aligned), new pixels are white.
    // Sizes are checked first: negative ones raise EInvalidGraphic, absurd ones EOutOfResources.
    void SetSize(int width, int height);
    // Replaces size, format and palette at once with zero-filled pixels, for code that fills
    // every row next (decoders). A null palette gives a palette format its default palette.
    void Allocate(int width, int height, TPixelFormat format, HPALETTE palette = nullptr);

    // Row y counted from the top; EInvalidGraphic outside 0 … Height() − 1.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;
    int RowSize() const;
    // The whole pixel block (the bottom row first); RowSize() × Height() bytes.
    uint8_t* Bits() { return pixels_.Data(); }
    const uint8_t* Bits() const { return pixels_.Data(); }
    // The pixels with their size, format and palette, for code that works on plain pixels.
    TPixelView View();
    TConstPixelView View() const;
    // The colour-table entries a BMP image of this bitmap carries (0 above 8 bits).
    int ColorTableCount() const;

    TColor TransparentColor = clNone;

    // Takes a copy of another TBitmap; nothing (null) empties the bitmap; another graphic is
    // asked to assign itself (AssignTo) and, when it does not know bitmaps, is drawn into a
    // bitmap of its size (white first) in this bitmap's pixel format.
    void Assign(const TPersistent* source) override;
    // Stretches the bitmap into rect with the canvas's CopyMode and StretchBltMode; with
    // Transparent set, pixels of TransparentColor (clNone: the bottom-left pixel's colour; a
    // palette index: that entry's colour) are left out.
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    // A BMP file image. Saving writes a 40-byte info header, a colour table of
    // ColorTableCount() entries for palette formats, pf16bit as 5-6-5 bit fields and pfDevice
    // as 32 bits (which reads back as pf32bit). Loading reads what saving writes exactly, and
    // core (OS/2) headers, the longer info headers, bit fields, RLE4, RLE8 and top-down rows;
    // bad data raises EInvalidGraphic (a short stream EReadError) and leaves the bitmap as it
    // was.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // Formats CF_BITMAP and CF_DIB as packed DIBs; saving gives CF_BITMAP (no data when empty).
    void LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                 const HPALETTE& palette) override;
    void SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const override;

    // Makes the bitmap a DIB section: its pixels are a new view of the mapping, whose first bytes
    // hold the bottom-up rows of a picture of the size and format, so that whatever is drawn
    // lands in the mapping's bytes. A later change of size or format gives the bitmap memory of
    // its own again. EInvalidGraphic when the rows do not fit the mapping or the format has no
    // fixed layout; EOutOfResources when no view can be made.
    void AllocateSection(int width, int height, TPixelFormat format, HPALETTE palette,
                         const TFileMapping& mapping);

    // A packed DIB: info header, colour table, pixels.
    std::vector<uint8_t> SavePackedDIB() const;
    void LoadPackedDIB(const uint8_t* data, size_t size);

    // Swaps size, format, palette and pixels with another bitmap (for loaders that build the
    // new content completely first). Raises no change event.
    void TakeContent(TBitmap& other);

  protected:
    bool GetEmpty() const override { return width_ == 0 || height_ == 0; }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    void SetWidthValue(int width) override { SetSize(width, height_); }
    void SetHeightValue(int height) override { SetSize(width_, height); }
    HPALETTE GetPalette() const override { return palette_; }
    void SetPaletteValue(HPALETTE palette) override;

  protected:
    void Changed() override;

  private:
    HPALETTE PaletteFor(TPixelFormat format, HPALETTE palette) const;
    // The colour Draw leaves out, when the bitmap is transparent.
    std::optional<TColor> TransparentKey() const;

    int width_ = 0;
    int height_ = 0;
    TPixelFormat pixelFormat_ = pfDevice;
    HPALETTE palette_;
    TPixelBlock pixels_;
    std::unique_ptr<TCanvas> canvas_;
};
