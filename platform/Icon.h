#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "Graphic.h"

// An icon file (.ico): the largest picture it holds, drawn over what lies below it through its
// transparency. Assigned to a bitmap it becomes a bitmap of its own size, white where it is
// clear.
class TIcon : public TGraphic {
  public:
    TIcon();
    ~TIcon() override;
    std::string ClassName() const override { return "TIcon"; }

    // Copies another icon; nothing (null) empties this one.
    void Assign(const TPersistent* source) override;

    void Draw(TCanvas& canvas, const TRect& rect) const override;
    // Reads the rest of the stream as one icon file; saving writes that file again.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // Icons do not come from the clipboard (EInvalidGraphic); they go there as bitmaps.
    void LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                 const HPALETTE& palette) override;
    void SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const override;

  protected:
    bool GetEmpty() const override { return image_->Empty(); }
    int GetWidth() const override { return image_->Width(); }
    int GetHeight() const override { return image_->Height(); }
    // The size of an icon cannot be changed: EInvalidGraphic.
    void SetWidthValue(int width) override;
    void SetHeightValue(int height) override;

  private:
    std::vector<uint8_t> data_;       // the icon file
    std::unique_ptr<TBitmap> image_;  // 32 bits, the fourth byte of each pixel its opacity
};
