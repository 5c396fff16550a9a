#pragma once

#include <string>

#include "BigBitmap.h"

// How a file becomes the working image: as the main window opens pictures, or read straight
// into the big bitmap as a BMP image.
enum class TLoadMode { Open, BigBitmap };

// Fills image from the file; the decoder's error propagates and leaves image as it was.
void LoadWorkingImage(const std::string& fileName, TLoadMode mode, TBigBitmap& image);

// The file name's extension from its last dot (dot included), in lower case; empty without one.
std::string LowerCaseExtension(const std::string& fileName);
