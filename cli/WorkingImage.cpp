#include "WorkingImage.h"

#include "PictureFile.h"

void LoadWorkingImage(const std::string& fileName, TLoadMode mode, TBigBitmap& image) {
    if (mode == TLoadMode::BigBitmap) {
        TFileStream stream(fileName, fmOpenRead);
        image.LoadFromStream(stream);
        return;
    }
    const auto bitmap = DecodePicture(fileName);
    image.Assign(bitmap.get());
}
