#pragma once

// Helpers the library's units share.

#include <vector>

#include "ZdDIB.h"
#include "ZdDIBAssert.h"

namespace ZdDIB {

// The palette the pixels show: the biClrUsed colour entries, or all 2^bits of a palette depth
// when the count is 0 (as drawing reads such a table).
HPALETTE ShownPalette(const TZdDIBInfos& infos);
// RLE data expanded into a record of its own (heap memory); a record without pixel memory for
// data that is not compressed.
TZdDIBInfos Uncompressed(const TZdDIBInfos& infos);

// The number of rows, |biHeight|.
int64_t RowCount(const BITMAPINFOHEADER& header);

// A conversion's result: the source's header and colour table over new zero-filled rows of the
// bit count, uncompressed.
TZdDIBInfos ConvertedRecord(const TZdDIBInfos& source, int bitCount, bool useFMO);
// Makes the colours the whole colour table (the entries behind them black) and its count.
void SetColorTable(TZdDIBInfos& infos, const std::vector<RGBQUAD>& colors);

}  // namespace ZdDIB
