/*
 * Turns a file into the working big bitmap in one of two ways. In BigBitmap mode the file is
 * streamed straight into the image's own loader. In Open mode it is decoded into a TPicture, and
 * that picture's bitmap is then assigned to the image. LowerCaseExtension decides which decoder
 * Open mode uses.
 */
#include "WorkingImage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Jpeg.h"
#include "Picture.h"

namespace {

// Decodes by extension as the main window does: JPEG through the JPEG image, everything else
// through the picture loader's registered formats.
void OpenPicture(const std::string& fileName, TPicture& picture) {
    // Only an exact ".jpg" extension, in any case, goes through TJPEGImage.
    if (LowerCaseExtension(fileName) == ".jpg") {
        TJPEGImage jpeg;
        jpeg.LoadFromFile(fileName);
        picture.Bitmap().Assign(&jpeg);
    } else {
        picture.LoadFromFile(fileName);
    }
}

}  // namespace

std::string LowerCaseExtension(const std::string& fileName) {
    const std::string name = std::filesystem::path(fileName).filename().string();
    // Searches the file name alone, so a dot in a folder is ignored: "dir.v2/Photo.JPG" gives
    // ".jpg" and "a.tar.gz" gives ".gz".
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

void LoadWorkingImage(const std::string& fileName, TLoadMode mode, TBigBitmap& image) {
    if (mode == TLoadMode::BigBitmap) {
        TFileStream stream(fileName, fmOpenRead);
        image.LoadFromStream(stream);
        return;
    }
    TPicture picture;
    OpenPicture(fileName, picture);
    image.Assign(&picture.Bitmap());
}
