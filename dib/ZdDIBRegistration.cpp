// The palettes of the halftone display modes and the registration with the picture framework.
#include "Picture.h"
#include "ZdDIB.h"

namespace ZdDIB {

namespace {

// Every red level is combined with every green and blue level: 6 × 7 × 5 = 210 entries, and the
// five extra colours make 215.
constexpr uint8_t kRedLevels[] = {0, 51, 102, 153, 204, 255};
constexpr uint8_t kGreenLevels[] = {0, 43, 85, 128, 171, 214, 255};
constexpr uint8_t kBlueLevels[] = {0, 64, 128, 192, 255};

HPALETTE MakeHalftonePalette() {
    std::vector<TPaletteEntry> entries;
    for (const uint8_t red : kRedLevels)
        for (const uint8_t green : kGreenLevels)
            for (const uint8_t blue : kBlueLevels)
                entries.push_back({red, green, blue, 0});
    for (const TPaletteEntry extra :
         {TPaletteEntry{128, 0, 0, 0}, TPaletteEntry{128, 128, 0, 0}, TPaletteEntry{128, 0, 128, 0},
          TPaletteEntry{192, 192, 192, 0}, TPaletteEntry{128, 128, 128, 0}})
        entries.push_back(extra);
    return CreatePalette(std::move(entries));
}

}  // namespace

const HPALETTE& HalftonePalette() {
    // A function-local static: the palette is made on the first call and every later call returns
    // the same handle.
    static const HPALETTE palette = MakeHalftonePalette();
    return palette;
}

const HPALETTE& MonochromePalette() {
    static const HPALETTE palette =
        CreatePalette(std::vector<TPaletteEntry>{{0, 0, 0, 0}, {255, 255, 255, 0}});
    return palette;
}

void RegisterZdDIB() {
    // One factory serves both the dib file extension and the CF_DIB clipboard format.
    const TGraphicFactory factory = [] { return std::make_unique<TZdDIB>(); };
    TPicture::RegisterFileFormat("dib", "Device Independent Bitmap", factory);
    TPicture::RegisterClipboardFormat(CF_DIB, factory);
}

void UnregisterZdDIB() {
    // Removes the class by its name, which drops every registration that RegisterZdDIB made for
    // it.
    TPicture::UnregisterGraphicClass("TZdDIB");
}

}  // namespace ZdDIB
