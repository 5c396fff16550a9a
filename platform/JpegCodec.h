#pragma once

// libjpeg behind two calls. libjpeg reports errors through a callback that must not return;
// it jumps back (longjmp) into the small step that called libjpeg, and only there, outside
// libjpeg's C frames, is the error raised as EInvalidGraphic with libjpeg's message.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Bitmap.h"
#include "Jpeg.h"

// Decodes a JPEG file image at full scale into a fresh 24-bit bitmap. Greyscale pictures are
// widened to 24 bits and CMYK ones converted; data that ends early is an error too.
void DecodeJpeg(const uint8_t* data, size_t size, TBitmap& into);

// Encodes a bitmap of any format (other formats are taken as 24-bit colour) as a JPEG file
// image: baseline unless progressive, colour unless greyscale.
std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, const TJpegSettings& settings);
