#pragma once

#include <memory>
#include <string>

#include "Bitmap.h"

// The file name's extension from the last dot of its name part (dot included), in lower case;
// empty without one.
std::string LowerCaseExtension(const std::string& fileName);

// Decodes a picture file as the main window opens pictures, choosing the decoder by the
// lower-case extension: ".jpg" through the JPEG image, anything else through the picture
// loader's registered formats. A picture that is not a bitmap (an icon, a JPEG image read as
// ".jpeg") becomes a bitmap of its own size. The decoder's error propagates.
std::unique_ptr<TBitmap> DecodePicture(const std::string& fileName);
