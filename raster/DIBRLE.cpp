// Expansion of RLE8 and RLE4 pixel data into uncompressed rows.
#include <string>

#include "DIBUtils.h"
#include "RLEDecoder.h"

namespace {

// Expanded pixels are not bounded by the compressed bytes (a few codes may describe a huge
// blank picture), so their size is capped.
constexpr int64_t kMaxExpandedBytes = int64_t{1} << 30;

// The fixed traits of one RLE flavour: names, and the number each failed check reports.
struct TRLEFlavour {
    const char* Name;
    int Bits;
    uint32_t Compression;
    int BadEnd;
    int BadDelta;
    int BadAbsolute;
    int BadRun;
};

constexpr TRLEFlavour kRLE8{"Convert8BitRLETo8BitRGB", 8, BI_RLE8, 1, 2, 3, 4};
constexpr TRLEFlavour kRLE4{"Convert4BitRLETo4BitRGB", 4, BI_RLE4, 5, 6, 7, 8};

[[noreturn]] void Fail(const TRLEFlavour& flavour, const std::string& problem) {
    throw EDIBUtilsError(std::string(flavour.Name) + ": " + problem);
}

int FaultNumber(const TRLEFlavour& flavour, TRLEFault fault) {
    switch (fault) {
        case TRLEFault::EndOfLine:
            return flavour.BadEnd;
        case TRLEFault::Delta:
            return flavour.BadDelta;
        case TRLEFault::Absolute:
            return flavour.BadAbsolute;
        default:
            return flavour.BadRun;
    }
}

TDIBData Expand(const TDIBData& source, const TRLEFlavour& flavour) {
    const BITMAPINFOHEADER& h = source.Header;
    if (h.biBitCount != flavour.Bits || h.biCompression != flavour.Compression)
        Fail(flavour, "Invalid Bitcount & Compression Combination");
    const TDIBRows rows = DIBRows(h, flavour.Bits, flavour.Name);
    if (rows.Bytes() > kMaxExpandedBytes)
        Fail(flavour, "Bitmap is Too Big");

    TDIBData target;
    target.Header = h;
    target.ColorArea = source.ColorArea;
    target.Header.biCompression = BI_RGB;
    target.Header.biSizeImage = 0;
    target.Bits = ZeroedBytes(rows.Bytes());
    const TRLEFault fault =
        ExpandRLE(source.Bits.data(), source.Bits.size(),
                  {target.Bits.data(), h.biWidth, rows.Count, flavour.Bits}, TRLEPolicy::Strict);
    if (fault != TRLEFault::None)
        Fail(flavour, "Bad RLE Data " + std::to_string(FaultNumber(flavour, fault)));
    return target;
}

}  // namespace

TDIBData Convert8BitRLETo8BitRGB(const TDIBData& source) {
    return Expand(source, kRLE8);
}

TDIBData Convert4BitRLETo4BitRGB(const TDIBData& source) {
    return Expand(source, kRLE4);
}
