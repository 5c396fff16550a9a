// The graphic's file and clipboard operations, and the writing of a DIB as a BMP file image and
// as a packed DIB.
#include <cstring>

#include "ZdDIBInternal.h"

namespace ZdDIB {

namespace {

constexpr uint32_t kHeadersSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);

// The colour entries written: biClrUsed, or the whole table of a palette depth when the count
// is 0, since a reader then takes that many (the pixels read back as they were).
uint32_t WrittenColors(const BITMAPINFOHEADER& h) {
    return h.biClrUsed != 0 ? h.biClrUsed : static_cast<uint32_t>(ColorCountOfBits(h.biBitCount));
}

}  // namespace

void SaveDIBInfosToStream(const TZdDIBInfos& infos, TStream& stream) {
    const uint32_t tableSize = 4 * WrittenColors(infos.Header);
    BITMAPFILEHEADER file{};
    file.bfType = kBitmapFileType;
    file.bfOffBits = kHeadersSize + tableSize;
    file.bfSize = file.bfOffBits + static_cast<uint32_t>(infos.ImageSize);
    stream.WriteBuffer(&file, sizeof file);
    stream.WriteBuffer(&infos.Header, sizeof infos.Header);
    stream.WriteBuffer(infos.Colors.data(), tableSize);
    stream.WriteBuffer(infos.Bits(), infos.ImageSize);
}

HGLOBAL SaveDIBInfosToClipboard(const TZdDIBInfos& infos) {
    const size_t tableSize = 4 * size_t{WrittenColors(infos.Header)};
    const size_t headerSize = sizeof(BITMAPINFOHEADER) + tableSize;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                headerSize + static_cast<size_t>(infos.ImageSize));
    if (!block)
        throw EOutOfMemory("TZdInternalDIB.SaveToClipboardFormat: Out Of Memory");
    const TGlobalLock lock(block);
    std::memcpy(lock.Data(), &infos.Header, sizeof infos.Header);
    std::memcpy(lock.Data() + sizeof infos.Header, infos.Colors.data(), tableSize);
    std::memcpy(lock.Data() + headerSize, infos.Bits(), static_cast<size_t>(infos.ImageSize));
    return block;
}

}  // namespace ZdDIB

void TZdDIB::LoadFromStream(TStream& stream) {
    const bool useFMO = UseFMO();
    ReplaceStore(
        std::make_shared<TZdInternalDIB>(useFMO, ZdDIB::LoadDIBInfosFromStream(stream, useFMO)));
}

void TZdDIB::SaveToStream(TStream& stream) const {
    const TZdInternalDIB& store = Store("TZdDIB.SaveToStream: InternalDIB Should not be Nil");
    ZdDIB::SaveDIBInfosToStream(store.DIBInfos, stream);
}

void TZdDIB::LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                     const HPALETTE& /*palette*/) {
    if (format != CF_DIB || !data)
        throw EInvalidGraphic(
            "TZdDIB.LoadFromClipboardFormat: Invalid Clipboard Format or No Data");
    const bool useFMO = UseFMO();
    ReplaceStore(
        std::make_shared<TZdInternalDIB>(useFMO, ZdDIB::LoadDIBInfosFromClipboard(data, useFMO)));
}

void TZdDIB::SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const {
    const TZdInternalDIB& store =
        Store("TZdDIB.SaveToClipboardFormat: InternalDIB Should not be Nil");
    data = ZdDIB::SaveDIBInfosToClipboard(store.DIBInfos);
    format = CF_DIB;
    palette = nullptr;
}
