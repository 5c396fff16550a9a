#pragma once

#include <array>
#include <cstdint>

// Chunk types as the big-endian numbers their four letters make.
constexpr uint32_t ChunkType(const char (&name)[5]) {
    return uint32_t{static_cast<uint8_t>(name[0])} << 24 |
           uint32_t{static_cast<uint8_t>(name[1])} << 16 |
           uint32_t{static_cast<uint8_t>(name[2])} << 8 | uint32_t{static_cast<uint8_t>(name[3])};
}

constexpr uint32_t kIHDR = ChunkType("IHDR");
constexpr uint32_t kPLTE = ChunkType("PLTE");
constexpr uint32_t kIDAT = ChunkType("IDAT");
constexpr uint32_t kIEND = ChunkType("IEND");
constexpr uint32_t kTRNS = ChunkType("tRNS");
constexpr uint32_t kBKGD = ChunkType("bKGD");
constexpr uint32_t kGAMA = ChunkType("gAMA");
constexpr uint32_t kCHRM = ChunkType("cHRM");
constexpr uint32_t kSBIT = ChunkType("sBIT");
constexpr uint32_t kPHYS = ChunkType("pHYs");
constexpr uint32_t kTIME = ChunkType("tIME");
constexpr uint32_t kGIFG = ChunkType("gIFg");
constexpr uint32_t kTEXT = ChunkType("tEXt");
// The private chunk that says whether the rows were transformed with a key.
constexpr uint32_t kTPNG = ChunkType("tpNG");
constexpr uint32_t kRowTransformMark = ChunkType("DAR3");

constexpr std::array<uint8_t, 8> kPNGSignature = {137, 80, 78, 71, 13, 10, 26, 10};

// Colour types without their alpha bit.
constexpr int kColorGray = 0;
constexpr int kColorRGB = 2;
constexpr int kColorPalette = 3;
constexpr int kAlphaBit = 4;

// A gAMA or cHRM value is stored × 100 000.
constexpr double kPNGFixedPoint = 100000.0;
