#pragma once

#include <cstring>

#include "FuzzSupport.h"
#include "ZdDIB.h"

// What the program does with a DIB it read: takes it into a bitmap, expanding RLE rows. Bad RLE
// data may be refused there.
inline void DecodeDIB(const TZdDIB& dib) {
    if (SkipLargePicture(ClaimedSize(dib.Width(), dib.Height(), dib.BitCount())))
        return;
    TBitmap bitmap;
    Refusable([&] { dib.AssignTo(&bitmap); });
}

// A DIB that was read must come back unchanged from what its own writer makes of it:
// `reload` writes `dib` and reads the result into `copy`.
template <typename Reload>
void CheckRoundTrip(const TZdDIB& dib, Reload reload) {
    TZdDIB copy;
    reload(dib, copy);
    const TZdDIBInfos& a = dib.InternalDIB().DIBInfos;
    const TZdDIBInfos& b = copy.InternalDIB().DIBInfos;
    FUZZ_CHECK(std::memcmp(&a.Header, &b.Header, sizeof a.Header) == 0);
    FUZZ_CHECK(
        std::memcmp(a.Colors.data(), b.Colors.data(), sizeof(RGBQUAD) * a.Header.biClrUsed) == 0);
    FUZZ_CHECK(a.ImageSize == b.ImageSize);
    FUZZ_CHECK(a.ImageSize == 0 ||
               std::memcmp(a.Bits(), b.Bits(), static_cast<size_t>(a.ImageSize)) == 0);
}
