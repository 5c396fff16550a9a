#pragma once

#include <memory>
#include <string>

#include "Bitmap.h"
#include "Graphic.h"

// Holds one graphic of any registered class. LoadFromFile picks the class by the file's
// lower-case extension; the toolkit's own formats are registered from the start: bmp
// (TBitmap), ico (TIcon) and, as bitmaps of their own pixel format, whatever else Qt's
// installed image readers know, until a class registered for the extension replaces them.
// Metafiles (.emf, .wmf) and unknown extensions are refused with EInvalidGraphic naming the
// extension. A load that fails leaves the picture as it was. The clipboard's bitmap format
// (CF_BITMAP) is registered for TBitmap.
class TPicture : public TPersistent {
  public:
    TPicture();
    ~TPicture() override;
    std::string ClassName() const override { return "TPicture"; }

    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // The graphic as a bitmap: a graphic of another class is first replaced by a bitmap of its
    // size with the graphic assigned or drawn into it; an empty picture gets an empty bitmap.
    TBitmap& Bitmap();
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    void LoadFromFile(const std::string& fileName);
    // Saves the graphic in its own format (bitmaps as BMP); an empty picture writes nothing.
    void SaveToFile(const std::string& fileName) const;
    // Takes the clipboard's picture by its registered clipboard formats.
    void LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data, const HPALETTE& palette);

    // From a picture or a graphic: a copy of the graphic, of the same class where that class
    // is registered and can copy itself, else a bitmap of it; nothing (null) empties it.
    void Assign(const TPersistent* source) override;
    void AssignTo(TPersistent* dest) const override;

    TNotifyEvent OnChange;

    // A later registration of an extension (compared in lower case, without its dot) or of a
    // clipboard format replaces the earlier one.
    static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                   TGraphicFactory factory);
    static void RegisterClipboardFormat(uint16_t format, TGraphicFactory factory);
    static void UnregisterGraphicClass(const std::string& className);
    static bool SupportsClipboardFormat(uint16_t format);

  private:
    void Changed();
    std::unique_ptr<TGraphic> graphic_;
};
