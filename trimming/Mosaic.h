#pragma once

#include <cstdint>
#include <vector>

#include "Bitmap.h"
#include "Types.h"

// The rows of a bitmap as pointers into its pixels, the top row first.
std::vector<uint8_t*> ScanlineTable(TBitmap& bitmap);

// Replaces every block of blockWidth × blockHeight pixels inside rect by its average colour.
// Blocks are laid from the rectangle's top-left corner; those at the right and bottom edges
// keep only the part inside the rectangle. The rectangle is clipped to the bitmap, and the
// bitmap becomes 24-bit.
void MosaicRect(TBitmap& bitmap, int blockWidth, int blockHeight, const TRect& rect);
