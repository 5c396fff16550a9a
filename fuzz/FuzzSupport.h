#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Exceptions.h"
#include "GlobalMemory.h"
#include "Streams.h"

// The entry point every fuzz target defines; libFuzzer or the replay main calls it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A memory stream holding exactly the input, positioned at its start. Its block is as long as
// the input, so reading past the end is caught by the address sanitizer.
void LoadInput(TMemoryStream& stream, const uint8_t* data, size_t size);

// A global memory block holding exactly the input, as the clipboard hands data over.
HGLOBAL InputBlock(const uint8_t* data, size_t size);

// The input written to a file of this process (the same file each call), for readers that take
// file names.
const std::string& InputFile(const uint8_t* data, size_t size);

// What a picture header claims: its pixels, and the bytes of the decoded picture.
struct TClaimedSize {
    int64_t Pixels = 0;
    int64_t Bytes = 0;
};
TClaimedSize ClaimedSize(int64_t width, int64_t height, int bitsPerPixel);

// Decoding takes time by the picture's size, and a few bytes of RLE codes, deflate data or JPEG
// scans may rightly describe a picture of hundreds of megabytes. So that every input runs within
// the fuzzer's time limit, targets skip pictures their input claims to have more than 4
// megapixels but no more than the 1 GiB the readers open; larger claims still run, as every
// reader must refuse them before it allocates.
bool SkipLargePicture(const TClaimedSize& claim);
// The largest size any BMP info or core header (at `header`), PNG header chunk or JPEG frame
// header in the input claims, with the bit count its decoded picture has.
TClaimedSize BmpHeaderClaim(const uint8_t* header, size_t size);
TClaimedSize PngHeaderClaim(const uint8_t* data, size_t size);
TClaimedSize JpegFrameClaim(const uint8_t* data, size_t size);

// Runs a reader on input that may be bad. Refusing it with one of the project's exceptions is
// what a reader should do; a broken invariant (EAssertionFailed) or any other exception is a
// fault and escapes, which ends the run as a finding.
template <typename Read>
bool Refusable(Read&& read) {
    try {
        read();
        return true;
    } catch (const EAssertionFailed&) {
        throw;
    } catch (const Exception&) {
        return false;
    }
}

// A property the fuzz target checks failed: reports it and aborts, which is a finding.
[[noreturn]] void PropertyFailed(const char* what);
#define FUZZ_CHECK(condition)           \
    do {                                \
        if (!(condition))               \
            PropertyFailed(#condition); \
    } while (false)
