// Valid files cut at every byte offset: each load ends with an error or with the whole picture
// in which nothing but what the cut removed is missing, and reads nothing past the bytes it was
// given (the sanitizer build watches).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BigBitmap.h"
#include "BmpBuilder.h"

namespace {

std::vector<uint8_t> FileBytes(const std::string& name) {
    TMemoryStream stream;
    stream.LoadFromFile(ZD_TESTDATA "/bmpsuite/g/" + name);
    return {stream.Memory(), stream.Memory() + stream.Size()};
}

// Loads the first `size` bytes; with patchSize the file header announces exactly those bytes, so
// that the cut reaches the pixel decoders instead of failing as a short stream. Null when the
// load is refused.
std::unique_ptr<TBigBitmap> LoadCut(const std::vector<uint8_t>& file, size_t size, bool patchSize) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(size));
    if (patchSize && size >= 6) {
        const auto announced = static_cast<uint32_t>(size);
        std::memcpy(cut.data() + 2, &announced, 4);
    }
    TMemoryStream stream = StreamOf(cut);
    auto big = std::make_unique<TBigBitmap>();
    try {
        big->LoadFromStream(stream);
        return big;
    } catch (const Exception&) {
        return nullptr;
    }
}

// The stored value of pixel (x, y): a bit, a nibble, a byte or three bytes.
uint32_t PixelValue(const TBigBitmap& picture, int x, int y) {
    const uint8_t* row = picture.GetScanline(y);
    switch (picture.PixelFormat()) {
        case bbpf1bit:
            return (row[x / 8] >> (7 - x % 8)) & 1;
        case bbpf4bit:
            return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        case bbpf8bit:
            return row[x];
        case bbpf24bit:
            return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    }
    return 0;
}

// The picture from a cut has the whole picture's size and format, and each of its pixels is
// the whole picture's or zero (a pixel the cut removed).
void ExpectPartOf(const TBigBitmap& cut, const TBigBitmap& whole, size_t size) {
    ASSERT_EQ(cut.Width(), whole.Width()) << size;
    ASSERT_EQ(cut.Height(), whole.Height()) << size;
    ASSERT_EQ(cut.PixelFormat(), whole.PixelFormat()) << size;
    for (int y = 0; y < whole.Height(); ++y) {
        for (int x = 0; x < whole.Width(); ++x) {
            const uint32_t pixel = PixelValue(cut, x, y);
            ASSERT_TRUE(pixel == PixelValue(whole, x, y) || pixel == 0)
                << "cut at " << size << ", pixel " << x << ", " << y;
        }
    }
}

}  // namespace

TEST(Truncation, EveryCutFailsCleanlyOrLoadsWhatItKeeps) {
    const struct {
        const char* name;
        bool compressed;
    } files[] = {{"pal1.bmp", false},    {"pal4rle.bmp", true},      {"pal8rle.bmp", true},
                 {"pal8os2.bmp", false}, {"pal8topdown.bmp", false}, {"rgb16-565.bmp", false},
                 {"pal8v5.bmp", false}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::vector<uint8_t> file = FileBytes(f.name);
        ASSERT_FALSE(file.empty());
        const auto whole = LoadCut(file, file.size(), false);
        ASSERT_NE(whole, nullptr);
        for (bool patchSize : {false, true}) {
            int loaded = 0;
            for (size_t size = 0; size < file.size(); ++size) {
                const auto cut = LoadCut(file, size, patchSize);
                if (cut == nullptr)
                    continue;
                ++loaded;
                ExpectPartOf(*cut, *whole, size);
            }
            // As cut, the file header promises more than there is: every cut is refused. With
            // the size announced, uncompressed pixels that end early are refused too.
            if (!patchSize || !f.compressed) {
                EXPECT_EQ(loaded, 0) << "announced size: " << patchSize;
            }
        }
    }
}
