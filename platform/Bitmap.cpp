/*
 * Pixel storage and conversion for TBitmap. Rows lie in a TPixelBlock of calloc'd memory or a
 * mapped file view, bottom row first, so ScanLine(y) finds row height - 1 - y. Resizing, format
 * changes, assigning and loading build a new block or a whole new bitmap first, and swap it in by
 * a move or by TakeContent only once it is complete. Changed is raised by the public setters, not
 * by Allocate, AllocateSection or TakeContent.
 */
#include "Bitmap.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "BmpFile.h"
#include "Canvas.h"
#include "PixelRows.h"

void TPixelBlock::Free::operator()(uint8_t* data) const {
    std::free(data);
}

// calloc hands out fresh pages of a big block already zeroed, so zero-filling costs nothing.
TPixelBlock::TPixelBlock(size_t size) : size_(size) {
    // A size of zero allocates nothing, and the data pointer stays null.
    if (size == 0)
        return;
    data_.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
    if (!data_)
        throw EOutOfResources("Not enough memory for a bitmap of " + std::to_string(size) +
                              " bytes");
}

// The size is the whole view's, which can be larger than the rows, since AllocateSection only
// checks that the rows fit.
TPixelBlock::TPixelBlock(TMappedView view)
    : view_(std::make_unique<TMappedView>(std::move(view))), size_(view_->Size()) {}

namespace {

// A bitmap-sized block of white rows.
TPixelBlock WhiteBlock(int width, int height, TPixelFormat format, const HPALETTE& palette) {
    TPixelBlock block(PixelBlockSize(width, height, PixelFormatBits(format)));
    if (block.Size() == 0)
        return block;
    // One white row is encoded once, so that palette formats get the nearest index to white, and
    // is then copied into every row.
    const auto rowSize = static_cast<size_t>(BytesPerRow(width, PixelFormatBits(format)));
    std::vector<uint8_t> row(rowSize, 0);
    const std::vector<TRgb32> white(static_cast<size_t>(width), kWhite32);
    TNearestIndex nearest(palette);
    WriteRow(format, row.data(), 0, width, white.data(), nearest);
    for (size_t offset = 0; offset < block.Size(); offset += rowSize)
        std::memcpy(block.Data() + offset, row.data(), rowSize);
    return block;
}

// A palette of at most 2^bits entries.
HPALETTE FitPalette(const HPALETTE& palette, int bits) {
    // With 4 bits the limit is 16, so a 256-entry palette keeps its first 16 entries.
    const auto limit = static_cast<size_t>(1) << bits;
    if (palette->palPalEntry.size() <= limit)
        return palette;
    return CreatePalette(std::vector<TPaletteEntry>(palette->palPalEntry.begin(),
                                                    palette->palPalEntry.begin() + limit));
}

// Decoders fill a bitmap of their own, which takes the place of the loading one only when
// everything was read.
TPixelAllocator AllocatorOf(TBitmap& bitmap) {
    // The decoder calls this with the size and format it has read, and writes into the view it
    // gets back.
    return [&bitmap](int width, int height, TPixelFormat format, HPALETTE palette) {
        bitmap.Allocate(width, height, format, std::move(palette));
        return bitmap.View();
    };
}

}  // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

TCanvas& TBitmap::Canvas() {
    if (!canvas_) {
        // The canvas asks for a fresh view each time, since SetSize and the other setters replace
        // the block under it.
        canvas_ = std::make_unique<TCanvas>(*this, [this] { return View(); });
        canvas_->OnChange = [this] { Changed(); };
    }
    return *canvas_;
}

TPixelView TBitmap::View() {
    return {Bits(), width_, height_, pixelFormat_, palette_};
}

TConstPixelView TBitmap::View() const {
    return const_cast<TBitmap&>(*this).View();
}

int TBitmap::RowSize() const {
    return static_cast<int>(BytesPerRow(width_, PixelFormatBits(pixelFormat_)));
}

uint8_t* TBitmap::ScanLine(int y) {
    return const_cast<uint8_t*>(std::as_const(*this).ScanLine(y));
}

const uint8_t* TBitmap::ScanLine(int y) const {
    if (y < 0 || y >= height_ || Bits() == nullptr)
        throw EInvalidGraphic("Scan line index out of range (" + std::to_string(y) + ")");
    // Rows are stored bottom-up: in a 10-row bitmap, y 0 is the tenth row in memory, at 9 ×
    // RowSize.
    return Bits() + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(RowSize());
}

int TBitmap::ColorTableCount() const {
    return View().ColorTableCount();
}

HPALETTE TBitmap::PaletteFor(TPixelFormat format, HPALETTE palette) const {
    // Non-palette formats pass the palette through untouched; an empty palette becomes the depth's
    // default, and an oversized one is cut to 2^bits entries.
    if (!IsPaletteFormat(format))
        return palette;
    const int bits = PixelFormatBits(format);
    if (PaletteSize(palette) == 0)
        return DefaultPalette(bits);
    return FitPalette(palette, bits);
}

void TBitmap::SetSize(int width, int height) {
    // An unchanged size returns without raising Changed.
    if (width == width_ && height == height_)
        return;
    TPixelBlock block = WhiteBlock(width, height, pixelFormat_, palette_);
    const int keepWidth = std::min(width, width_);
    const int keepHeight = std::min(height, height_);
    const auto rowSize = static_cast<size_t>(BytesPerRow(width, PixelFormatBits(pixelFormat_)));
    // Rows are matched from the top: going from 100×50 to 80×60 copies 80 pixels of each of the 50
    // rows and leaves 10 white rows at the bottom of the picture. ScanLine reads the old block, so
    // width_ and height_ change only afterwards.
    for (int y = 0; y < keepHeight && keepWidth > 0; ++y)
        CopyPixels(pixelFormat_, ScanLine(y), 0,
                   block.Data() + static_cast<size_t>(height - 1 - y) * rowSize, 0, keepWidth);
    pixels_ = std::move(block);
    width_ = width;
    height_ = height;
    Changed();
}

void TBitmap::Allocate(int width, int height, TPixelFormat format, HPALETTE palette) {
    if (format == pfCustom)
        throw EInvalidGraphic("Bitmaps of a custom pixel format cannot be made");
    // The block is made before anything changes, so running out of memory leaves the bitmap as it
    // was; its rows start zero-filled, not white.
    TPixelBlock block(PixelBlockSize(width, height, PixelFormatBits(format)));
    palette_ = PaletteFor(format, std::move(palette));
    pixels_ = std::move(block);
    width_ = width;
    height_ = height;
    pixelFormat_ = format;
}

void TBitmap::AllocateSection(int width, int height, TPixelFormat format, HPALETTE palette,
                              const TFileMapping& mapping) {
    if (format == pfCustom || format == pfDevice)
        throw EInvalidGraphic("A DIB section needs a pixel format of a fixed layout");
    // The mapping may be larger than the rows, but never smaller.
    if (PixelBlockSize(width, height, PixelFormatBits(format)) > mapping.Size())
        throw EInvalidGraphic("The DIB section's rows do not fit its file mapping");
    TPixelBlock block{TMappedView(mapping)};
    palette_ = PaletteFor(format, std::move(palette));
    pixels_ = std::move(block);
    width_ = width;
    height_ = height;
    pixelFormat_ = format;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == pfCustom)
        throw EInvalidGraphic("Bitmaps cannot be converted to a custom pixel format");
    if (format == pixelFormat_)
        return;
    // A palette too large for the new depth gives way to the depth's default one.
    const bool paletteFits =
        !IsPaletteFormat(format) || PaletteSize(palette_) <= 1 << PixelFormatBits(format);
    // A 256-entry pf8bit palette going to pf4bit (16 entries) fails the fit, so null is passed in
    // its place.
    HPALETTE palette = PaletteFor(format, paletteFits ? palette_ : nullptr);
    // Only a non-palette format of the same bit count, other than pf15bit and pf16bit, is
    // relabelled without touching a pixel.
    if (PixelFormatBits(format) == PixelFormatBits(pixelFormat_) && !IsPaletteFormat(format) &&
        format != pf15bit && format != pf16bit) {
        // pf32bit and pfDevice share their layout.
        pixelFormat_ = format;
        Changed();
        return;
    }
    TPixelBlock block(PixelBlockSize(width_, height_, PixelFormatBits(format)));
    const auto rowSize = static_cast<size_t>(BytesPerRow(width_, PixelFormatBits(format)));
    // Each row is decoded through the old palette's colour table into 32-bit colours, then encoded
    // with the nearest index of the new palette.
    const TColorTable table(palette_);
    TNearestIndex nearest(palette);
    std::vector<TRgb32> row(static_cast<size_t>(width_));
    for (int y = 0; y < height_; ++y) {
        uint8_t* target = block.Data() + static_cast<size_t>(height_ - 1 - y) * rowSize;
        ReadRow(pixelFormat_, ScanLine(y), 0, width_, table, row.data());
        WriteRow(format, target, 0, width_, row.data(), nearest);
    }
    // Members change only after every row has been converted, so a throw on the way leaves the old
    // pixels in place.
    pixels_ = std::move(block);
    palette_ = std::move(palette);
    pixelFormat_ = format;
    PaletteModified = true;
    Changed();
}

void TBitmap::SetPaletteValue(HPALETTE palette) {
    palette_ = PaletteFor(pixelFormat_, std::move(palette));
    PaletteModified = true;
    Changed();
}

void TBitmap::TakeContent(TBitmap& other) {
    // Swapping hands the old content to the other bitmap, a local in each caller, which frees it;
    // the transparency settings and the canvas stay with this bitmap.
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(pixelFormat_, other.pixelFormat_);
    std::swap(palette_, other.palette_);
    std::swap(pixels_, other.pixels_);
}

void TBitmap::Changed() {
    TGraphic::Changed();
}

void TBitmap::Assign(const TPersistent* source) {
    if (source == this)
        return;
    // Null empties the bitmap but keeps its pixel format and palette.
    if (source == nullptr) {
        TBitmap empty;
        empty.Allocate(0, 0, pixelFormat_, palette_);
        TakeContent(empty);
        Changed();
        return;
    }
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        // The bytes are copied, so a source backed by a file mapping yields a bitmap in ordinary
        // memory.
        TBitmap copy;
        copy.Allocate(bitmap->width_, bitmap->height_, bitmap->pixelFormat_, bitmap->palette_);
        if (copy.pixels_.Size() != 0)
            std::memcpy(copy.Bits(), bitmap->Bits(), copy.pixels_.Size());
        TakeContent(copy);
        TransparentColor = bitmap->TransparentColor;
        Transparent = bitmap->Transparent;
        PaletteModified = true;
        Changed();
        return;
    }
    // When this yields no graphic, the bitmap is left unchanged. Otherwise the graphic is drawn
    // onto a white bitmap of its size in the current format, which takes the graphic's palette
    // when it has one.
    const TGraphic* graphic = AssignFromOtherClass(source);
    if (graphic == nullptr)
        return;
    TBitmap drawn;
    drawn.Allocate(0, 0, pixelFormat_, graphic->Palette() ? graphic->Palette() : palette_);
    drawn.SetSize(graphic->Width(), graphic->Height());
    drawn.Canvas().Draw(0, 0, *graphic);
    TakeContent(drawn);
    PaletteModified = true;
    Changed();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
    if (!Empty())
        canvas.DrawPixels(rect, View(), TransparentKey());
}

std::optional<TColor> TBitmap::TransparentKey() const {
    if (!Transparent)
        return std::nullopt;
    // clNone takes the colour of the bottom-left pixel, which is the first row in memory.
    if (TransparentColor == clNone) {
        TRgb32 bottomLeft = 0;
        ReadRow(pixelFormat_, ScanLine(height_ - 1), 0, 1, TColorTable(palette_), &bottomLeft);
        return ColorFromRgb32(bottomLeft);
    }
    if ((TransparentColor & 0xFF000000) == kPaletteIndexColor) {
        // A palette index: the entry's colour, when the palette has that entry.
        const int index = TransparentColor & 0xFF;
        // Index 5 against a 4-entry palette gives no key at all.
        if (index >= PaletteSize(palette_))
            return std::nullopt;
        return ColorFromRgb32(TColorTable(palette_).Colors[static_cast<size_t>(index)]);
    }
    return ColorToRGB(TransparentColor);
}

void TBitmap::LoadFromStream(TStream& stream) {
    // Decoding into a separate bitmap keeps this one whole when reading throws.
    TBitmap loaded;
    ReadBmp(stream, AllocatorOf(loaded));
    TakeContent(loaded);
    PaletteModified = true;
    Changed();
}

void TBitmap::SaveToStream(TStream& stream) const {
    WriteBmp(View(), stream);
}

std::vector<uint8_t> TBitmap::SavePackedDIB() const {
    std::vector<uint8_t> dib(PackedDibSize(View()));
    WritePackedDib(View(), dib.data());
    return dib;
}

void TBitmap::LoadPackedDIB(const uint8_t* data, size_t size) {
    TBitmap loaded;
    ReadPackedDib(data, size, AllocatorOf(loaded));
    TakeContent(loaded);
    PaletteModified = true;
    Changed();
}

void TBitmap::SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const {
    format = CF_BITMAP;
    data = nullptr;
    // The palette goes out only for formats with a colour table, and an empty bitmap gives
    // CF_BITMAP with no data.
    palette = ColorTableCount() > 0 ? palette_ : nullptr;
    if (Empty())
        return;
    const size_t size = PackedDibSize(View());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!block)
        throw EOutOfMemory();
    {
        // The lock ends before the handle is handed over.
        const TGlobalLock lock(block);
        WritePackedDib(View(), lock.Data());
    }
    data = std::move(block);
}

void TBitmap::LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                      const HPALETTE& /*palette*/) {
    // Both formats are read as a packed DIB, bounded by the global block's size; the palette
    // argument is not used.
    if (format != CF_BITMAP && format != CF_DIB)
        throw EInvalidGraphic("Unsupported clipboard format (" + std::to_string(format) + ")");
    const TGlobalLock lock(data);
    if (lock.Data() == nullptr)
        throw EInvalidGraphic("Invalid clipboard data: no bitmap");
    LoadPackedDIB(lock.Data(), GlobalSize(data));
}
