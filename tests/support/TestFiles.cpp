/*
 * Moves bytes between vectors, memory streams and files, and gives each test a fresh temporary
 * folder. LoadBytes clears a stream, writes the bytes and rewinds it, and both StreamOf and
 * WriteFile go through it. TTempDir names its folder from the running test, the process id and a
 * counter. It creates the folder on construction and deletes it with its contents on destruction.
 */
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

TMemoryStream StreamOf(const TBytes& bytes) {
    TMemoryStream stream;
    LoadBytes(stream, bytes);
    return stream;
}

void LoadBytes(TMemoryStream& stream, const TBytes& bytes) {
    stream.Clear();
    // WriteBuffer is skipped for an empty vector, so its data() is never passed.
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
}

TBytes BytesOf(TMemoryStream& stream) {
    return {stream.Memory(), stream.Memory() + stream.Size()};
}

TBytes ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const TBytes& bytes) {
    TMemoryStream stream;
    LoadBytes(stream, bytes);
    stream.SaveToFile(path.string());
}

namespace {

// Folders of one test, each its own.
std::string FolderName() {
    // Counts the folders made in this process, so two temp dirs in one test still get different
    // names.
    static int made = 0;
    return "zd-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(getpid()) + "-" + std::to_string(++made);
}

}  // namespace

TTempDir::TTempDir() : path_(std::filesystem::temp_directory_path() / FolderName()) {
    std::filesystem::create_directories(path_);
}

TTempDir::~TTempDir() {
    std::filesystem::remove_all(path_);
}

size_t TTempDir::Entries() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                             std::filesystem::directory_iterator()));
}
