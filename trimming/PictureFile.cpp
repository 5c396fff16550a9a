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

std::unique_ptr<TBitmap> DecodeJpeg(const std::string& fileName) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(fileName);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(&jpeg);
    return bitmap;
}

std::unique_ptr<TBitmap> DecodeThroughLoader(const std::string& fileName) {
    TPicture picture;
    picture.LoadFromFile(fileName);
    return std::make_unique<TTakenBitmap>(picture.Bitmap());
}

// The decoders the main window chooses by lower-case extension, compared exactly and in this
// order; every other file goes to the picture loader, which knows the formats that
// RegisterPictureFormats registers.
struct TDecoder {
    const char* Extension;
    std::unique_ptr<TBitmap> (*Decode)(const std::string& fileName);
};

constexpr TDecoder kDecoders[] = {
    {".jpg", DecodeJpeg},
};

}  // namespace

std::string LowerCaseExtension(const std::string& fileName) {
    const std::string name = std::filesystem::path(fileName).filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::unique_ptr<TBitmap> DecodePicture(const std::string& fileName) {
    const std::string extension = LowerCaseExtension(fileName);
    for (const TDecoder& decoder : kDecoders)
        if (extension == decoder.Extension)
            return decoder.Decode(fileName);
    return DecodeThroughLoader(fileName);
}
