#pragma once

// BMP file images and packed DIBs (info header, colour table, pixels) of plain pixels.

#include <cstddef>
#include <cstdint>

#include "PixelView.h"
#include "Streams.h"

// Reads one BMP file image from the stream's position into pixels the allocator gives.
void ReadBmp(TStream& stream, const TPixelAllocator& allocate);
// Reads a packed DIB of size bytes into pixels the allocator gives.
void ReadPackedDib(const uint8_t* data, size_t size, const TPixelAllocator& allocate);

void WriteBmp(const TConstPixelView& pixels, TStream& stream);
size_t PackedDibSize(const TConstPixelView& pixels);
// Writes PackedDibSize(pixels) bytes to out.
void WritePackedDib(const TConstPixelView& pixels, uint8_t* out);
