#pragma once

#include <cstdint>

// 0x00BBGGRR; with bit 24 set the low byte is a palette index; −1 is "no colour". Values with
// the top bit set name system colours, resolved by ColorToRGB.
using TColor = int32_t;

constexpr TColor clNone = -1;
// The flag of a colour that names a palette entry by its low byte.
constexpr TColor kPaletteIndexColor = 0x01000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000);
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clBtnFace = clSystemColor | 15;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
    return r | (g << 8) | (b << 16);
}
constexpr uint8_t GetRValue(TColor c) {
    return static_cast<uint8_t>(c);
}
constexpr uint8_t GetGValue(TColor c) {
    return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t GetBValue(TColor c) {
    return static_cast<uint8_t>(c >> 16);
}

// Resolves system colours to plain RGB values (window text is black, windows are white).
TColor ColorToRGB(TColor color);
