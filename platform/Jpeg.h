#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "Graphic.h"

struct TJpegSettings {
    int Quality = 90;
    bool Progressive = false;
    bool Grayscale = false;
    friend bool operator==(const TJpegSettings&, const TJpegSettings&) = default;
};

// A JPEG picture over libjpeg: decodes at full scale to 24 bits, encodes baseline colour JPEG
// at CompressionQuality. Corrupt or truncated data raises EInvalidGraphic with libjpeg's
// message and leaves the picture as it was.
class TJPEGImage : public TGraphic {
  public:
    TJPEGImage();
    ~TJPEGImage() override;
    std::string ClassName() const override { return "TJPEGImage"; }

    int CompressionQuality = 90;
    bool ProgressiveEncoding = false;
    bool Grayscale = false;  // encode without colour

    // From a bitmap: the picture is taken and encoded at once with the settings above; from
    // another JPEG: its data and picture are copied; nothing (null) empties the picture.
    // Other graphics are asked to assign themselves, else drawn into a 24-bit bitmap first.
    void Assign(const TPersistent* source) override;
    // To a bitmap: the decoded 24-bit picture.
    void AssignTo(TPersistent* dest) const override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    // Reads the rest of the stream as one JPEG file image and decodes it at once.
    void LoadFromStream(TStream& stream) override;
    // Writes the data as loaded, or as encoded from a bitmap; a picture taken from a bitmap is
    // encoded again when the settings changed since. An empty picture raises EInvalidGraphic.
    void SaveToStream(TStream& stream) const override;
    // The clipboard carries the decoded picture as a bitmap.
    void LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                 const HPALETTE& palette) override;
    void SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const override;

    // The decoded picture (an empty 24-bit bitmap when there is none).
    const TBitmap& Bitmap() const { return *bitmap_; }

  protected:
    bool GetEmpty() const override { return bitmap_->Empty(); }
    int GetWidth() const override { return bitmap_->Width(); }
    int GetHeight() const override { return bitmap_->Height(); }
    // The size of a JPEG picture cannot be changed: EInvalidGraphic.
    void SetWidthValue(int width) override;
    void SetHeightValue(int height) override;

  private:
    TJpegSettings Settings() const;
    static std::unique_ptr<TBitmap> Picture24(const TBitmap* source);

    std::vector<uint8_t> data_;  // the encoded file
    bool encoded_ = false;       // data_ is our own encoding of bitmap_, made with encodedWith_
    TJpegSettings encodedWith_;
    std::unique_ptr<TBitmap> bitmap_;  // never null
};

// Registers TJPEGImage with the picture loader for the extensions "jpeg" and "jpg". The
// program calls it once at start-up.
void RegisterJPEGImage();
