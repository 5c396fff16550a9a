#pragma once

#include <cstring>

#include "BigBitmap.h"
#include "FuzzSupport.h"
#include "Palette.h"

// Whether two palettes hold the same colours in the same order.
inline bool SameColors(const HPALETTE& a, const HPALETTE& b) {
    const int count = PaletteSize(a);
    if (PaletteSize(b) != count)
        return false;
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry& x = a->palPalEntry[static_cast<size_t>(i)];
        const TPaletteEntry& y = b->palPalEntry[static_cast<size_t>(i)];
        if (x.peRed != y.peRed || x.peGreen != y.peGreen || x.peBlue != y.peBlue)
            return false;
    }
    return true;
}

// A picture that was read must come back unchanged from what its own writer makes of it:
// `reload` writes `picture` and reads the result into `copy`. Empty pictures write nothing.
template <typename Reload>
void CheckRoundTrip(const TBigBitmap& picture, Reload reload) {
    if (picture.Empty())
        return;
    TBigBitmap copy;
    reload(picture, copy);
    FUZZ_CHECK(copy.Width() == picture.Width() && copy.Height() == picture.Height());
    FUZZ_CHECK(copy.PixelFormat() == picture.PixelFormat());
    // A 24-bit picture may carry the colour table of its file, which the writer leaves out.
    if (GetPixelBits(picture.PixelFormat()) <= 8)
        FUZZ_CHECK(SameColors(copy.Palette(), picture.Palette()));
    // Pictures of one size and format are cut into the same strips.
    const TBitmapArray& strips = picture.Bitmaps();
    FUZZ_CHECK(copy.Bitmaps().size() == strips.size());
    for (size_t k = 0; k < strips.size(); ++k) {
        const TBitmap& strip = *strips[k];
        const TBitmap& copied = *copy.Bitmaps()[k];
        FUZZ_CHECK(copied.Height() == strip.Height());
        const auto bytes =
            static_cast<size_t>(strip.RowSize()) * static_cast<size_t>(strip.Height());
        FUZZ_CHECK(std::memcmp(copied.Bits(), strip.Bits(), bytes) == 0);
    }
}
