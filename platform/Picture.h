#pragma once

#include <memory>
#include <string>

#include "Bitmap.h"
#include "Graphic.h"

// Holds one graphic of any registered class. LoadFromFile picks the class by the file's
// lower-case extension; the toolkit's own formats (bmp, ico and what Qt's image readers know)
// are registered from the start, metafiles and unknown extensions are refused.
class TPicture : public TPersistent {
  public:
    TPicture();
    ~TPicture() override;
    std::string ClassName() const override { return "TPicture"; }

    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // The graphic as a bitmap: a graphic of another class is first replaced by a bitmap of its
    // size with the graphic drawn into it; an empty picture gets an empty bitmap.
    TBitmap& Bitmap();
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    // Takes the clipboard's picture by its registered clipboard formats.
    void LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data, const HPALETTE& palette);

    void Assign(const TPersistent* source) override;
    void AssignTo(TPersistent* dest) const override;

    TNotifyEvent OnChange;

    static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                   TGraphicFactory factory);
    static void RegisterClipboardFormat(uint16_t format, TGraphicFactory factory);
    static void UnregisterGraphicClass(const std::string& className);
    static bool SupportsClipboardFormat(uint16_t format);

  private:
    void Changed();
    std::unique_ptr<TGraphic> graphic_;
};
