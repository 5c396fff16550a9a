// The PCX reader: any bytes as a PCX file.
#include "FuzzSupport.h"
#include "PCX.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& file = InputFile(data, size);
    // A refused file must leave the bitmap as it was.
    TBitmap bitmap;
    bitmap.Allocate(3, 2, pf24bit);
    bitmap.ScanLine(0)[0] = 42;
    if (!Refusable([&] { ReadPCXFile(file, bitmap); }) || PCXErrorText().empty())
        return 0;
    FUZZ_CHECK(bitmap.Width() == 3 && bitmap.Height() == 2 && bitmap.PixelFormat() == pf24bit);
    FUZZ_CHECK(bitmap.ScanLine(0)[0] == 42);
    return 0;
}
