// The big bitmap's clipboard reader: any bytes as a packed DIB (clipboard format 8).
#include "BigBitmapCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Skips inputs whose header claims a picture that SkipLargePicture turns down, before any
    // block is made or decoded.
    if (SkipLargePicture(BmpHeaderClaim(data, size)))
        return 0;
    const HGLOBAL block = InputBlock(data, size);
    TBigBitmap picture;
    // When Refusable reports false the run ends here; only a loaded picture goes on to the round
    // trip.
    if (!Refusable([&] { picture.LoadFromClipboardFormat(CF_DIB, block, nullptr); }))
        return 0;
    CheckRoundTrip(picture, [](const TBigBitmap& source, TBigBitmap& copy) {
        uint16_t format = 0;
        HGLOBAL saved;
        HPALETTE palette;
        source.SaveToClipboardFormat(format, saved, palette);
        // Saving may give no block; the copy is then left unloaded.
        if (saved)
            copy.LoadFromClipboardFormat(format, saved, palette);
    });
    return 0;
}
