/*
 * Draws on a bitmap by turning logical coordinates into device pixels through the window origin,
 * and keeps every write inside the bitmap intersected with the clip region. Each operation fetches
 * a fresh pixel view through the stored accessor, so no pixel pointer is kept between calls.
 * Figures and lines go through a painter built from PaintTarget and bounded by the pen-grown area.
 * Copies, DIBs, keyed and alpha drawing go through the private Blit. Operations that report a
 * change call Changed, which forwards to OnChange when it is set.
 */
#include "Canvas.h"

#include <QRegion>
#include <algorithm>
#include <utility>

#include "CanvasBlit.h"
#include "CanvasPainter.h"
#include "Exceptions.h"
#include "Graphic.h"

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto region = std::make_shared<TRegion>();
    region->Rects.push_back(Rect(left, top, right, bottom).Normalized());
    return region;
}

// A null region is ignored. Otherwise each rectangle moves in place, so every holder of the same
// shared region sees the shift.
void OffsetRgn(const HRGN& region, int dx, int dy) {
    if (!region)
        return;
    for (TRect& r : region->Rects)
        r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

namespace {

// The part of the canvas's bitmap inside its clip region, in device coordinates (pixels of the
// bitmap, rows counted from the top).
QRegion DeviceClip(const TPixelView& pixels, const HRGN& clip) {
    // Without a clip region the whole bitmap is drawable. Otherwise empty rectangles are skipped
    // and the union is cut to the bitmap's bounds, so clip rectangles that reach outside add
    // nothing beyond it.
    const QRegion bounds(0, 0, pixels.Width, pixels.Height);
    if (!clip)
        return bounds;
    QRegion region;
    for (const TRect& r : clip->Rects)
        if (!r.IsEmpty())
            region += QRect(r.Left, r.Top, r.Width(), r.Height());
    return bounds & region;
}

}  // namespace

TCanvas::TCanvas(TBitmap& bitmap, std::function<TPixelView()> pixels)
    : bitmap_(bitmap), pixels_(std::move(pixels)) {}

TCanvas::~TCanvas() = default;

HPALETTE TCanvas::SelectPalette(const HPALETTE& palette) {
    // Swaps in one step and hands back the previous palette, which TPaletteSelection stores to
    // restore later.
    return std::exchange(selectedPalette_, palette);
}

void TCanvas::Changed() {
    if (OnChange)
        OnChange();
}

HPALETTE TCanvas::IndexPalette(const TPixelView& pixels) const {
    return selectedPalette_ ? selectedPalette_ : pixels.Palette;
}

TPaintTarget TCanvas::PaintTarget() const {
    // The view is fetched once and shared by the clip and the palette choice, so both refer to the
    // same pixels.
    const TPixelView pixels = pixels_();
    return {pixels, DeviceClip(pixels, clip_), origin_, IndexPalette(pixels)};
}

void TCanvas::Blit(const TRect& dest, const TBlitSource& source, const TRect& sourceRect,
                   TBlitOptions options) {
    // Halftone is set from StretchBltMode here, overriding whatever the caller passed.
    options.Halftone = StretchBltMode == HALFTONE;
    const TPixelView pixels = pixels_();
    // Changed fires only when the blit reports that it drew.
    if (::Blit(pixels, DeviceClip(pixels, clip_), DeviceRect(dest), source, sourceRect, options))
        Changed();
}

TRect TCanvas::DeviceRect(const TRect& logical) const {
    return {logical.Left - origin_.X, logical.Top - origin_.Y, logical.Right - origin_.X,
            logical.Bottom - origin_.Y};
}

TColor TCanvas::Pixel(int x, int y) const {
    // Logical minus origin gives the device pixel: with origin (10, 5), Pixel(12, 5) reads device
    // (2, 0).
    const int dx = x - origin_.X;
    const int dy = y - origin_.Y;
    const TPixelView pixels = pixels_();
    if (dx < 0 || dy < 0 || dx >= pixels.Width || dy >= pixels.Height)
        return clNone;
    const uint8_t* row = pixels.ScanLine(dy);
    TRgb32 value = 0;
    // Palette formats look the stored index up in the bitmap's own palette, not the selected one;
    // other formats decode the single pixel with an empty colour table.
    if (IsPaletteFormat(pixels.Format)) {
        const int index = ReadIndex(pixels.Format, row, dx);
        value = TColorTable(pixels.Palette).Colors[static_cast<size_t>(index)];
    } else {
        ReadRow(pixels.Format, row, dx, 1, TColorTable(), &value);
    }
    return ColorFromRgb32(value);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    const int dx = x - origin_.X;
    const int dy = y - origin_.Y;
    const TPixelView pixels = pixels_();
    if (dx < 0 || dy < 0 || dx >= pixels.Width || dy >= pixels.Height)
        return;
    // The region is consulted only when one is set; without it the bounds check above is enough.
    if (clip_ && !DeviceClip(pixels, clip_).contains(QPoint(dx, dy)))
        return;
    // Palette-index colours resolve through the selected palette when there is one; palette
    // formats then store the nearest entry of the bitmap's own palette.
    const TRgb32 value = ResolveColor(color, IndexPalette(pixels));
    if (IsPaletteFormat(pixels.Format)) {
        WriteIndex(pixels.Format, pixels.ScanLine(dy), dx,
                   GetNearestPaletteIndex(pixels.Palette, ColorFromRgb32(value)));
    } else {
        // Direct formats need no nearest-colour search, so an index over a null palette is passed.
        TNearestIndex unused(nullptr);
        WriteRow(pixels.Format, pixels.ScanLine(dy), dx, 1, &value, unused);
    }
    Changed();
}

void TCanvas::FillRect(const TRect& rect) {
    const TRect device = DeviceRect(rect);
    if (Brush.Style == bsClear || device.IsEmpty())
        return;
    const TPixelView pixels = pixels_();
    const QRegion area =
        DeviceClip(pixels, clip_) & QRect(device.Left, device.Top, device.Width(), device.Height());
    if (area.isEmpty())
        return;
    const TPixelFormat format = pixels.Format;
    const int width = pixels.Width;
    // One full row of the brush colour is encoded into pattern once. Each clip rectangle's column
    // range is then copied from it into every row, so colour conversion and the nearest-palette
    // search run once per call rather than once per pixel.
    std::vector<uint8_t> pattern(pixels.RowSize());
    const std::vector<TRgb32> colors(static_cast<size_t>(width),
                                     ResolveColor(Brush.Color, IndexPalette(pixels)));
    TNearestIndex nearest(pixels.Palette);
    WriteRow(format, pattern.data(), 0, width, colors.data(), nearest);
    // QRect's bottom() is inclusive, hence y <= bottom.
    for (const QRect& r : area)
        for (int y = r.top(); y <= r.bottom(); ++y)
            CopyPixels(format, pattern.data(), r.left(), pixels.ScanLine(y), r.left(), r.width());
    Changed();
}

namespace {

// The area a figure paints with a pen of the given width.
TRect Inflated(const TRect& rect, int penWidth) {
    const TRect r = rect.Normalized();
    // Even pen width 0 grows the area by one pixel. For example, area (10,10)-(20,20) with pen
    // width 3 becomes (7,7)-(23,23), which bounds the painter's work.
    const int grow = std::max(penWidth, 1);
    return {r.Left - grow, r.Top - grow, r.Right + grow, r.Bottom + grow};
}

}  // namespace

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    const TRect area = Rect(left, top, right, bottom);
    // The painter gets a fresh target, and Finish reports whether any pixels changed.
    TCanvasPainter painter(PaintTarget(), Pen, Brush, Inflated(area, Pen.Width));
    painter.Figure(TFigure::Rectangle, area, 0, 0);
    if (painter.Finish())
        Changed();
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight) {
    const TRect area = Rect(left, top, right, bottom);
    TCanvasPainter painter(PaintTarget(), Pen, Brush, Inflated(area, Pen.Width));
    painter.Figure(TFigure::RoundRect, area, ellipseWidth, ellipseHeight);
    if (painter.Finish())
        Changed();
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    const TRect area = Rect(left, top, right, bottom);
    TCanvasPainter painter(PaintTarget(), Pen, Brush, Inflated(area, Pen.Width));
    painter.Figure(TFigure::Ellipse, area, 0, 0);
    if (painter.Finish())
        Changed();
}

void TCanvas::MoveTo(int x, int y) {
    penPos_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
    const TPoint from = penPos_;
    penPos_ = {x, y};
    // The bound runs from the start to one past the end point, normalized by Inflated and grown by
    // the pen width, so lines in any direction are covered.
    TCanvasPainter painter(PaintTarget(), Pen, Brush,
                           Inflated(Rect(from.X, from.Y, x + 1, y + 1), Pen.Width));
    painter.Line(from, penPos_);
    if (painter.Finish())
        Changed();
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
    // The graphic draws itself at its natural size with its top-left corner at (x, y).
    if (!graphic.Empty())
        graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
    if (!graphic.Empty())
        graphic.Draw(*this, rect);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    TBlitOptions options;
    options.Rop = CopyMode;
    // The source rectangle is converted with the source canvas's own origin, while the raster
    // operation is this canvas's CopyMode.
    Blit(dest, TBlitSource::Of(source.pixels_()), source.DeviceRect(sourceRect), options);
}

void TCanvas::DrawPixels(const TRect& dest, const TConstPixelView& pixels,
                         std::optional<TColor> key) {
    TBlitOptions options;
    options.Rop = CopyMode;
    options.Keyed = key.has_value();
    // Key matters only when Keyed is set.
    options.Key = key ? Rgb32FromColor(*key) : 0;
    Blit(dest, TBlitSource::Of(pixels), Rect(0, 0, pixels.Width, pixels.Height), options);
}

void TCanvas::StretchDIBits(const TRect& dest, const TRect& source, const BITMAPINFOHEADER& header,
                            const RGBQUAD* colors, const void* bits, int rop) {
    TPixelFormat format = pfCustom;
    // 16-bit DIBs are read as 5-5-5; any other bit count stays pfCustom and is refused below.
    switch (header.biBitCount) {
        case 1:
            format = pf1bit;
            break;
        case 4:
            format = pf4bit;
            break;
        case 8:
            format = pf8bit;
            break;
        case 16:
            format = pf15bit;
            break;
        case 24:
            format = pf24bit;
            break;
        case 32:
            format = pf32bit;
            break;
        default:
            break;
    }
    // INT32_MIN is refused because its absolute value does not fit an int.
    if (format == pfCustom || header.biCompression != BI_RGB || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biHeight == INT32_MIN || bits == nullptr)
        throw EInvalidGraphic("StretchDIBits: unsupported DIB");
    TBlitSource pixels;
    pixels.Width = header.biWidth;
    pixels.Height = std::abs(header.biHeight);
    pixels.Format = format;
    pixels.Bits = static_cast<const uint8_t*>(bits);
    pixels.RowSize = static_cast<size_t>(BytesPerRow(header.biWidth, header.biBitCount));
    pixels.BottomUp = header.biHeight > 0;
    if (IsPaletteFormat(format) && colors != nullptr) {
        // biClrUsed is capped at 256 entries; when it is 0 the table has 2^bits entries, for
        // example 16 for a 4-bit DIB.
        const int table = header.biClrUsed != 0 ? static_cast<int>(std::min(header.biClrUsed, 256u))
                                                : 1 << header.biBitCount;
        pixels.Colors = TColorTable(colors, table);
    }
    // Bottom-up rows flip. With H = 100 and source Top 10, Bottom 30, picture rows 70 … 89 counted
    // from the top are read.
    const TRect rows = pixels.BottomUp ? Rect(source.Left, pixels.Height - source.Bottom,
                                              source.Right, pixels.Height - source.Top)
                                       : source;
    TBlitOptions options;
    options.Rop = rop;
    Blit(dest, pixels, rows, options);
}

void TCanvas::AlphaBlend(const TRect& dest, const TConstPixelView& source) {
    TBlitOptions options;
    // Rop stays a plain copy; Combine takes the blend path before any raster operation.
    options.Alpha = true;
    Blit(dest, TBlitSource::Of(source), Rect(0, 0, source.Width, source.Height), options);
}

void TCanvas::SetClipRegion(const HRGN& region) {
    if (!region) {
        clip_ = nullptr;
        return;
    }
    // The region is copied before the shift, so the caller's region stays where it is; subtracting
    // the origin converts it to device coordinates once.
    auto copy = std::make_shared<TRegion>(*region);
    OffsetRgn(copy, -origin_.X, -origin_.Y);
    clip_ = std::move(copy);
}

TRect TCanvas::ClipRect() const {
    // An empty drawable area yields an empty rectangle. Otherwise the device bounding box is
    // shifted back by the origin into logical coordinates.
    const QRect box = DeviceClip(pixels_(), clip_).boundingRect();
    if (box.isEmpty())
        return {};
    return Bounds(box.x() + origin_.X, box.y() + origin_.Y, box.width(), box.height());
}
