// The DIB graphic: its store and sharing, the setters, palettes and drawing.
#include "ZdDIB.h"

#include <cstring>

#include "ZdDIBAssert.h"

// Starts with a store of its own, of the default memory kind, with RefCount 1, and hands any
// colour change the store carries to the graphic.
TZdDIB::TZdDIB() : internal_(std::make_shared<TZdInternalDIB>(ZdDIB::DefaultUseFMO)) {
    UpdatePaletteModified();
}

TZdDIB::~TZdDIB() {
    // Only the sharing count drops; the store is freed when its last shared_ptr goes.
    --internal_->RefCount;
}

// Each accessor goes through this, so a missing store fails with that accessor's own message.
TZdInternalDIB& TZdDIB::Store(const char* failure) const {
    ZD_DIB_ASSERT(internal_ != nullptr, failure);
    return *internal_;
}

const TZdInternalDIB& TZdDIB::InternalDIB() const {
    return *internal_;
}

void TZdDIB::ReleaseInternalDIB() {
    TZdInternalDIB& store = Store("TZDDIB.ReleaseInternalDIB: InternalDIB should not be Nil");
    --store.RefCount;
    // internal_ is null afterwards; the caller must install a store before any accessor runs.
    internal_.reset();
}

void TZdDIB::UniqueDIB() {
    const TZdInternalDIB& shared = Store("TZdDIB.UniqueDIB: InternalDIB Should not be Nil");
    if (shared.RefCount == 1)
        return;
    // The copy is fully built before the shared store is released, so a failed allocation leaves
    // this DIB still sharing the old store.
    TZdDIBInfos infos = shared.DIBInfos.Described();
    infos.Memory = ZdDIB::GetMemory(shared.DIBInfos.ImageSize, shared.UseFMO());
    if (shared.DIBInfos.ImageSize > 0)
        std::memcpy(infos.Bits(), shared.DIBInfos.Bits(),
                    static_cast<size_t>(shared.DIBInfos.ImageSize));
    // A store built from a complete record counts its colours as changed, so the call below raises
    // PaletteModified on the graphic.
    auto copy = std::make_shared<TZdInternalDIB>(shared.UseFMO(), std::move(infos));
    ReleaseInternalDIB();
    internal_ = std::move(copy);
    UpdatePaletteModified();
}

// Moves the store's colour-change flag onto the graphic once, clearing it in the store so that it
// is reported only one time.
void TZdDIB::UpdatePaletteModified() {
    TZdInternalDIB& store = *internal_;
    ZD_DIB_ASSERT(store.RefCount == 1, "TZdDIB.UpdatePaletteModified RefCount Must be 1");
    if (store.PaletteModified) {
        store.PaletteModified = false;
        PaletteModified = true;
    }
}

void TZdDIB::ReplaceStore(std::shared_ptr<TZdInternalDIB> store) {
    ReleaseInternalDIB();
    internal_ = std::move(store);
    UpdatePaletteModified();
    Changed();
}

std::shared_ptr<TZdInternalDIB> TZdDIB::NewStore(int width, int height, int bitCount,
                                                 int colorsUsed) const {
    // The new store keeps the memory kind of the current one.
    const bool useFMO = internal_->UseFMO();
    return std::make_shared<TZdInternalDIB>(
        useFMO, ZdDIB::CreateDIBInfos(width, height, bitCount, colorsUsed, useFMO));
}

bool TZdDIB::GetEmpty() const {
    Store("TZdDIB.GetEmpty: InternalDIB Should not be Nil");
    return false;
}

int TZdDIB::GetWidth() const {
    return Store("TZdDIB.GetWidth: InternalDIB Should not be Nil").Width;
}

int TZdDIB::GetHeight() const {
    return Store("TZdDIB.GetHeight: InternalDIB Should not be Nil").Height;
}

int TZdDIB::BitCount() const {
    return Store("TZdDIB.GetBitCount: InternalDIB Should not be Nil").DIBInfos.Header.biBitCount;
}

bool TZdDIB::UseFMO() const {
    return Store("TZdDIB.GetUseFMO: InternalDIB Should not be Nil").UseFMO();
}

TZdPixelFormat TZdDIB::PixelFormat() const {
    return Store("TZdDIB.GetPixelFormat: InternalDIB Should not be Nil").GetPixelFormat();
}

void TZdDIB::SetWidthValue(int width) {
    const TZdInternalDIB& store = Store("TZdDIB.SetWidth: InternalDIB Should not be Nil");
    // Any size change rebuilds an all-zero picture, so the old pixels are not kept.
    if (width <= 0)
        throw EZdDIBInvalidDIBPara("TZdDIB.SetWidth: Invalid Width");
    if (width == store.Width)
        return;
    const BITMAPINFOHEADER& h = store.DIBInfos.Header;
    ReplaceStore(NewStore(width, store.Height, h.biBitCount, static_cast<int>(h.biClrUsed)));
}

void TZdDIB::SetHeightValue(int height) {
    const TZdInternalDIB& store = Store("TZdDIB.SetWidth: InternalDIB Should not be Nil");
    // Only zero is refused: a negative height asks CreateDIBInfos for top-down rows.
    if (height == 0)
        throw EZdDIBInvalidDIBPara("TZdDIB.SetWidth: Invalid Height");
    if (height == store.Height)
        return;
    const BITMAPINFOHEADER& h = store.DIBInfos.Header;
    ReplaceStore(NewStore(store.Width, height, h.biBitCount, static_cast<int>(h.biClrUsed)));
}

void TZdDIB::SetBitCount(int bitCount) {
    const TZdInternalDIB& store = Store("TZdDIB.SetBitCount: InternalDIB Should not be Nil");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        throw EZdDIBInvalidDIBPara("TZdDIB.SetBitCount: Invalid BitCount");
    if (bitCount == store.DIBInfos.Header.biBitCount)
        return;
    ReplaceStore(NewStore(store.Width, store.Height, bitCount, ColorCountOfBits(bitCount)));
}

HPALETTE TZdDIB::GetPalette() const {
    Store("TZdDIB.GetPalette: InternalDIB Should not be Nil");
    switch (HalftoneMode) {
        case zdhmColor:
            return ZdDIB::HalftonePalette();
        case zdhmBW:
            return ZdDIB::MonochromePalette();
        default:
            return OwnPalette();
    }
}

HPALETTE TZdDIB::OwnPalette() const {
    TZdInternalDIB& store = *internal_;
    // The palette is built lazily inside the shared store, so every DIB sharing that store sees
    // the same cached handle. A record with no colour entries yields no palette.
    if (!store.Palette && store.DIBInfos.Header.biClrUsed > 0)
        store.Palette = ZdDIB::GetPaletteFromDIBInfos(store.DIBInfos);
    return store.Palette;
}

void TZdDIB::SetPaletteValue(HPALETTE palette) {
    Store("TZdDIB.SetPalette: InternalDIB Should not be Nil");
    // Copy on write: DIBs that shared the store keep their old colour table. A palette refused
    // below still leaves this DIB with its own unchanged copy.
    UniqueDIB();
    TZdInternalDIB& store = *internal_;
    std::array<TPaletteEntry, 256> entries{};
    const int count =
        palette ? GetPaletteEntries(palette, 0, static_cast<int>(entries.size()), entries.data())
                : 0;
    if (palette && count == 0)
        throw EZdDIBInvalidPalette("TZdDIB.SetPalette: Invalid Palette");
    store.DIBInfos.Header.biClrUsed = static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry& e = entries[static_cast<size_t>(i)];
        // A palette entry is red, green, blue, but RGBQUAD is blue, green, red, reserved: peRed
        // 255, peGreen 128, peBlue 0 becomes {0, 128, 255, 0}.
        store.DIBInfos.Colors[static_cast<size_t>(i)] = {e.peBlue, e.peGreen, e.peRed, 0};
    }
    // Without a colour table there is no palette to report either.
    store.Palette = palette;
    UpdatePaletteModified();
    Changed();
}
