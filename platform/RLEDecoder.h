#pragma once

// The one decoder of BMP run-length codes (RLE8 and RLE4) that every reader of BMP data uses.
// Each caller keeps its own messages: the decoder only says which check a stream broke.

#include <cstddef>
#include <cstdint>

// The code whose check failed: a run or an absolute block past a row's stored pixels or above
// the top row, an end of line above the top row, a delta beyond either.
enum class TRLEFault { None, EndOfLine, Delta, Absolute, Run };

// Strict stops at the first code that leaves the picture and reports it. Lenient drops the
// pixels that fall outside and ends the picture at the first row beyond its top.
enum class TRLEPolicy { Strict, Lenient };

// Zero-filled rows to expand into: Height rows of BytesPerRow(Width, BitCount) bytes, the first
// one the bottom row, as RLE data always is. BitCount is 8 (RLE8) or 4 (RLE4).
struct TRLERows {
    uint8_t* Bits = nullptr;
    int64_t Width = 0;
    int64_t Height = 0;
    int BitCount = 8;
};

// Expands size bytes of codes into the rows, reading nothing past them and writing nothing
// outside the rows. Other programs' encoders code the padding pixels of rows whose width is not
// a multiple of 4: pixels beyond the width but inside a row's stored bytes are dropped, and only
// codes past the stored bytes break a check. RLE4 pixels are written up to the width rounded to
// an even count (the last byte's low nibble). Data that ends without its end-of-bitmap code
// ends the picture there; pixels no code reaches stay 0.
TRLEFault ExpandRLE(const uint8_t* codes, size_t size, const TRLERows& rows, TRLEPolicy policy);
