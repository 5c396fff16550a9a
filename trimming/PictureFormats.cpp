/*
 * Forwards the program's one extra picture format registration to the JPEG module.
 */
#include "PictureFormats.h"

#include "Jpeg.h"

void RegisterPictureFormats() {
    RegisterJPEGImage();
}
