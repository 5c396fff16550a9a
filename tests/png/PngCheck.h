#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "PngTestSupport.h"

// Runs pngcheck (Debian package pngcheck) on the bytes of a file; empty when it accepts them,
// else what it said.
inline std::string PngCheckComplaint(const TBytes& file) {
    const TTempDir dir;
    const std::filesystem::path path = dir / "checked.png";
    WriteFile(path, file);
    std::string output;
    FILE* pipe = popen(("pngcheck -q '" + path.string() + "' 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return "pngcheck cannot be run";
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr)
        output += line;
    const int status = pclose(pipe);
    if (status != 0 && output.empty())
        output = "pngcheck failed (is the pngcheck package installed?)";
    return status == 0 ? std::string() : output;
}
