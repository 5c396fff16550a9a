/*
 * Helps the fuzz targets: hands them the input as a memory stream, a global block or a file, and
 * reports failed checks. It also estimates from header bytes how large a decoded picture would be.
 * The header readers scan the raw input for BMP, PNG or JPEG header patterns, size each one
 * through ClaimedSize, which caps and saturates, and keep the largest by bytes. The input file
 * lives in a scratch folder that is made at the first call and removed by static destruction when
 * the process ends normally.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// A folder of its own in memory (or under the temporary folder), removed when the process ends
// normally. Files in memory keep the disk out of every run.
class TScratchFolder {
  public:
    TScratchFolder() {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "zd-fuzz-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so afterwards the pattern holds the created
        // folder's path.
        if (mkdtemp(pattern.data()) == nullptr)
            throw EInOutError("Cannot make a scratch folder under " + base.string());
        path_ = pattern;
    }
    ~TScratchFolder() {
        // Errors are ignored, since this runs at process exit and must not throw.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

uint32_t BigEndian(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | at[i];
    return value;
}

uint32_t LittleEndian(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

int64_t Magnitude(uint32_t value) {
    // The value is read as signed, so a BMP height of 0xFFFFFF9C (top-down, -100) counts as 100.
    // Widening to 64 bits first keeps abs of INT32_MIN from overflowing.
    return std::abs(static_cast<int64_t>(static_cast<int32_t>(value)));
}

// The larger claim by bytes.
TClaimedSize Larger(const TClaimedSize& a, const TClaimedSize& b) {
    // On a tie the first claim is kept.
    return b.Bytes > a.Bytes ? b : a;
}

// Bits per pixel of the bitmap a PNG of this bit depth and colour type decodes to.
int PngBitmapBits(uint8_t depth, uint8_t colorType) {
    if (colorType == 2 || colorType == 6)
        return 24;
    // The other colour types map depth 2 to 4 and depth 16 to 8; for example 16-bit grey gives 8.
    return depth == 1 || depth == 4 ? depth : depth == 2 ? 4 : 8;
}

}  // namespace

TClaimedSize ClaimedSize(int64_t width, int64_t height, int bitsPerPixel) {
    // Sides beyond 2^31 count as 2^31, and the bytes saturate, so that nothing overflows.
    constexpr int64_t kSide = int64_t{1} << 31;
    width = std::min(width, kSide);
    height = std::min(height, kSide);
    // Rows are padded to 4 bytes. A width of 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes.
    const int64_t rowBytes = (width * std::clamp(bitsPerPixel, 1, 64) + 31) / 32 * 4;
    const int64_t bytes =
        height != 0 && rowBytes > INT64_MAX / height ? INT64_MAX : rowBytes * height;
    return {width * height, bytes};
}

bool SkipLargePicture(const TClaimedSize& claim) {
    // A 4096 × 4096 picture at 24 bits claims 2^24 pixels and 48 MiB, so it is skipped. A claim
    // above 1 GiB runs, because the reader must refuse it.
    return claim.Pixels > (int64_t{1} << 22) && claim.Bytes <= (int64_t{1} << 30);
}

TClaimedSize BmpHeaderClaim(const uint8_t* header, size_t size) {
    // A header shorter than 16 bytes claims nothing, so the input is never skipped.
    if (size < 16)
        return {};
    // A 12-byte core header holds 16-bit sides at offsets 4 and 6 and the bit count at 10. The
    // info header holds 32-bit sides at 4 and 8 and the bit count at 14.
    if (LittleEndian(header, 4) == 12)
        return ClaimedSize(LittleEndian(header + 4, 2), LittleEndian(header + 6, 2),
                           static_cast<int>(LittleEndian(header + 10, 2)));
    // 16- and 32-bit pixels are widened to 24 bits.
    const auto bits = static_cast<int>(LittleEndian(header + 14, 2));
    return ClaimedSize(Magnitude(LittleEndian(header + 4, 4)),
                       Magnitude(LittleEndian(header + 8, 4)),
                       bits == 16 || bits == 32 ? 24 : bits);
}

TClaimedSize PngHeaderClaim(const uint8_t* data, size_t size) {
    TClaimedSize largest;
    // Every offset is tried, so IHDR bytes found anywhere in the data count too. An overestimate
    // only skips more inputs.
    for (size_t i = 0; i + 14 <= size; ++i)
        if (std::memcmp(data + i, "IHDR", 4) == 0)
            largest =
                Larger(largest, ClaimedSize(BigEndian(data + i + 4, 4), BigEndian(data + i + 8, 4),
                                            PngBitmapBits(data[i + 12], data[i + 13])));
    return largest;
}

TClaimedSize JpegFrameClaim(const uint8_t* data, size_t size) {
    TClaimedSize largest;
    for (size_t i = 0; i + 9 <= size; ++i) {
        const uint8_t marker = data[i + 1];
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (data[i] == 0xFF && frame)
            largest = Larger(
                largest, ClaimedSize(BigEndian(data + i + 7, 2), BigEndian(data + i + 5, 2), 24));
    }
    return largest;
}

void LoadInput(TMemoryStream& stream, const uint8_t* data, size_t size) {
    // The first write into an empty stream reserves exactly its length.
    stream.Write(data, static_cast<int64_t>(size));
    // Readers start at byte 0.
    stream.SetPosition(0);
}

HGLOBAL InputBlock(const uint8_t* data, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    const TGlobalLock lock(block);
    // An empty input copies nothing into the empty block.
    if (size != 0)
        std::memcpy(lock.Data(), data, size);
    return block;
}

const std::string& InputFile(const uint8_t* data, size_t size) {
    // Made at the first call and kept for the whole process, so every call writes the same path.
    static const TScratchFolder folder;
    static const std::string name = (folder.Path() / "input").string();
    // Truncating keeps a shorter input from leaving bytes of the previous one behind.
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file.flush())
        throw EInOutError("Cannot write " + name);
    return name;
}

void PropertyFailed(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // Aborting makes the fuzzer record the input as a crash.
    std::abort();
}
