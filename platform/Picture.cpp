/*
 * Keeps a process-wide registry that maps lower-case file extensions and clipboard format numbers
 * to graphic factories, and a picture that owns one graphic made by those factories. Loading looks
 * up the factory, builds and loads a fresh graphic, and only then swaps it in through SetGraphic,
 * which hooks the graphic's change event to the picture's own. Copies go through the registry by
 * class name and fall back to a bitmap when the class is not registered or its Assign raises
 * EConvertError. The registry is built on first use and seeded with bmp, ico, the Qt-readable
 * formats and CF_BITMAP.
 */
#include "Picture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "Icon.h"
#include "QtImages.h"

namespace {

struct TFileFormat {
    std::string extension;
    std::string description;
    TGraphicFactory factory;
    std::string className;
};

struct TClipboardFormat {
    uint16_t format;
    TGraphicFactory factory;
    std::string className;
};

// The metafile formats this platform cannot show.
const char* const kMetafiles[] = {"emf", "wmf"};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsMetafile(const std::string& extension) {
    return std::find(std::begin(kMetafiles), std::end(kMetafiles), extension) !=
           std::end(kMetafiles);
}

// Builds and discards one graphic only to learn its class name, so every registration runs its
// factory once.
std::string ClassOf(const TGraphicFactory& factory) {
    return factory()->ClassName();
}

class TRegistry {
  public:
    TRegistry() {
        AddFile("bmp", "Bitmaps", [] { return std::make_unique<TBitmap>(); });
        AddFile("ico", "Icons", [] { return std::make_unique<TIcon>(); });
        // bmp and ico are added first, so the Find check stops Qt from taking them over. Metafile
        // extensions are skipped so that they stay unregistered and LoadFromFile can refuse them
        // by name.
        for (const std::string& format : QtReadableFormats())
            if (Find(format) == nullptr && !IsMetafile(format))
                AddFile(format, format + " image",
                        [format] { return std::make_unique<TQtImageBitmap>(format); });
        AddClipboard(CF_BITMAP, [] { return std::make_unique<TBitmap>(); });
    }

    void AddFile(const std::string& extension, const std::string& description,
                 TGraphicFactory factory) {
        std::string key = Lower(extension);
        if (!key.empty() && key.front() == '.')
            key.erase(0, 1);
        // Any earlier entry for the same key is dropped first, so each extension has at most one
        // factory and the newest one wins.
        std::erase_if(files_, [&](const TFileFormat& f) { return f.extension == key; });
        std::string className = ClassOf(factory);
        files_.push_back({key, description, std::move(factory), std::move(className)});
    }

    void AddClipboard(uint16_t format, TGraphicFactory factory) {
        std::erase_if(clipboard_, [&](const TClipboardFormat& f) { return f.format == format; });
        std::string className = ClassOf(factory);
        clipboard_.push_back({format, std::move(factory), std::move(className)});
    }

    void Remove(const std::string& className) {
        std::erase_if(files_, [&](const TFileFormat& f) { return f.className == className; });
        std::erase_if(clipboard_,
                      [&](const TClipboardFormat& f) { return f.className == className; });
    }

    // Returns a pointer into the vector, which a later registration may move, so callers use it
    // straight away. Keys are compared as stored, so the caller must pass the extension in lower
    // case and without its dot.
    const TGraphicFactory* Find(const std::string& extension) const {
        for (const TFileFormat& f : files_)
            if (f.extension == extension)
                return &f.factory;
        return nullptr;
    }

    const TGraphicFactory* Find(uint16_t format) const {
        for (const TClipboardFormat& f : clipboard_)
            if (f.format == format)
                return &f.factory;
        return nullptr;
    }

    // File formats are searched before clipboard formats. A matching factory from either list
    // builds a graphic of that class, so the first match serves.
    const TGraphicFactory* FindClass(const std::string& className) const {
        for (const TFileFormat& f : files_)
            if (f.className == className)
                return &f.factory;
        for (const TClipboardFormat& f : clipboard_)
            if (f.className == className)
                return &f.factory;
        return nullptr;
    }

  private:
    std::vector<TFileFormat> files_;
    std::vector<TClipboardFormat> clipboard_;
};

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

// A new graphic of the same class holding the same picture; a class that cannot copy itself
// gives a bitmap of the picture.
std::unique_ptr<TGraphic> Copy(const TGraphic& graphic) {
    // A class that is not registered goes straight to the bitmap path below.
    if (const TGraphicFactory* factory = Registry().FindClass(graphic.ClassName())) {
        std::unique_ptr<TGraphic> copy = (*factory)();
        try {
            copy->Assign(&graphic);
            return copy;
        } catch (const EConvertError&) {
            // Drawn into a bitmap below.
        }
    }
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(&graphic);
    return bitmap;
}

}  // namespace

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange)
        OnChange(this);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
    graphic_ = std::move(graphic);
    // The lambda holds this, which stays valid because the picture owns the graphic and so
    // outlives it.
    if (graphic_)
        graphic_->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

TBitmap& TPicture::Bitmap() {
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get()))
        return *bitmap;
    auto bitmap = std::make_unique<TBitmap>();
    if (graphic_)
        bitmap->Assign(graphic_.get());
    // The reference is taken before the move, because after it bitmap is empty.
    TBitmap& result = *bitmap;
    SetGraphic(std::move(bitmap));
    return result;
}

void TPicture::LoadFromFile(const std::string& fileName) {
    const std::string extension = Lower(std::filesystem::path(fileName).extension().string());
    // path::extension keeps the dot, so "Photo.PNG" gives ".png" and the key "png". A name with no
    // extension gives the empty key.
    const std::string key = extension.empty() ? extension : extension.substr(1);
    const TGraphicFactory* factory = Registry().Find(key);
    if (factory == nullptr) {
        if (IsMetafile(key))
            throw EInvalidGraphic("Metafile pictures (" + extension +
                                  ") are not supported on this platform");
        throw EInvalidGraphic("Unknown picture file extension (" + extension + ")");
    }
    std::unique_ptr<TGraphic> graphic = (*factory)();
    // The graphic is loaded before SetGraphic, so an exception here leaves the current graphic in
    // place and fires no change.
    graphic->LoadFromFile(fileName);
    SetGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& fileName) const {
    if (graphic_)
        graphic_->SaveToFile(fileName);
}

void TPicture::LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                       const HPALETTE& palette) {
    const TGraphicFactory* factory = Registry().Find(format);
    if (factory == nullptr)
        throw EInvalidGraphic("Unsupported clipboard format (" + std::to_string(format) + ")");
    std::unique_ptr<TGraphic> graphic = (*factory)();
    graphic->LoadFromClipboardFormat(format, data, palette);
    SetGraphic(std::move(graphic));
}

void TPicture::Assign(const TPersistent* source) {
    if (source == this)
        return;
    if (source == nullptr) {
        SetGraphic(nullptr);
        return;
    }
    if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
        // The source graphic is copied, never shared, because each picture owns its graphic
        // outright.
        SetGraphic(picture->graphic_ ? Copy(*picture->graphic_) : nullptr);
        return;
    }
    if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        SetGraphic(Copy(*graphic));
        return;
    }
    TPersistent::Assign(source);
}

void TPicture::AssignTo(TPersistent* dest) const {
    auto* graphic = dynamic_cast<TGraphic*>(dest);
    // An empty picture, or a destination that is not a graphic, goes to the base class.
    if (graphic != nullptr && graphic_) {
        graphic->Assign(graphic_.get());
        return;
    }
    TPersistent::AssignTo(dest);
}

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TGraphicFactory factory) {
    Registry().AddFile(extension, description, std::move(factory));
}

void TPicture::RegisterClipboardFormat(uint16_t format, TGraphicFactory factory) {
    Registry().AddClipboard(format, std::move(factory));
}

void TPicture::UnregisterGraphicClass(const std::string& className) {
    Registry().Remove(className);
}

bool TPicture::SupportsClipboardFormat(uint16_t format) {
    return Registry().Find(format) != nullptr;
}
