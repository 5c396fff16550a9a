// The DIB library's BMP file reader and its RLE decoders: any bytes as a BMP file image.
#include "DIBCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream;
    LoadInput(stream, data, size);
    TZdDIB dib;
    if (!Refusable([&] { dib.LoadFromStream(stream); }))
        return 0;
    DecodeDIB(dib);
    CheckRoundTrip(dib, [](const TZdDIB& source, TZdDIB& copy) {
        TMemoryStream saved;
        source.SaveToStream(saved);
        saved.SetPosition(0);
        copy.LoadFromStream(saved);
    });
    return 0;
}
