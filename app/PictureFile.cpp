/*
 * Loads a picture file into a bitmap, choosing the decoder by the file's lower-case extension.
 * ".jpg" goes through a JPEG image that is assigned into a new bitmap. Any other extension goes
 * through a general picture, whose bitmap content is moved into the returned object by
 * TTakenBitmap.
 */
#include "PictureFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Jpeg.h"
#include "Picture.h"

namespace {

// Takes over another bitmap's pixels, size, format and palette, leaving it empty: the decoded
// picture changes owner without a copy.
class TTakenBitmap : public TBitmap {
  public:
    explicit TTakenBitmap(TBitmap& from) { TakeContent(from); }
};

}  // namespace

std::string LowerCaseExtension(const std::string& fileName) {
    // Only the last path part is searched, so a dot in a folder name does not count: "a.b/photo"
    // gives an empty extension.
    const std::string name = std::filesystem::path(fileName).filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    // The dot is kept: "Photo.JPG" gives ".jpg", which is what DecodePicture compares against.
    std::string extension = name.substr(dot);
    // Each char goes through unsigned char first, because std::tolower on a negative char value is
    // undefined.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::unique_ptr<TBitmap> DecodePicture(const std::string& fileName) {
    if (LowerCaseExtension(fileName) == ".jpg") {
        TJPEGImage jpeg;
        jpeg.LoadFromFile(fileName);
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->Assign(&jpeg);
        return bitmap;
    }
    TPicture picture;
    picture.LoadFromFile(fileName);
    // picture is local and is destroyed on return, so its bitmap's content must be taken out
    // before then.
    return std::make_unique<TTakenBitmap>(picture.Bitmap());
}
