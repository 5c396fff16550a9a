#pragma once

#include <cstdint>
#include <vector>

#include "Bitmap.h"
#include "Graphic.h"

// A JPEG picture over libjpeg: decodes at full scale to 24 bits, encodes baseline colour JPEG
// at CompressionQuality. Corrupt data raises EInvalidGraphic.
class TJPEGImage : public TGraphic {
  public:
    TJPEGImage();
    ~TJPEGImage() override;
    std::string ClassName() const override { return "TJPEGImage"; }

    int CompressionQuality = 90;
    bool ProgressiveEncoding = false;
    bool Grayscale = false;

    // From a bitmap: the bitmap is encoded at once; from another JPEG: its data is shared.
    void Assign(const TPersistent* source) override;
    // To a bitmap: the decoded 24-bit picture.
    void AssignTo(TPersistent* dest) const override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                 const HPALETTE& palette) override;
    void SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const override;

    // The decoded picture (decoded on first use).
    const TBitmap& Bitmap() const;

  protected:
    bool GetEmpty() const override;
    int GetWidth() const override;
    int GetHeight() const override;
    void SetWidthValue(int width) override;
    void SetHeightValue(int height) override;

  private:
    std::vector<uint8_t> data_;  // the encoded file
    mutable std::unique_ptr<TBitmap> bitmap_;
    int width_ = 0;
    int height_ = 0;
};
