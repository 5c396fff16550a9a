// Drawing a big bitmap onto a canvas: strip by strip, or through resampled tiles.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "BigBitmap.h"
#include "BigBitmapStrips.h"

namespace {

constexpr int kTileSize = 1024;

// How many target pixels one sample covers along one axis: 1 when the target is small or not
// larger than the picture, else 2 or 4 as the enlargement allows (always 4 when coarse).
int TileFactor(int64_t target, int64_t picture, bool small, bool coarse) {
    if (small)
        return 1;
    if (coarse)
        return 4;
    if (picture >= target)
        return 1;
    if (4 * picture <= target)
        return 4;
    if (2 * picture <= target)
        return 2;
    return 1;
}

// Copies pixel `from` of a source row to pixel `to` of a cleared tile row.
void CopyPixel(const uint8_t* source, int64_t from, uint8_t* tile, int64_t to, int bits) {
    switch (bits) {
        case 24:
            std::memcpy(tile + 3 * to, source + 3 * from, 3);
            break;
        case 8:
            tile[to] = source[from];
            break;
        case 4: {
            const int nibble = (source[from / 2] >> (from % 2 == 0 ? 4 : 0)) & 0x0F;
            tile[to / 2] |= static_cast<uint8_t>(nibble << (to % 2 == 0 ? 4 : 0));
            break;
        }
        default: {
            const int bit = (source[from / 8] >> (7 - from % 8)) & 1;
            tile[to / 8] |= static_cast<uint8_t>(bit << (7 - to % 8));
            break;
        }
    }
}

// One axis of the tiled draw: the target extent, the sample grid over it and the tiles that
// cover the grid.
struct TAxis {
    int64_t Extent;  // target pixels, |right − left|
    int Direction;   // +1 or −1
    int Factor;
    int64_t Samples;  // Extent div Factor
    int64_t Tile;     // samples per tile

    int64_t Tiles() const { return (Samples + Tile - 1) / Tile; }
    int64_t Used(int64_t tile) const { return std::min(Tile, Samples - tile * Tile); }
    // Target pixels tile covers from its start; the last tile runs to the end of the extent.
    int64_t Start(int64_t tile) const { return tile * Tile * Factor; }
    int64_t Span(int64_t tile) const {
        const int64_t span = Used(tile) * Factor;
        return Extent - (Start(tile) + span) < Factor ? Extent - Start(tile) : span;
    }
    // The picture position sampled by sample i of the grid.
    int64_t Source(int64_t i, int64_t picture) const { return i * picture / Samples; }
};

// Extents below smallBelow take every sample.
TAxis MakeAxis(int from, int to, int64_t picture, int64_t smallBelow, bool coarse) {
    TAxis axis{};
    axis.Extent = std::abs(static_cast<int64_t>(to) - from);
    axis.Direction = from < to ? 1 : -1;
    axis.Factor = TileFactor(axis.Extent, picture, axis.Extent < smallBelow, coarse);
    axis.Samples = axis.Extent / axis.Factor;
    axis.Tile = kTileSize / axis.Factor;
    return axis;
}

}  // namespace

void TBigBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
    if (Empty())
        return;
    const TRect clip = canvas.ClipRect();
    { const TStripCanvases prepared(*canvas_); }
    switch (DrawMode) {
        case 0:
            DrawStretched(canvas, rect);
            break;
        case 1:
            DrawTiled(canvas, rect, clip);
            break;
        default:
            throw EBigBitmapError("TBigBitmap.Draw: Unknown Mode");
    }
}

void TBigBitmap::DrawStretched(TCanvas& canvas, const TRect& rect) const {
    const int64_t wd = static_cast<int64_t>(rect.Right) - rect.Left;
    const int64_t hd = static_cast<int64_t>(rect.Bottom) - rect.Top;
    if (wd == 0 || hd == 0)
        return;
    int64_t y0 = 0;
    for (const auto& strip : bitmaps_) {
        const int64_t y1 = y0 + strip->Height();
        const TRect band{rect.Left, static_cast<int>(rect.Top + y0 * hd / height_), rect.Right,
                         static_cast<int>(rect.Top + y1 * hd / height_)};
        if (KeepCanvasSettings)
            canvas.CopyRect(band, strip->Canvas(), Rect(0, 0, width_, strip->Height()));
        else
            canvas.StretchDraw(band, *strip);
        y0 = y1;
    }
}

void TBigBitmap::DrawTiled(TCanvas& canvas, const TRect& rect, const TRect& clip) const {
    // Small targets take every sample: below 256 columns, up to 256 rows.
    const TAxis x = MakeAxis(rect.Left, rect.Right, width_, 256, CoarseDraw);
    const TAxis y = MakeAxis(rect.Top, rect.Bottom, height_, 257, CoarseDraw);
    if (x.Extent == 0 || y.Extent == 0)
        return;

    const int bits = GetPixelBits(pixelFormat_);
    TBitmap tile;
    tile.SetPixelFormat(BBPixelFormatToPixelFormat(pixelFormat_));
    tile.SetSize(static_cast<int>(x.Tile), static_cast<int>(y.Tile));
    tile.Canvas().Font = canvas_->Font;
    tile.Canvas().Brush = canvas_->Brush;
    tile.SetPalette(CopyPalette(Palette()));
    const std::vector<RGBQUAD> colors = ColorTableOf(tile);

    // The picture's palette is realized on the target while the tiles go there (a bitmap has
    // no foreground palette to take over); the target's own selection comes back afterwards.
    std::optional<TPaletteSelection> realized;
    if (!KeepCanvasSettings) {
        if (PaletteSize(Palette()) > 0)
            realized.emplace(canvas, Palette());
        const int deviceBits = PixelFormatBits(canvas.Bitmap().PixelFormat());
        canvas.StretchBltMode = deviceBits > 8 || bits <= 8 ? COLORONCOLOR : HALFTONE;
    }

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = static_cast<int32_t>(x.Tile);
    info.biHeight = static_cast<int32_t>(y.Tile);
    info.biPlanes = 1;
    info.biBitCount = static_cast<uint16_t>(bits);
    info.biCompression = BI_RGB;
    info.biClrUsed = static_cast<uint32_t>(colors.size());
    info.biClrImportant = info.biClrUsed;

    const int64_t tileRowSize = BytesPerRow(x.Tile, bits);
    for (int64_t c = 0; c < x.Tiles(); ++c) {
        for (int64_t r = 0; r < y.Tiles(); ++r) {
            const TRect target{static_cast<int>(rect.Left + x.Start(c) * x.Direction),
                               static_cast<int>(rect.Top + y.Start(r) * y.Direction),
                               static_cast<int>(rect.Left + (x.Start(c) + x.Span(c)) * x.Direction),
                               static_cast<int>(rect.Top + (y.Start(r) + y.Span(r)) * y.Direction)};
            if (target.Normalized().Intersected(clip).IsEmpty())
                continue;
            for (int64_t ty = 0; ty < y.Used(r); ++ty) {
                const uint8_t* source =
                    GetScanline(static_cast<int>(y.Source(r * y.Tile + ty, height_)));
                uint8_t* row = tile.ScanLine(static_cast<int>(ty));
                std::memset(row, 0, static_cast<size_t>(tileRowSize));
                for (int64_t tx = 0; tx < x.Used(c); ++tx)
                    CopyPixel(source, x.Source(c * x.Tile + tx, width_), row, tx, bits);
            }
            const TRect used = Bounds(0, static_cast<int>(y.Tile - y.Used(r)),
                                      static_cast<int>(x.Used(c)), static_cast<int>(y.Used(r)));
            canvas.StretchDIBits(target, used, info, colors.data(), tile.Bits(), canvas.CopyMode);
        }
    }
}
