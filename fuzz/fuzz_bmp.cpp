// The big bitmap's BMP stream reader: any bytes as a BMP file image.
#include "BigBitmapCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header claim is read after the BITMAPFILEHEADER, so inputs no longer than that header
    // skip the check and go straight to the reader.
    if (size > sizeof(BITMAPFILEHEADER) &&
        SkipLargePicture(
            BmpHeaderClaim(data + sizeof(BITMAPFILEHEADER), size - sizeof(BITMAPFILEHEADER))))
        return 0;
    TMemoryStream stream;
    LoadInput(stream, data, size);
    TBigBitmap picture;
    if (!Refusable([&] { picture.LoadFromStream(stream); }))
        return 0;
    CheckRoundTrip(picture, [](const TBigBitmap& source, TBigBitmap& copy) {
        TMemoryStream saved;
        source.SaveToStream(saved);
        // Rewinds so the copy reads the saved image from its first byte, not from where saving
        // left the position.
        saved.SetPosition(0);
        copy.LoadFromStream(saved);
    });
    return 0;
}
