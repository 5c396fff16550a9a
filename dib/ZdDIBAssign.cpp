// Assignment between DIBs and platform bitmaps, and drawing.
#include <cstring>
#include <vector>

#include "PixelRows.h"
#include "ZdDIB.h"
#include "ZdDIBInternal.h"

namespace {

// The bit count a DIB takes from a bitmap: 16 and 32 bits become 24.
int DIBBitsOf(TPixelFormat format) {
    const int bits = PixelFormatBits(format);
    // A 32-bit bitmap gives a 24-bit DIB whose rows AssignBitmap then widens. Bit counts of 1, 4,
    // 8 and 24 are kept, and those pixels are copied unchanged.
    return bits == 16 || bits == 32 ? 24 : bits;
}

// The colour table that a palette bitmap's pixels index, 2^bits entries (black past its palette).
void CopyColorTable(const TBitmap& bitmap, TZdDIBInfos& infos) {
    const TColorTable table(bitmap.Palette());
    // The table is filled for every index the bit count can express: 8 bits give 256 entries and 1
    // bit gives 2.
    const int count = ColorCountOfBits(infos.Header.biBitCount);
    for (int i = 0; i < count; ++i) {
        const TRgb32 c = table.Colors[static_cast<size_t>(i)];
        // The low byte of each TRgb32 goes into the first RGBQUAD field, which is blue, matching
        // the byte order WidenRows writes.
        infos.Colors[static_cast<size_t>(i)] = {static_cast<uint8_t>(c),
                                                static_cast<uint8_t>(c >> 8),
                                                static_cast<uint8_t>(c >> 16), 0};
    }
}

// Rows of 15, 16 and 32 bits as 24-bit blue-green-red rows; both bottom-up.
void WidenRows(const TBitmap& bitmap, TZdDIBInfos& infos) {
    const int width = bitmap.Width();
    const TColorTable table(bitmap.Palette());
    const auto rowSize = static_cast<size_t>(BytesPerRow(width, 24));
    std::vector<TRgb32> colors(static_cast<size_t>(width));
    for (int y = 0; y < bitmap.Height(); ++y) {
        ReadRow(bitmap.PixelFormat(), bitmap.ScanLine(y), 0, width, table, colors.data());
        uint8_t* out = infos.Bits() + static_cast<size_t>(bitmap.Height() - 1 - y) * rowSize;
        for (const TRgb32 c : colors) {
            *out++ = static_cast<uint8_t>(c);
            *out++ = static_cast<uint8_t>(c >> 8);
            *out++ = static_cast<uint8_t>(c >> 16);
        }
    }
}

// RLE formats map to their plain bit count because AssignToBitmap decodes RLE before copying. Any
// other value raises EAssertionFailed.
TPixelFormat BitmapFormatOf(TZdPixelFormat format) {
    switch (format) {
        case zdPf1Bit:
            return pf1bit;
        case zdPf4Bit:
        case zdPf4BitRLE:
            return pf4bit;
        case zdPf8Bit:
        case zdPf8BitRLE:
            return pf8bit;
        case zdPf24Bit:
            return pf24bit;
        default:
            break;
    }
    throw EAssertionFailed("TZdDIB.AssignTo: Illegal PixelFormat", "ZdDIB", __LINE__);
}

// Restores a canvas's stretch mode when it goes.
class TStretchModeScope {
  public:
    // The old mode is read before the new one is set, so the destructor puts back what the canvas
    // had, even when drawing throws. Copying is deleted so the mode is restored once only.
    TStretchModeScope(TCanvas& canvas, int mode) : canvas_(canvas), old_(canvas.StretchBltMode) {
        canvas.StretchBltMode = mode;
    }
    ~TStretchModeScope() { canvas_.StretchBltMode = old_; }
    TStretchModeScope(const TStretchModeScope&) = delete;
    TStretchModeScope& operator=(const TStretchModeScope&) = delete;

  private:
    TCanvas& canvas_;
    int old_;
};

}  // namespace

namespace ZdDIB {

HPALETTE ShownPalette(const TZdDIBInfos& infos) {
    // When biClrUsed is 0 for a bit count that has a table, 0 stands for the full table. An 8-bit
    // copy is therefore given biClrUsed 256 before the palette is built.
    if (infos.Header.biClrUsed > 0 || ColorCountOfBits(infos.Header.biBitCount) == 0)
        return GetPaletteFromDIBInfos(infos);
    TZdDIBInfos all = infos.Described();
    all.Header.biClrUsed = static_cast<uint32_t>(ColorCountOfBits(infos.Header.biBitCount));
    return GetPaletteFromDIBInfos(all);
}

TZdDIBInfos Uncompressed(const TZdDIBInfos& infos) {
    switch (infos.Header.biCompression) {
        case BI_RLE8:
            return Convert8BitRLETo8BitRGB(infos, false);
        case BI_RLE4:
            return Convert4BitRLETo4BitRGB(infos, false);
        default:
            // Callers test Bits() on the result to choose between the decoded record and the
            // stored one.
            return {};
    }
}

}  // namespace ZdDIB

void TZdDIB::Assign(const TPersistent* source) {
    Store("TZdDIB.Assign: InternalDIB Should not be Nil");
    // A null source leaves the DIB with a fresh store that keeps the current file-mapping flag.
    if (source == nullptr) {
        ReplaceStore(std::make_shared<TZdInternalDIB>(UseFMO()));
        return;
    }
    if (const auto* dib = dynamic_cast<const TZdDIB*>(source)) {
        // Self-assignment returns before ReleaseInternalDIB, which would otherwise drop the store
        // that is about to be shared.
        if (dib == this)
            return;
        ReleaseInternalDIB();
        internal_ = dib->internal_;
        // The store is shared rather than copied, so its reference count must count this DIB too.
        ++internal_->RefCount;
        MonochromeColor = dib->MonochromeColor;
        ConvertQuality = dib->ConvertQuality;
        HalftoneMode = dib->HalftoneMode;
        PaletteModified = true;
        Changed();
        return;
    }
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        AssignBitmap(*bitmap);
        return;
    }
    TZdGraphic::Assign(source);
}

void TZdDIB::AssignBitmap(const TBitmap& bitmap) {
    const int bits = DIBBitsOf(bitmap.PixelFormat());
    // The new store is installed only at the end by ReplaceStore. If anything throws before that,
    // the DIB keeps its old picture.
    std::shared_ptr<TZdInternalDIB> store = NewStore(bitmap.Width(), bitmap.Height(), bits, 0);
    TZdDIBInfos& infos = store->DIBInfos;
    if (PixelFormatBits(bitmap.PixelFormat()) == bits) {
        // The bit counts match, so the bitmap's memory is taken byte for byte as ImageSize bytes.
        std::memcpy(infos.Bits(), bitmap.Bits(), static_cast<size_t>(infos.ImageSize));
    } else {
        WidenRows(bitmap, infos);
    }
    // The full table size for the bit count is recorded; CopyColorTable fills it only for palette
    // formats.
    infos.Header.biClrUsed = static_cast<uint32_t>(ColorCountOfBits(bits));
    if (IsPaletteFormat(bitmap.PixelFormat()))
        CopyColorTable(bitmap, infos);
    store->UpdatePalette();
    ReplaceStore(std::move(store));
}

void TZdDIB::AssignTo(TPersistent* dest) const {
    Store("TZdDIB.AssignTo: InternalDIB Should not be Nil");
    if (auto* dib = dynamic_cast<TZdDIB*>(dest)) {
        // Copying into another DIB goes through its Assign, so the sharing rules apply here as
        // well.
        dib->Assign(this);
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
        AssignToBitmap(*bitmap);
        return;
    }
    TZdGraphic::AssignTo(dest);
}

// The pixels are copied as they are, palette indices included, rather than drawn: the result is
// the same picture, exact and fast.
void TZdDIB::AssignToBitmap(TBitmap& bitmap) const {
    const TZdInternalDIB& store = *internal_;
    const TPixelFormat format = BitmapFormatOf(store.GetPixelFormat());
    const TZdDIBInfos decoded = ZdDIB::Uncompressed(store.DIBInfos);
    const TZdDIBInfos& infos = decoded.Bits() != nullptr ? decoded : store.DIBInfos;
    // A record with biClrUsed 0 would give a short palette, so ShownPalette builds the full table
    // instead.
    const HPALETTE palette = infos.Header.biClrUsed > 0 ? OwnPalette() : ZdDIB::ShownPalette(infos);
    bitmap.Allocate(store.Width, store.Height, format);
    const auto rowSize = static_cast<size_t>(bitmap.RowSize());
    // A positive height means bottom-up rows, copied as one block into the bitmap's memory. A
    // top-down record instead puts stored row y at scan line y, one row at a time.
    if (infos.Header.biHeight > 0) {
        std::memcpy(bitmap.Bits(), infos.Bits(), rowSize * static_cast<size_t>(store.Height));
    } else {
        for (int y = 0; y < store.Height; ++y)
            std::memcpy(bitmap.ScanLine(y), infos.Bits() + static_cast<size_t>(y) * rowSize,
                        rowSize);
    }
    // Setting the palette also tells the bitmap that it changed.
    bitmap.SetPalette(palette);
}

void TZdDIB::Draw(TCanvas& canvas, const TRect& rect) const {
    if (HalftoneMode == zdhmNone)
        DrawPlain(canvas, rect);
    else
        DrawHalftone(canvas, rect);
}

void TZdDIB::DrawPlain(TCanvas& canvas, const TRect& rect) const {
    const TZdInternalDIB& store = *internal_;
    // Drawing takes uncompressed rows only.
    const TZdDIBInfos decoded = ZdDIB::Uncompressed(store.DIBInfos);
    const TZdDIBInfos& infos = decoded.Bits() != nullptr ? decoded : store.DIBInfos;
    // COLORONCOLOR drops rows and columns when shrinking instead of blending them, which keeps
    // palette colours exact. The scope restores the canvas's own mode afterwards.
    const TStretchModeScope mode(canvas, COLORONCOLOR);
    canvas.StretchDIBits(rect, Rect(0, 0, store.Width, store.Height), infos.Header,
                         infos.Colors.data(), infos.Bits(), canvas.CopyMode);
}
