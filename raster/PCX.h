#pragma once

#include <string>

#include "Bitmap.h"

// Reads a PCX picture file into the bitmap. Accepted: 1 bit per pixel in one plane (a black and
// white 1-bit bitmap) or in several planes (an 8-bit bitmap of palette indices), 8 bits in one
// plane with the 256-colour palette at the end of the file (8-bit), and 8 bits in three planes
// (24-bit; a fourth plane is read and ignored). Missing data reads as zeros.
//
// A refused file leaves the bitmap untouched and PCXErrorText() says why; after a successful
// read it is empty. The file system's errors raise EInOutError. The reader's 6-bit palette store
// keeps its contents from one call to the next (a 1-bit file of several planes shows entry 16 of
// it), so calls must not overlap.
void ReadPCXFile(const std::string& fileName, TBitmap& bitmap);

// The last read's error text; empty after a successful read.
const std::string& PCXErrorText();
