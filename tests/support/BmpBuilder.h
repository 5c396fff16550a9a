#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BmpTypes.h"
#include "Streams.h"
#include "TestFiles.h"

// Builds small BMP file images byte by byte, so that every header field can be set to what a
// test needs, valid or not.
class TBmpBuilder {
  public:
    int32_t Width = 4;
    int32_t Height = 2;
    uint16_t BitCount = 24;
    uint32_t Compression = BI_RGB;
    uint32_t ColorsUsed = 0;
    uint32_t HeaderSize = 40;     // 12 writes a core header
    std::vector<uint32_t> Masks;  // written right behind the header's first 40 bytes
    std::vector<RGBQUAD> Colors;  // written as 3-byte entries for a core header
    std::vector<uint8_t> Pixels;
    int64_t FileSizeAdjust = 0;  // added to the true file size in the file header
    uint32_t Gap = 0;            // bytes between the colour table and the pixels

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> body;
        Put(body, HeaderSize);
        if (HeaderSize == 12) {
            Put(body, static_cast<uint16_t>(Width));
            Put(body, static_cast<uint16_t>(Height));
            Put(body, uint16_t{1});
            Put(body, BitCount);
        } else {
            Put(body, Width);
            Put(body, Height);
            Put(body, uint16_t{1});
            Put(body, BitCount);
            Put(body, Compression);
            Put(body, uint32_t{0});
            Put(body, int32_t{2835});
            Put(body, int32_t{2835});
            Put(body, ColorsUsed);
            Put(body, uint32_t{0});
            // Masks belong inside a longer header; with a 40-byte header they follow it.
            for (uint32_t mask : Masks)
                Put(body, mask);
            body.resize(std::max<size_t>(body.size(), HeaderSize));
        }
        for (const RGBQUAD& c : Colors) {
            body.push_back(c.rgbBlue);
            body.push_back(c.rgbGreen);
            body.push_back(c.rgbRed);
            if (HeaderSize != 12)
                body.push_back(c.rgbReserved);
        }
        body.resize(body.size() + Gap);
        const auto offset = static_cast<uint32_t>(14 + body.size());
        body.insert(body.end(), Pixels.begin(), Pixels.end());

        std::vector<uint8_t> file;
        Put(file, kBitmapFileType);
        Put(file, static_cast<uint32_t>(14 + body.size() + FileSizeAdjust));
        Put(file, uint32_t{0});
        Put(file, offset);
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }

    TMemoryStream Stream() const { return StreamOf(Bytes()); }

    template <typename T>
    static void Put(std::vector<uint8_t>& out, T value) {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out.insert(out.end(), bytes, bytes + sizeof(T));
    }
};

inline RGBQUAD Quad(uint8_t r, uint8_t g, uint8_t b) {
    return {b, g, r, 0};
}
