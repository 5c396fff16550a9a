#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Canvas.h"
#include "Streams.h"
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

inline TMemoryStream StreamOf(const Bytes& bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    return stream;
}

inline void LoadBytes(TZdDIB& dib, const Bytes& bytes) {
    TMemoryStream stream = StreamOf(bytes);
    dib.LoadFromStream(stream);
}

inline Bytes Saved(const TZdDIB& dib) {
    TMemoryStream stream;
    dib.SaveToStream(stream);
    return {stream.Memory(), stream.Memory() + stream.Size()};
}

// The picture's colours (0x00BBGGRR), top row first, as a bitmap of it shows them.
inline std::vector<TColor> Colors(const TZdDIB& dib) {
    TBitmap bitmap;
    dib.AssignTo(&bitmap);
    std::vector<TColor> colors;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            colors.push_back(bitmap.Canvas().Pixel(x, y));
    return colors;
}

// Runs action and expects an exception of class E with exactly the message.
template <typename E>
void ExpectError(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error, expected \"" << message << "\"";
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
    } catch (const Exception& e) {
        ADD_FAILURE() << "another error class: " << e.Message();
    }
}

// Uses heap memory for the DIBs made while it lives.
class THeapDIBs {
  public:
    THeapDIBs() { ZdDIB::DefaultUseFMO = false; }
    ~THeapDIBs() { ZdDIB::DefaultUseFMO = true; }
    THeapDIBs(const THeapDIBs&) = delete;
    THeapDIBs& operator=(const THeapDIBs&) = delete;
};
