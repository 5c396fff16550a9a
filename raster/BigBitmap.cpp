/*
 * Implements TBigBitmap's strip storage. Pixel formats map between TBBPixelFormat, bit depth and
 * the platform's TPixelFormat. SetBitmaps builds a fresh strip array, which TakeBitmaps installs,
 * and rows are located through the height of the first strip. Every change of strips or palette
 * ends in Changed. Copies between big bitmaps go strip by strip; to and from platform bitmaps and
 * the clipboard they travel as BMP or packed DIB data through the stream and clipboard loaders.
 */
#include "BigBitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "BigBitmapStrips.h"
#include "Clipboard.h"

int GetPixelBits(TBBPixelFormat format) {
    switch (format) {
        case bbpf1bit:
            return 1;
        case bbpf4bit:
            return 4;
        case bbpf8bit:
            return 8;
        case bbpf24bit:
            return 24;
    }
    // Reached only for a value outside the four enumerators.
    throw EBigBitmapError("TBigBitmap.GetPixelBits: Invalid Pixel Format");
}

TPixelFormat BBPixelFormatToPixelFormat(TBBPixelFormat format) {
    switch (format) {
        case bbpf1bit:
            return pf1bit;
        case bbpf4bit:
            return pf4bit;
        case bbpf8bit:
            return pf8bit;
        case bbpf24bit:
            return pf24bit;
    }
    throw EBigBitmapError("BBPixelFormatToPixelFormat: Invalid Pixel Format");
}

TBBPixelFormat PixelFormatToBBPixelFormat(TPixelFormat format) {
    switch (format) {
        case pf1bit:
            return bbpf1bit;
        case pf4bit:
            return bbpf4bit;
        case pf8bit:
            return bbpf8bit;
        case pf24bit:
            return bbpf24bit;
        default:
            // Any platform format other than the four listed has no big-bitmap counterpart.
            throw EBigBitmapError("PixelFormatToBBPixelFormat: Invalid Pixel Format");
    }
}

TBigBitmap::TBigBitmap() : canvas_(std::make_unique<TBigBitmapCanvas>(*this)) {}

TBigBitmap::~TBigBitmap() = default;

void TBigBitmap::SetBitmaps(int width, int height, TBBPixelFormat format) {
    if (width < 0)
        throw EBigBitmapError("TBigBitmap.SetBitmaps: Negative Width");
    if (height < 0)
        throw EBigBitmapError("TBigBitmap.SetBitmaps: Negative Height");
    const int64_t rowSize = BytesPerRow(width, GetPixelBits(format));
    // A zero width or height installs an empty strip array, which GetScanline rejects with an
    // error.
    if (width == 0 || height == 0) {
        TakeBitmaps({}, width, height, format);
        return;
    }
    // All strips are created before TakeBitmaps, so an exception while building leaves the old
    // picture in place.
    const TStripLayout layout(rowSize, height, "TBigBitmap.SetBitmaps");
    TBitmapArray strips;
    for (int k = 0; k < layout.Count(); ++k)
        strips.push_back(NewStrip(BBPixelFormatToPixelFormat(format), width, layout.Rows(k)));
    TakeBitmaps(std::move(strips), width, height, format);
    canvas_->MoveTo(0, 0);
}

void TBigBitmap::TakeBitmaps(TBitmapArray bitmaps, int width, int height, TBBPixelFormat format) {
    bitmaps_ = std::move(bitmaps);
    width_ = width;
    height_ = height;
    pixelFormat_ = format;
    PaletteModified = true;
    Changed();
}

const TBitmap& TBigBitmap::StripOfRow(int row) const {
    if (bitmaps_.empty())
        throw EBigBitmapError("TBigBitmap.GetScanline: No Bitomaps");
    if (row < 0 || row >= height_)
        throw EBigBitmapError("TBigBitmap.GetScanline: Index is out of Range");
    return *bitmaps_[static_cast<size_t>(row / StripHeight())];
}

uint8_t* TBigBitmap::GetScanline(int row) {
    // One lookup serves both overloads; the const_cast only removes the const that the const
    // overload added.
    return const_cast<uint8_t*>(std::as_const(*this).GetScanline(row));
}

const uint8_t* TBigBitmap::GetScanline(int row) const {
    return StripOfRow(row).ScanLine(row % StripHeight());
}

HPALETTE TBigBitmap::GetPalette() const {
    return bitmaps_.empty() ? nullptr : bitmaps_.front()->Palette();
}

void TBigBitmap::SetPaletteValue(HPALETTE palette) {
    for (const auto& strip : bitmaps_)
        strip->SetPalette(CopyPalette(palette));
    PaletteModified = true;
    Changed();
}

void TBigBitmap::Assign(const TPersistent* source) {
    if (source == nullptr) {
        // Each call rebuilds through SetBitmaps; the first already leaves no strips.
        SetWidth(0);
        SetHeight(0);
    } else if (const auto* big = dynamic_cast<const TBigBitmap*>(source)) {
        AssignBigBitmap(*big);
    } else if (const auto* clipboard = dynamic_cast<const TClipboard*>(source)) {
        AssignFromClipboard(*clipboard);
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        AssignBitmap(*bitmap);
    } else {
        TGraphic::Assign(source);
    }
}

void TBigBitmap::AssignBigBitmap(const TBigBitmap& source) {
    TBitmapArray strips;
    for (const auto& from : source.bitmaps_) {
        auto strip = std::make_unique<TBitmap>();
        strip->Assign(from.get());
        strips.push_back(std::move(strip));
    }
    // DrawMode is the only drawing setting copied; CoarseDraw and KeepCanvasSettings keep their
    // values.
    DrawMode = source.DrawMode;
    TakeBitmaps(std::move(strips), source.width_, source.height_, source.pixelFormat_);
}

void TBigBitmap::AssignFromClipboard(const TClipboard& clipboard) {
    const TClipboardOpen open;
    // The palette argument is null; LoadFromClipboardFormat reads only the packed DIB.
    LoadFromClipboardFormat(CF_DIB, clipboard.GetAsHandle(CF_DIB), nullptr);
}

void TBigBitmap::AssignBitmap(const TBitmap& source) {
    TMemoryStream stream;
    source.SaveToStream(stream);
    // Rewinds so loading starts at the image just saved.
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TBigBitmap::AssignTo(TPersistent* dest) const {
    auto* bitmap = dynamic_cast<TBitmap*>(dest);
    if (bitmap == nullptr) {
        TGraphic::AssignTo(dest);
        return;
    }
    // An empty picture writes no BMP image at all: the bitmap becomes empty too.
    if (Empty()) {
        bitmap->Assign(nullptr);
        return;
    }
    TMemoryStream stream;
    SaveToStream(stream);
    stream.SetPosition(0);
    bitmap->LoadFromStream(stream);
}
