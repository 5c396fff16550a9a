#pragma once

// Bytes, streams and files for tests.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Streams.h"

using TBytes = std::vector<uint8_t>;

// A memory stream holding the bytes, at position 0.
TMemoryStream StreamOf(const TBytes& bytes);
// Replaces what a memory stream holds by the bytes, at position 0.
void LoadBytes(TMemoryStream& stream, const TBytes& bytes);
// What a memory stream holds.
TBytes BytesOf(TMemoryStream& stream);

TBytes ReadFileBytes(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const TBytes& bytes);

// A folder of its own for one test, removed with everything in it afterwards.
class TTempDir {
  public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // How many files and folders it holds.
    size_t Entries() const;

  private:
    std::filesystem::path path_;
};
