#pragma once

// BMP file images and packed DIBs (info header, colour table, pixels) of a TBitmap.

#include <cstddef>
#include <cstdint>

#include "Bitmap.h"
#include "Streams.h"

// Reads one BMP file image from the stream's position into a fresh bitmap.
void ReadBmp(TStream& stream, TBitmap& into);
// Reads a packed DIB of size bytes into a fresh bitmap.
void ReadPackedDib(const uint8_t* data, size_t size, TBitmap& into);

void WriteBmp(const TBitmap& bitmap, TStream& stream);
size_t PackedDibSize(const TBitmap& bitmap);
// Writes PackedDibSize(bitmap) bytes to out.
void WritePackedDib(const TBitmap& bitmap, uint8_t* out);
