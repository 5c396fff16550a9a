// The shared pixel store and the helpers of the DIB record.
#include <cstdlib>

#include "ZdDIBInternal.h"

namespace ZdDIB {

// The default that callers may pass as useFMO when they have no choice of their own.
bool DefaultUseFMO = true;

TZdPixelFormat PixelFormatOf(const BITMAPINFOHEADER& header) {
    const uint32_t compression = header.biCompression;
    // Only depths 4 and 8 accept RLE, and only their own flavour; 16 and 32 bits reach the default
    // case and throw, so this maps only 1, 4, 8 and 24.
    switch (header.biBitCount) {
        case 1:
            if (compression == BI_RGB)
                return zdPf1Bit;
            throw EZdDIBInvalidDIB("TZdInternalDIB.GetPixelFormat: Invalid DIB(1Bit)");
        case 4:
            if (compression == BI_RGB || compression == BI_RLE4)
                return compression == BI_RGB ? zdPf4Bit : zdPf4BitRLE;
            throw EZdDIBInvalidDIB("TZdInternalDIB.GetPixelFormat: Invalid DIB(4Bit)");
        case 8:
            if (compression == BI_RGB || compression == BI_RLE8)
                return compression == BI_RGB ? zdPf8Bit : zdPf8BitRLE;
            throw EZdDIBInvalidDIB("TZdInternalDIB.GetPixelFormat: Invalid DIB(8Bit)");
        case 24:
            if (compression == BI_RGB)
                return zdPf24Bit;
            throw EZdDIBInvalidDIB("TZdInternalDIB.GetPixelFormat: Invalid DIB(24Bit)");
        default:
            throw EZdDIBInvalidDIB("TZdInternalDIB.GetPixelFormat: Invalid DIB(Illegal BitCount)");
    }
}

TZdDIBInfos CreateDIBInfos(int width, int height, int bitCount, int colorsUsed, bool useFMO) {
    const bool depth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24;
    // Sized by the height's magnitude, so a negative (top-down) height gets the same memory and
    // keeps its sign in the header.
    const int64_t size = std::llabs(int64_t{height}) * BytesPerRow(width, bitCount);
    if (width <= 0 || height == 0 || colorsUsed < 0 || colorsUsed > 256 || !depth ||
        size > kMaxPixelBytes)
        throw EZdDIBInvalidDIBPara("TZdInternalDIB.CreateDIB: Invalid Parameters");
    TZdDIBInfos infos;
    infos.Memory = GetMemory(size, useFMO);
    infos.ImageSize = static_cast<int32_t>(size);
    BITMAPINFOHEADER& h = infos.Header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bitCount);
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = 3780;
    h.biYPelsPerMeter = 3780;
    h.biClrUsed = static_cast<uint32_t>(colorsUsed);
    return infos;
}

int64_t RowCount(const BITMAPINFOHEADER& header) {
    // Widened to 64 bits before the absolute value, so even the most negative 32-bit height gives
    // a positive count.
    return std::llabs(int64_t{header.biHeight});
}

HPALETTE GetPaletteFromDIBInfos(const TZdDIBInfos& infos) {
    const uint32_t count = infos.Header.biClrUsed;
    // No colours gives no palette handle, as for a 24-bit picture with biClrUsed 0.
    if (count == 0)
        return nullptr;
    TLogPalette palette;
    // Entries stop at the colour table's end even when biClrUsed claims more.
    for (uint32_t i = 0; i < count && i < infos.Colors.size(); ++i) {
        const RGBQUAD& c = infos.Colors[i];
        palette.palPalEntry.push_back({c.rgbRed, c.rgbGreen, c.rgbBlue, 0});
    }
    return CreatePalette(palette);
}

}  // namespace ZdDIB

TZdDIBInfos TZdDIBInfos::Described() const {
    // Header, colours and image size are copied but Memory is not, so the result carries no pixels
    // until the caller attaches memory.
    TZdDIBInfos infos;
    infos.ImageSize = ImageSize;
    infos.Header = Header;
    infos.Colors = Colors;
    return infos;
}

TZdInternalDIB::TZdInternalDIB(bool useFMO)
    : TZdInternalDIB(useFMO, ZdDIB::CreateDIBInfos(1, 1, 8, 256, useFMO)) {}

TZdInternalDIB::TZdInternalDIB(bool useFMO, TZdDIBInfos infos) : useFMO_(useFMO) {
    Adopt(std::move(infos));
    PaletteModified = true;
}

void TZdInternalDIB::CreateDIB(int width, int height, int bitCount, int colorsUsed) {
    Adopt(ZdDIB::CreateDIBInfos(width, height, bitCount, colorsUsed, useFMO_));
    PaletteModified = true;
}

void TZdInternalDIB::ClearDIB() {
    DIBInfos.Memory = {};
    DIBInfos.ImageSize = 0;
    Palette = nullptr;
}

void TZdInternalDIB::Adopt(TZdDIBInfos infos) {
    // Clears first, so the old memory and palette never outlive the switch.
    ClearDIB();
    DIBInfos = std::move(infos);
    Width = DIBInfos.Header.biWidth;
    // Height is always kept positive; the header alone keeps the row order.
    Height = DIBInfos.Header.biHeight < 0 ? -DIBInfos.Header.biHeight : DIBInfos.Header.biHeight;
}

void TZdInternalDIB::UpdatePalette() {
    // Only a sole owner may change the palette, since the record is shared by reference count.
    ZD_DIB_ASSERT(RefCount == 1, "TZdInternalDIB.UpdatePalette: RefCount Must be 1");
    // The palette handle is dropped and PaletteModified set, so its users can tell the colours
    // changed.
    Palette = nullptr;
    PaletteModified = true;
}

TZdPixelFormat TZdInternalDIB::GetPixelFormat() const {
    return ZdDIB::PixelFormatOf(DIBInfos.Header);
}
