// Valid files cut at every byte offset: each load ends with an error or a picture, and reads
// nothing past the bytes it was given (the sanitizer build watches).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BigBitmap.h"
#include "BmpFixtures.h"

namespace {

std::vector<uint8_t> FileBytes(const std::string& name) {
    TMemoryStream stream;
    stream.LoadFromFile(ZD_TESTDATA "/bmpsuite/g/" + name);
    return {stream.Memory(), stream.Memory() + stream.Size()};
}

// Loads the first `size` bytes; with patchSize the file header announces exactly those bytes, so
// that the cut reaches the pixel decoders instead of failing as a short stream.
bool LoadsCut(const std::vector<uint8_t>& file, size_t size, bool patchSize) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(size));
    if (patchSize && size >= 6) {
        const auto announced = static_cast<uint32_t>(size);
        std::memcpy(cut.data() + 2, &announced, 4);
    }
    TMemoryStream stream = TBmpBuilder::StreamOf(cut);
    TBigBitmap big;
    try {
        big.LoadFromStream(stream);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

TEST(Truncation, EveryCutFailsCleanlyOrLoads) {
    const char* files[] = {"pal1.bmp",        "pal4rle.bmp",   "pal8rle.bmp", "pal8os2.bmp",
                           "pal8topdown.bmp", "rgb16-565.bmp", "pal8v5.bmp"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> file = FileBytes(name);
        ASSERT_FALSE(file.empty());
        for (bool patchSize : {false, true}) {
            int loaded = 0;
            for (size_t size = 0; size < file.size(); ++size)
                loaded += LoadsCut(file, size, patchSize) ? 1 : 0;
            // As cut, the file header promises more than there is: every cut is refused.
            if (!patchSize) {
                EXPECT_EQ(loaded, 0);
            }
        }
        EXPECT_TRUE(LoadsCut(file, file.size(), false));
    }
}
