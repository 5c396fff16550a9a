#pragma once

// The pixel formats of the toolkit's bitmaps, below everything that reads or writes pixels.

enum TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};

// Bits per pixel of a pixel format as stored; pfDevice is kept as 32 bits, pfCustom has none.
constexpr int PixelFormatBits(TPixelFormat format) {
    switch (format) {
        case pf1bit:
            return 1;
        case pf4bit:
            return 4;
        case pf8bit:
            return 8;
        case pf15bit:
        case pf16bit:
            return 16;
        case pf24bit:
            return 24;
        case pf32bit:
        case pfDevice:
            return 32;
        case pfCustom:
            break;
    }
    return 0;
}

// pf1bit, pf4bit and pf8bit index a palette.
constexpr bool IsPaletteFormat(TPixelFormat format) {
    return format == pf1bit || format == pf4bit || format == pf8bit;
}
