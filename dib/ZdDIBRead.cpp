// Reading a DIB from a BMP file image and from a packed DIB of the clipboard.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ByteReader.h"
#include "ZdDIBBitFields.h"
#include "ZdDIBInternal.h"

namespace ZdDIB {

namespace {

// The four-byte size that opens either header is read by the caller to choose the header kind, so
// the header readers below fill each structure only from offset 4 on.
constexpr uint32_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr uint32_t kCoreHeaderSize = sizeof(BITMAPCOREHEADER);
constexpr int64_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);
// Three four-byte colour masks follow an info header under BI_BITFIELDS, and the file counts them
// with the colour table.
constexpr int64_t kMaskBytes = 12;
constexpr int32_t kResolution = 3780;  // 96 dots per inch, in dots per metre
constexpr char kBadClipboardData[] = "TZdDIB.LoadFromClipboardFormat: Invalid Clipboard Data";

// The colour table as raw bytes, so table bytes can be read or copied straight into it.
uint8_t* ColorBytes(TZdDIBInfos& infos) {
    return reinterpret_cast<uint8_t*>(infos.Colors.data());
}

bool IsBitFieldDepth(int bits) {
    return bits == 16 || bits == 32;
}

// Moves forward by count bytes; a stream that does not hold them fails as reading them would.
void SkipForward(TStream& stream, int64_t count) {
    // The bytes left are Size() minus Position(); a count beyond them throws before any seek is
    // made.
    if (count > stream.Size() - stream.Position())
        throw EReadError();
    stream.Seek(count, soFromCurrent);
}

// A core header's fields and 3-byte colour entries as an info header and its table.
void WidenCoreHeader(const BITMAPCOREHEADER& core, const uint8_t* triples, TZdDIBInfos& infos) {
    BITMAPINFOHEADER& h = infos.Header;
    h = {};
    h.biSize = kInfoHeaderSize;
    h.biWidth = core.bcWidth;
    h.biHeight = core.bcHeight;
    h.biPlanes = core.bcPlanes;
    h.biBitCount = core.bcBitCount;
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = kResolution;
    h.biYPelsPerMeter = kResolution;
    h.biClrUsed = static_cast<uint32_t>(ColorCountOfBits(core.bcBitCount));
    // Each triple's three bytes keep their order in the entry, and the fourth byte is zero.
    for (uint32_t i = 0; i < h.biClrUsed; ++i)
        infos.Colors[i] = {triples[3 * i], triples[3 * i + 1], triples[3 * i + 2], 0};
}

// Only a zero resolution is replaced, so a file's own values survive.
void DefaultResolutions(BITMAPINFOHEADER& h) {
    if (h.biXPelsPerMeter == 0)
        h.biXPelsPerMeter = kResolution;
    if (h.biYPelsPerMeter == 0)
        h.biYPelsPerMeter = kResolution;
}

// What every image must pass before pixel memory is asked for: a size, a bit count and
// compression that a DIB can hold (RLE only with its depth, bit fields only with 16 and 32 bits),
// and no more pixels than one DIB may have.
void CheckPicture(const BITMAPINFOHEADER& h) {
    // A negative height is allowed here: only its magnitude counts rows.
    if (h.biWidth <= 0 || h.biHeight == 0)
        throw EZdDIBInvalidDIB("TZdInternalDIB.LoadFromStream: Invalid Width or Height");
    const int bits = h.biBitCount;
    if (IsBitFieldDepth(bits)) {
        if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
            throw EZdDIBInvalidDIB("TZdInternalDIB.GetPixelFormat: Invalid DIB(Illegal BitCount)");
    } else {
        // Called only for its throw on a bit count and compression it cannot map, such as RLE at
        // the wrong depth; the result is unused.
        PixelFormatOf(h);
    }
    // Bit-field pictures are sized at 24 bits per pixel; an empty result from PaddedRowsBytes is
    // refused like an oversized one.
    const auto bytes = PaddedRowsBytes(h.biWidth, RowCount(h), IsBitFieldDepth(bits) ? 24 : bits);
    if (!bytes || *bytes > kMaxPixelBytes)
        throw EZdDIBInvalidDIB("TZdInternalDIB.LoadFromStream: Bitmap is Too Big");
}

// Uncompressed pixel bytes must fill every row: shorter data is refused rather than guessed.
bool FillsRows(const BITMAPINFOHEADER& h, int64_t imageSize) {
    // Compressed data passes whatever its length, since the header gives no uncompressed row size
    // to hold it to.
    return h.biCompression != BI_RGB ||
           imageSize >= RowCount(h) * BytesPerRow(h.biWidth, h.biBitCount);
}

// The rest of an info header and the masks and colours behind it; returns the bytes of the
// table (and masks) as the file counts them.
int64_t ReadInfoHeader(TStream& stream, TZdDIBInfos& infos) {
    BITMAPINFOHEADER& h = infos.Header;
    h.biSize = kInfoHeaderSize;
    // Fills the header after its size field, which the caller has already taken from the stream.
    stream.ReadBuffer(reinterpret_cast<uint8_t*>(&h) + 4, kInfoHeaderSize - 4);
    DefaultResolutions(h);
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && !IsBitFieldDepth(bits))
        throw EZdDIBInvalidDIB("TZdInternalDIB.LoadFromStream: Invalid BitCout");
    // A zero count stands for the depth's full table, and later steps use that count.
    if (h.biClrUsed == 0)
        h.biClrUsed = static_cast<uint32_t>(ColorCountOfBits(bits));
    const int64_t masks = h.biCompression == BI_BITFIELDS ? kMaskBytes : 0;
    // Entries past 256 are counted, read up to 256 and skipped. Example with biClrUsed 300 under
    // BI_BITFIELDS: table is 1212, 1036 bytes are read, 176 skipped, 1212 consumed in all.
    const int64_t table = 4 * int64_t{h.biClrUsed} + masks;
    stream.ReadBuffer(ColorBytes(infos), std::min(table, 1024 + masks));
    if (h.biClrUsed > 256)
        SkipForward(stream, 4 * (int64_t{h.biClrUsed} - 256));
    return table;
}

// A core header and its 3-byte colour entries; returns the bytes of the table.
int64_t ReadCoreHeader(TStream& stream, TZdDIBInfos& infos) {
    BITMAPCOREHEADER core{};
    core.bcSize = kCoreHeaderSize;
    stream.ReadBuffer(reinterpret_cast<uint8_t*>(&core) + 4, kCoreHeaderSize - 4);
    const int bits = core.bcBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        throw EZdDIBInvalidDIB("TZdInternalDIB.LoadFromStream: Invalid BitCount");
    // A core header has no colour count field, so the full table for the depth is always read.
    std::vector<uint8_t> triples(3 * static_cast<size_t>(ColorCountOfBits(bits)));
    stream.ReadBuffer(triples.data(), static_cast<int64_t>(triples.size()));
    WidenCoreHeader(core, triples.data(), infos);
    return static_cast<int64_t>(triples.size());
}

TZdDIBInfos WidenStreamRows(TStream& stream, const TZdDIBInfos& infos, bool useFMO) {
    const TBitFieldRows rows(infos);
    // Every source row must be in the stream before pixel memory is asked for.
    if (rows.Rows() * rows.SourceRowSize() > stream.Size() - stream.Position())
        throw EReadError();
    TZdDIBInfos widened = rows.Widened(infos);
    widened.Memory = GetMemory(widened.ImageSize, useFMO);
    std::vector<uint8_t> source(static_cast<size_t>(rows.SourceRowSize()));
    // Rows keep their stored order; each is read into one reused buffer and converted into target
    // row y.
    for (int64_t y = 0; y < rows.Rows(); ++y) {
        stream.ReadBuffer(source.data(), rows.SourceRowSize());
        rows.Convert(source.data(), widened.Bits() + y * rows.TargetRowSize());
    }
    return widened;
}

}  // namespace

TZdDIBInfos LoadDIBInfosFromStream(TStream& stream, bool useFMO) {
    BITMAPFILEHEADER file;
    stream.ReadBuffer(&file, kFileHeaderSize);
    if (file.bfType != kBitmapFileType)
        throw EZdDIBInvalidDIBFile("TZdInternalDIB.LoadFromFile: File type is invalid");
    uint32_t headerSize = 0;
    // This value decides whether an info header or a core header follows.
    stream.ReadBuffer(&headerSize, sizeof headerSize);
    TZdDIBInfos infos;
    int64_t table = 0;
    if (headerSize == kInfoHeaderSize)
        table = ReadInfoHeader(stream, infos);
    else if (headerSize == kCoreHeaderSize)
        table = ReadCoreHeader(stream, infos);
    else
        throw EZdDIBInvalidDIB("TZdInternalDIB.LoadFromStream: Invalid Bitmap Header Size");
    // The bytes the file spends before its pixels. Example, 8-bit info header with 256 colours: 14
    // + 40 + 1024 = 1078; a larger bfOffBits leaves a gap that is skipped.
    const int64_t headers = kFileHeaderSize + headerSize + table;
    if (file.bfOffBits < headers)
        throw EZdDIBInvalidDIB("TZdInternalDIB.LoadFromFile: bfOffBits is too small");
    SkipForward(stream, file.bfOffBits - headers);
    // Capped only after the table is read, because the table's byte count needs the file's own
    // count.
    infos.Header.biClrUsed = std::min<uint32_t>(infos.Header.biClrUsed, 256);

    // The pixel bytes are whatever bfSize says lies past bfOffBits.
    const int64_t imageSize = int64_t{file.bfSize} - file.bfOffBits;
    const BITMAPINFOHEADER& h = infos.Header;
    CheckPicture(h);
    // Bit-field rows are read straight from the current position, so the bfSize checks below do
    // not apply to them.
    if (IsBitFieldDepth(h.biBitCount))
        return WidenStreamRows(stream, infos, useFMO);
    if (imageSize > kMaxPixelBytes)
        throw EZdDIBInvalidDIB("TZdInternalDIB.LoadFromStream: Bitmap is Too Big");
    if (!FillsRows(h, imageSize))
        throw EZdDIBInvalidDIB("TZdInternalDIB.LoadFromStream: Pixel Data is Too Short");
    // The stream must hold all pixel bytes before memory is asked for.
    if (imageSize > stream.Size() - stream.Position())
        throw EReadError();
    infos.Memory = GetMemory(imageSize, useFMO);
    infos.ImageSize = static_cast<int32_t>(imageSize);
    stream.ReadBuffer(infos.Bits(), imageSize);
    return infos;
}

// A packed DIB holds header, table and pixels in one block with no file header, so the pixels
// start right after the table.
TZdDIBInfos LoadDIBInfosFromClipboard(const HGLOBAL& data, bool useFMO) {
    const TGlobalLock lock(data);
    const auto size = static_cast<int64_t>(GlobalSize(data));
    TByteReader block(lock.Data(), static_cast<size_t>(size));
    // An empty result, from a block under four bytes, matches neither header size and is refused.
    const std::optional<uint32_t> headerSize = block.U32();
    TZdDIBInfos infos;
    int64_t headers = 0;
    if (headerSize == kInfoHeaderSize && block.Has(kInfoHeaderSize - 4)) {
        BITMAPINFOHEADER& h = infos.Header;
        std::memcpy(&h, lock.Data(), kInfoHeaderSize);
        const uint32_t count =
            h.biClrUsed != 0 ? h.biClrUsed : static_cast<uint32_t>(ColorCountOfBits(h.biBitCount));
        // Example: an 8-bit info header with biClrUsed 16 gives 40 + 64 = 104 bytes before the
        // pixels.
        headers = kInfoHeaderSize + 4 * int64_t{count} +
                  (h.biCompression == BI_BITFIELDS ? kMaskBytes : 0);
        if (headers > size)
            throw EZdDIBInvalidDIB(kBadClipboardData);
        // At most 1036 bytes are copied, that is 256 four-byte entries plus the 12 mask bytes.
        std::memcpy(ColorBytes(infos), lock.Data() + kInfoHeaderSize,
                    static_cast<size_t>(std::min<int64_t>(headers, 1076) - kInfoHeaderSize));
        DefaultResolutions(h);
        h.biClrUsed = std::min<uint32_t>(count, 256);
    } else if (headerSize == kCoreHeaderSize && block.Has(kCoreHeaderSize - 4)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, lock.Data(), kCoreHeaderSize);
        headers = kCoreHeaderSize + 3 * int64_t{ColorCountOfBits(core.bcBitCount)};
        if (headers > size)
            throw EZdDIBInvalidDIB(kBadClipboardData);
        // The triples are taken from the block itself; headers ≤ size has shown they lie inside
        // it.
        WidenCoreHeader(core, lock.Data() + kCoreHeaderSize, infos);
    } else {
        throw EZdDIBInvalidDIB(kBadClipboardData);
    }
    const int64_t imageSize = size - headers;
    const BITMAPINFOHEADER& h = infos.Header;
    const int bits = h.biBitCount;
    // Checked here too so a clipboard block gets its own bit count message before CheckPicture's.
    if (h.biWidth <= 0 || h.biHeight == 0)
        throw EZdDIBInvalidDIB("TZdInternalDIB.LoadFromStream: Invalid Width or Height");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && !IsBitFieldDepth(bits))
        throw EZdDIBInvalidDIB("TZdInternalDIB.LoadFromClipboardFormat: Invalid biBitCount");
    CheckPicture(h);
    const uint8_t* pixels = lock.Data() + headers;
    if (IsBitFieldDepth(bits)) {
        const TBitFieldRows rows(infos);
        // All source rows must lie inside the block after the headers.
        if (rows.Rows() * rows.SourceRowSize() > imageSize)
            throw EZdDIBInvalidDIB(kBadClipboardData);
        TZdDIBInfos widened = rows.Widened(infos);
        widened.Memory = GetMemory(widened.ImageSize, useFMO);
        for (int64_t y = 0; y < rows.Rows(); ++y)
            rows.Convert(pixels + y * rows.SourceRowSize(),
                         widened.Bits() + y * rows.TargetRowSize());
        return widened;
    }
    if (imageSize > kMaxPixelBytes || !FillsRows(h, imageSize))
        throw EZdDIBInvalidDIB(kBadClipboardData);
    infos.Memory = GetMemory(imageSize, useFMO);
    infos.ImageSize = static_cast<int32_t>(imageSize);
    // The copy is skipped when nothing follows the headers.
    if (imageSize > 0)
        std::memcpy(infos.Bits(), pixels, static_cast<size_t>(imageSize));
    return infos;
}

}  // namespace ZdDIB
