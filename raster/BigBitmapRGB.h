#pragma once

#include <cstdint>
#include <vector>

#include "BigBitmap.h"

// Row `row` of the picture as red, green, blue bytes per pixel: palette pictures are expanded
// through their palette (an index the palette does not have gives black), 24-bit pixels are
// reordered from blue-green-red.
std::vector<uint8_t> RGBRowOf(const TBigBitmap& bitmap, int row);
