#pragma once

// How copied pixels combine with the target's and how stretching samples them.

// Raster operations for CopyRect, StretchDIBits and drawn pictures.
constexpr int cmSrcCopy = 0xCC0020;
constexpr int cmSrcInvert = 0x660046;
constexpr int cmSrcAnd = 0x8800C6;
constexpr int cmSrcPaint = 0xEE0086;
constexpr int cmBlackness = 0x000042;
constexpr int cmWhiteness = 0xFF0062;

// Stretch modes: the nearest pixel, or an average of those covered.
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
