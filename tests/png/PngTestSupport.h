/*
 * Helpers that write PNG files byte by byte and take them apart again. TPngBuilder appends a
 * signature, chunks with computed CRCs, a header, deflated image data split over IDAT chunks and
 * an end chunk, in whatever order a test calls them. Every builder method returns the builder, so
 * a file is written in one chained expression, and Bytes gives all that has been appended so far.
 * The free functions parse a file back into chunks without checking CRCs, list chunk types, pick
 * the data of one type, or inflate the joined image data.
 */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Streams.h"
#include "TestFiles.h"
#include "TestPictures.h"

// Appends the value big-endian, as PNG lengths and CRCs are stored; 0x01020304 becomes 01 02 03
// 04.
inline void PutLong(TBytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Appends the two bytes high first, as PNG writes 16-bit samples.
inline void PutWord(TBytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Builds PNG files chunk by chunk, for readers' tests: any chunk in any order.
class TPngBuilder {
  public:
    TPngBuilder& Signature() {
        bytes_.insert(bytes_.end(), {137, 80, 78, 71, 13, 10, 26, 10});
        return *this;
    }
    // A chunk with a correct CRC and a length that says how many bytes follow (or length).
    TPngBuilder& Chunk(const std::string& type, const TBytes& data, int64_t length = -1) {
        // A non-negative length overrides the real data size, so tests can write chunks whose
        // length field lies.
        PutLong(bytes_, static_cast<uint32_t>(length >= 0 ? length : int64_t(data.size())));
        bytes_.insert(bytes_.end(), type.begin(), type.end());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        // The CRC covers the four type bytes and then the data, never the length field.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
        PutLong(bytes_, static_cast<uint32_t>(crc));
        return *this;
    }
    TPngBuilder& Header(uint32_t width, uint32_t height, int depth, int colorType,
                        int interlace = 0, int compression = 0, int filter = 0) {
        TBytes body;
        PutLong(body, width);
        PutLong(body, height);
        // The five bytes follow width and height in the header's order: depth, colour type,
        // compression, filter, interlace. The parameters take interlace before compression and
        // filter.
        body.insert(body.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colorType),
                                 static_cast<uint8_t>(compression), static_cast<uint8_t>(filter),
                                 static_cast<uint8_t>(interlace)});
        return Chunk("IHDR", body);
    }
    // Compressed image data in chunks of at most split bytes.
    TPngBuilder& ImageData(const TBytes& filteredRows, size_t split = 1 << 20) {
        // The rows are compressed as one zlib stream, which is then cut into chunks; 10 bytes with
        // split 4 give IDAT chunks of 4, 4 and 2 bytes.
        const TBytes data = Deflate(filteredRows);
        for (size_t at = 0; at < data.size(); at += split)
            Chunk("IDAT", TBytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                 data.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min(data.size(), at + split))));
        return *this;
    }
    TPngBuilder& End() { return Chunk("IEND", {}); }
    // Appends bytes with no length, type or CRC, for files that break the chunk framing.
    TPngBuilder& Raw(const TBytes& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const TBytes& Bytes() const { return bytes_; }

    static TBytes Deflate(const TBytes& data) {
        // compressBound gives the worst-case size; compress2 replaces it with the real length, and
        // the resize trims the rest.
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        TBytes out(size);
        compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6);
        out.resize(size);
        return out;
    }

  private:
    TBytes bytes_;
};

// Rows with filter byte 0 in front of each, from rows of raw bytes.
inline TBytes Unfiltered(const std::vector<TBytes>& rows) {
    TBytes out;
    for (const TBytes& row : rows) {
        // Filter byte 0 means the row that follows is stored as is.
        out.push_back(0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The bytes of an 8-bit bitmap (a mask), top row first.
inline TBytes MaskBytes(const TBitmap& mask) {
    // Only Width bytes of each scan line are taken, one per pixel, so any row padding is left out.
    TBytes bytes;
    for (int y = 0; y < mask.Height(); ++y)
        bytes.insert(bytes.end(), mask.ScanLine(y), mask.ScanLine(y) + mask.Width());
    return bytes;
}

struct TPngChunk {
    std::string Type;
    TBytes Data;
};

// The chunks of a PNG file after its signature (no CRC check).
inline std::vector<TPngChunk> ChunksOf(const TBytes& file) {
    std::vector<TPngChunk> chunks;
    // Each chunk needs at least 12 bytes for length, type and CRC, so trailing bytes too short for
    // a chunk are ignored.
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 |
                              size_t(file[at + 2]) << 8 | file[at + 3];
        // A chunk whose stated length runs past the file ends the list, so a cut file lists only
        // its whole chunks.
        if (at + 12 + length > file.size())
            break;
        chunks.push_back(
            {std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8),
             TBytes(file.begin() + long(at) + 8, file.begin() + long(at) + 8 + long(length))});
        // The step passes over the data and the four CRC bytes.
        at += 12 + length;
    }
    return chunks;
}

inline std::vector<std::string> ChunkTypes(const TBytes& file) {
    std::vector<std::string> types;
    for (const TPngChunk& chunk : ChunksOf(file))
        if (types.empty() || chunk.Type != "IDAT" || types.back() != "IDAT")
            types.push_back(chunk.Type);
    return types;
}

inline TBytes ChunkData(const TBytes& file, const std::string& type) {
    // Only the first chunk of the type is returned; a missing chunk gives the same empty result as
    // an empty one.
    for (const TPngChunk& chunk : ChunksOf(file))
        if (chunk.Type == type)
            return chunk.Data;
    return {};
}

// The image data of a file, decompressed: the filtered rows with their filter bytes.
inline TBytes ImageDataOf(const TBytes& file) {
    TBytes compressed;
    for (const TPngChunk& chunk : ChunksOf(file))
        if (chunk.Type == "IDAT")
            compressed.insert(compressed.end(), chunk.Data.begin(), chunk.Data.end());
    // A 64 KiB window is reused; after each inflate call, the bytes written into it are appended
    // to the result.
    TBytes out(1 << 16);
    z_stream z{};
    inflateInit(&z);
    z.next_in = compressed.data();
    z.avail_in = static_cast<uInt>(compressed.size());
    TBytes result;
    int status = Z_OK;
    // Looping stops on any status other than Z_OK. Only a stream that reached its end is returned,
    // while a corrupt or cut stream gives empty.
    while (status == Z_OK) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        result.insert(result.end(), out.data(), z.next_out);
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? result : TBytes();
}
