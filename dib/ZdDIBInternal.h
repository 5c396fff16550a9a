#pragma once

// Helpers the library's units share.

#include "ZdDIB.h"
#include "ZdDIBAssert.h"

namespace ZdDIB {

// The palette the pixels show: the biClrUsed colour entries, or all 2^bits of a palette depth
// when the count is 0 (as drawing reads such a table).
HPALETTE ShownPalette(const TZdDIBInfos& infos);
// RLE data expanded into a record of its own (heap memory); a record without pixel memory for
// data that is not compressed.
TZdDIBInfos Uncompressed(const TZdDIBInfos& infos);

}  // namespace ZdDIB
