/*
 * Helpers shared by the platform tests: they build white bitmaps, turn a bitmap into text art or
 * raw bytes for exact comparison, write bytes to a file, and give each test a scratch folder. Art
 * and ArtRows produce strings of the same shape, one '\n'-terminated row per pixel row, so an
 * expectation compares a whole picture at once and a failure prints it.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Canvas.h"

// A white bitmap of a format and size.
inline std::unique_ptr<TBitmap> WhiteBitmap(TPixelFormat format, int width, int height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    return bitmap;
}

// The bitmap as rows of characters: '.' white, '#' black, 'o' red, '?' anything else.
inline std::string Art(const TBitmap& bitmap) {
    std::string art;
    // Canvas() is not const, hence the cast. The window origin is added to each coordinate so the
    // art always shows device pixels from the top-left corner, whatever origin a test left set.
    TCanvas& canvas = const_cast<TBitmap&>(bitmap).Canvas();
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = canvas.Pixel(x + canvas.WindowOrg().X, y + canvas.WindowOrg().Y);
            art += c == clWhite ? '.' : c == clBlack ? '#' : c == clRed ? 'o' : '?';
        }
        art += '\n';
    }
    return art;
}

// Joins art rows given one per argument, for readable expectations.
template <typename... Strings>
std::string ArtRows(const Strings&... rows) {
    std::string art;
    ((art += std::string(rows) + '\n'), ...);
    return art;
}

inline std::vector<uint8_t> BlockOf(const TBitmap& bitmap) {
    // RowSize includes each row's padding, so the block is every byte of pixel storage and
    // comparing two blocks catches a change anywhere in it.
    const auto size = static_cast<size_t>(bitmap.RowSize()) * static_cast<size_t>(bitmap.Height());
    return {bitmap.Bits(), bitmap.Bits() + size};
}

inline std::vector<uint8_t> StreamBytes(TMemoryStream& stream) {
    return {stream.Memory(), stream.Memory() + stream.Size()};
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SaveToFile(path.string());
}

// A folder of its own for one test, removed with everything in it afterwards.
class TTempDir {
  public:
    // The folder is named after the current test and the process id, which keeps tests and
    // concurrent test processes apart; create_directories does not fail if the folder already
    // exists.
    TTempDir()
        : path_(std::filesystem::temp_directory_path() /
                ("zd-" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TTempDir() { std::filesystem::remove_all(path_); }
    // Copying is deleted so that only one object owns the folder and removes it.
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};
