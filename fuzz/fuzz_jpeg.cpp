// The JPEG wrapper: any bytes as a JPEG file, decoded and taken into a bitmap as the program
// opens JPEG files.
#include "FuzzSupport.h"
#include "Jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (SkipLargePicture(JpegFrameClaim(data, size)))
        return 0;
    TMemoryStream stream;
    LoadInput(stream, data, size);
    TJPEGImage jpeg;
    if (!Refusable([&] { jpeg.LoadFromStream(stream); }))
        return 0;
    TBitmap bitmap;
    bitmap.Assign(&jpeg);
    FUZZ_CHECK(bitmap.Width() == jpeg.Width() && bitmap.Height() == jpeg.Height());
    return 0;
}
