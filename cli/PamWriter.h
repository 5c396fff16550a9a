#pragma once

#include <string>

#include "BigBitmap.h"

// Writes the picture as a PAM file (RGB, 8 bits per channel). The file appears only when it is
// complete: it is written under a temporary name and renamed at the end. An empty picture, or
// a file that cannot be written, raises EInOutError.
void WritePam(const TBigBitmap& image, const std::string& fileName);
