#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Canvas.h"
#include "ExpectError.h"
#include "Streams.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "ZdDIB.h"

using Bytes = std::vector<uint8_t>;

// A record of the given layout on the heap holding pixels (its ImageSize their count).
inline TZdDIBInfos Record(int width, int height, int bits, uint32_t compression,
                          const Bytes& pixels, int colorsUsed = 0) {
    TZdDIBInfos infos;
    infos.Memory = ZdDIB::GetMemory(static_cast<int64_t>(pixels.size()), false);
    if (!pixels.empty())
        std::memcpy(infos.Bits(), pixels.data(), pixels.size());
    infos.ImageSize = static_cast<int32_t>(pixels.size());
    BITMAPINFOHEADER& h = infos.Header;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bits);
    h.biCompression = compression;
    h.biClrUsed = static_cast<uint32_t>(colorsUsed);
    return infos;
}

inline Bytes PixelBytes(const TZdDIBInfos& infos) {
    return {infos.Bits(), infos.Bits() + infos.ImageSize};
}

inline Bytes PixelBytes(const TZdDIB& dib) {
    return PixelBytes(dib.InternalDIB().DIBInfos);
}

// The picture's colours (0x00BBGGRR), top row first, as a bitmap of it shows them.
inline std::vector<TColor> Colors(const TZdDIB& dib) {
    TBitmap bitmap;
    dib.AssignTo(&bitmap);
    return Pixels(bitmap);
}

// Uses heap memory for the DIBs made while it lives.
class THeapDIBs {
  public:
    THeapDIBs() { ZdDIB::DefaultUseFMO = false; }
    ~THeapDIBs() { ZdDIB::DefaultUseFMO = true; }
    THeapDIBs(const THeapDIBs&) = delete;
    THeapDIBs& operator=(const THeapDIBs&) = delete;
};
