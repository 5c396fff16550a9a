// Runs a fuzz target once over every file named on the command line or found under a named
// folder, in name order, without libFuzzer. A fault aborts the run like libFuzzer would; each
// input's name is printed before it runs, so the last one named is the one that failed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

// The files to run; false when a name is neither a file nor a folder.
bool CollectInputs(const fs::path& name, std::vector<fs::path>& inputs) {
    if (fs::is_regular_file(name)) {
        inputs.push_back(name);
        return true;
    }
    if (!fs::is_directory(name))
        return false;
    for (const auto& entry : fs::recursive_directory_iterator(name))
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    return true;
}

// A block exactly as long as the file, so that reading past the input is caught.
std::unique_ptr<uint8_t[]> ReadInput(const fs::path& file, size_t& size) {
    size = static_cast<size_t>(fs::file_size(file));
    auto bytes = std::make_unique<uint8_t[]>(size);
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size)))
        return nullptr;
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!CollectInputs(argv[i], inputs)) {
            std::fprintf(stderr, "no such input file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const auto& input : inputs) {
        std::fprintf(stderr, "%s\n", input.c_str());
        size_t size = 0;
        const auto bytes = ReadInput(input, size);
        if (!bytes) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 2;
        }
        LLVMFuzzerTestOneInput(bytes.get(), size);
    }
    std::fprintf(stderr, "%zu inputs ran\n", inputs.size());
    return 0;
}
