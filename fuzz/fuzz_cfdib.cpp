// The DIB library's packed-DIB clipboard reader and its RLE decoders: any bytes as a packed DIB
// (clipboard format 8).
#include "DIBCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const HGLOBAL block = InputBlock(data, size);
    TZdDIB dib;
    if (!Refusable([&] { dib.LoadFromClipboardFormat(CF_DIB, block, nullptr); }))
        return 0;
    DecodeDIB(dib);
    CheckRoundTrip(dib, [](const TZdDIB& source, TZdDIB& copy) {
        uint16_t format = 0;
        HGLOBAL saved;
        HPALETTE palette;
        source.SaveToClipboardFormat(format, saved, palette);
        copy.LoadFromClipboardFormat(format, saved, palette);
    });
    return 0;
}
