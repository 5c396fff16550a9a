// The PNG reader through TZdPNG: any bytes as a PNG file, read with and without a key and its
// row hook, and with and without skipping a MacBinary header.
#include "FuzzSupport.h"
#include "ZdPNG.h"

namespace {

struct TReadOptions {
    bool WithKey = false;
    bool SkipMacBinary = true;
};

// Reads the input; returns whether the file asked for the key.
bool Read(const uint8_t* data, size_t size, const TReadOptions& options) {
    TMemoryStream stream;
    LoadInput(stream, data, size);
    TZdPNG png;
    png.SkipMacBinary = options.SkipMacBinary;
    png.OnProgress = [](TObject*, TProgressStage, int, bool, const TRect&, const std::string&) {};
    bool asked = false;
    if (options.WithKey) {
        png.Password = "key";
        png.OnPassword = [&asked](TObject*, std::string&) { asked = true; };
        png.OnRowDecode = [](TObject*, uint8_t* row, const std::string& key, int, int rowBytes) {
            for (int i = 0; i < rowBytes; ++i)
                row[i] ^= static_cast<uint8_t>(key[static_cast<size_t>(i) % key.size()]);
        };
    }
    if (Refusable([&] { png.LoadFromStream(stream); }) && png.HasAlpha)
        FUZZ_CHECK(png.AlphaBitmap().Width() == png.Width() &&
                   png.AlphaBitmap().Height() == png.Height());
    return asked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (SkipLargePicture(PngHeaderClaim(data, size)))
        return 0;
    // Each further reading only where the option can make a difference: a file that asks for
    // no key reads the same without one, and a MacBinary header starts with a zero byte.
    if (Read(data, size, {.WithKey = true, .SkipMacBinary = true}))
        Read(data, size, {.WithKey = false, .SkipMacBinary = true});
    if (size > 0 && data[0] == 0)
        Read(data, size, {.WithKey = true, .SkipMacBinary = false});
    return 0;
}
