/*
 * Carries out the canvas's block transfers. Blit checks the raster operation, clips the normalized
 * target rectangle to the drawable region, and builds per-axis maps from target to source pixels,
 * with mirroring and gaps where the source ends. A copy within one bitmap first snapshots the
 * source bytes. A halftone stretch of a source lying wholly inside its picture is first resampled
 * with Qt, so the maps become one-to-one. TRowComposer writes each visible row, copying raw pixels
 * when layouts match and nothing combines, otherwise decoding to 32-bit colours, combining with
 * the target and encoding again.
 */
#include "CanvasBlit.h"

#include <QImage>
#include <QRegion>
#include <algorithm>
#include <vector>

#include "Exceptions.h"

namespace {

// Everything but a plain copy combines the source with what the target holds.
bool Combines(const TBlitOptions& options) {
    return options.Rop != cmSrcCopy || options.Keyed || options.Alpha;
}

void CheckRop(int rop) {
    switch (rop) {
        case cmSrcCopy:
        case cmSrcInvert:
        case cmSrcAnd:
        case cmSrcPaint:
        case cmBlackness:
        case cmWhiteness:
            return;
        default:
            // Blit calls this first, so any operation outside the six listed raises before a pixel
            // is touched.
            throw EInvalidGraphic("Unsupported raster operation (" + std::to_string(rop) + ")");
    }
}

TRgb32 Blend(TRgb32 source, TRgb32 dest) {
    // Opacity comes from the source's top byte and each channel is rounded. For example, s = 200,
    // d = 100 and alpha = 128 give (25600 + 12700 + 127) / 255 = 150. The result always carries
    // kOpaque.
    const uint32_t alpha = source >> 24;
    TRgb32 out = kOpaque;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF;
        const uint32_t d = (dest >> shift) & 0xFF;
        out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

TRgb32 Combine(const TBlitOptions& options, TRgb32 source, TRgb32 dest) {
    // Only the colour bits are compared. A keyed pixel keeps the target before alpha or the raster
    // operation apply, and Alpha takes precedence over Rop.
    if (options.Keyed && (source & kRgbMask) == (options.Key & kRgbMask))
        return dest;
    if (options.Alpha)
        return Blend(source, dest);
    switch (options.Rop) {
        case cmSrcInvert:
            // XOR of two opaque values clears the kOpaque bits, so they are ORed back in.
            return (source ^ dest) | kOpaque;
        case cmSrcAnd:
            return source & dest;
        case cmSrcPaint:
            return source | dest;
        case cmBlackness:
            return kOpaque;
        case cmWhiteness:
            return kWhite32;
        default:
            return source;
    }
}

// For each of n target positions the source position it samples (its centre maps into the
// source span), mirrored when asked; -1 where that falls outside 0 … limit − 1.
std::vector<int> SampleMap(int n, int sourceStart, int sourceSpan, bool mirror, int limit) {
    std::vector<int> map(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Samples at pixel centres: target i takes floor((2i + 1) · span / 2n). Stretching 4
        // source pixels to 8 gives 0,0,1,1,2,2,3,3; shrinking 8 to 4 gives 1,3,5,7. The product is
        // formed in 64 bits so it cannot overflow.
        auto j = static_cast<int>((2 * int64_t{i} + 1) * sourceSpan / (2 * int64_t{n}));
        // Mirroring reflects within the span, so the first target pixel takes the last source
        // pixel.
        if (mirror)
            j = sourceSpan - 1 - j;
        const int s = sourceStart + j;
        map[static_cast<size_t>(i)] = s >= 0 && s < limit ? s : -1;
    }
    return map;
}

// Smoothly resamples the source rectangle to the target size, for HALFTONE.
QImage Halftone(const TBlitSource& source, const TRect& rect, int width, int height) {
    // The caller only asks for rectangles inside the source. The rectangle is decoded to RGB32
    // first, then scaled to exactly width × height.
    QImage region(rect.Width(), rect.Height(), QImage::Format_RGB32);
    for (int y = 0; y < rect.Height(); ++y)
        ReadRow(source.Format, source.Row(rect.Top + y), rect.Left, rect.Width(), source.Colors,
                reinterpret_cast<TRgb32*>(region.scanLine(y)));
    return region.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TBlitSource ImageSource(const QImage& image) {
    TBlitSource source;
    source.Width = image.width();
    source.Height = image.height();
    source.Format = pf32bit;
    source.Bits = image.constBits();
    // Rows follow the image's own stride, top-down; 32-bit pixels need no colour table.
    source.RowSize = static_cast<size_t>(image.bytesPerLine());
    source.BottomUp = false;
    return source;
}

// Writes rows of one blit into the target bitmap.
class TRowComposer {
  public:
    TRowComposer(const TPixelView& target, const TBlitSource& source, const TBlitOptions& options,
                 int sourceFirst, int sourceLast)
        : target_(target),
          source_(source),
          options_(options),
          combines_(Combines(options)),
          sameLayout_(
              source.Format == target.Format && !combines_ &&
              (!IsPaletteFormat(source.Format) || source.Colors == TColorTable(target.Palette))),
          targetColors_(target.Palette),
          nearest_(target.Palette),
          first_(sourceFirst),
          sourceRow_(static_cast<size_t>(sourceLast - sourceFirst + 1)) {}

    // Target pixels x … x + count − 1 of row y from the source columns of columns[0 … count).
    void Compose(int y, int x, int count, const int* columns, int sourceY) {
        uint8_t* row = target_.ScanLine(y);
        const uint8_t* sourceRow = source_.Row(sourceY);
        if (sameLayout_) {
            CopySame(row, x, count, columns, sourceRow);
            return;
        }
        // A vertical stretch has consecutive target rows sample the same source row, so the
        // decoded row is cached by its index; -1 means none yet.
        if (sourceY != cachedY_) {
            ReadSource(sourceRow);
            cachedY_ = sourceY;
        }
        out_.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            out_[static_cast<size_t>(i)] = sourceRow_[static_cast<size_t>(columns[i] - first_)];
        if (combines_) {
            dest_.resize(static_cast<size_t>(count));
            // Only combining operations read the target's current pixels back.
            ReadRow(target_.Format, row, x, count, targetColors_, dest_.data());
            for (size_t i = 0; i < out_.size(); ++i)
                out_[i] = Combine(options_, out_[i], dest_[i]);
        }
        WriteRow(target_.Format, row, x, count, out_.data(), nearest_);
    }

  private:
    void CopySame(uint8_t* row, int x, int count, const int* columns, const uint8_t* sourceRow) {
        const TPixelFormat format = source_.Format;
        // Consecutive columns such as 5, 6, 7 for count 3 (7 − 5 = 2) allow one contiguous copy;
        // stretched or mirrored runs go pixel by pixel.
        if (columns[count - 1] - columns[0] == count - 1) {
            CopyPixels(format, sourceRow, columns[0], row, x, count);
            return;
        }
        for (int i = 0; i < count; ++i)
            CopyPixels(format, sourceRow, columns[i], row, x + i, 1);
    }

    void ReadSource(const uint8_t* sourceRow) {
        const int count = static_cast<int>(sourceRow_.size());
        // For alpha from 32-bit sources the words are copied unchanged, so the fourth byte reaches
        // Blend as the pixel's opacity.
        if (options_.Alpha && (source_.Format == pf32bit || source_.Format == pfDevice)) {
            std::copy_n(reinterpret_cast<const TRgb32*>(sourceRow) + first_, count,
                        sourceRow_.data());
            return;
        }
        ReadRow(source_.Format, sourceRow, first_, count, source_.Colors, sourceRow_.data());
    }

    // These are references, so the composer must not outlive the blit's target, source and
    // options.
    const TPixelView& target_;
    const TBlitSource& source_;
    const TBlitOptions& options_;
    const bool combines_;
    const bool sameLayout_;
    const TColorTable targetColors_;
    TNearestIndex nearest_;
    const int first_;
    std::vector<TRgb32> sourceRow_;
    int cachedY_ = -1;
    std::vector<TRgb32> out_;
    std::vector<TRgb32> dest_;
};

// The first and one past the last index of the valid entries of a sample map (valid entries
// are contiguous: the map is monotonic).
std::pair<int, int> ValidRange(const std::vector<int>& map) {
    // When no entry is valid, both iterators end at the same place and Blit returns early.
    const auto first = std::find_if(map.begin(), map.end(), [](int s) { return s >= 0; });
    const auto last = std::find_if(first, map.end(), [](int s) { return s < 0; });
    return {static_cast<int>(first - map.begin()), static_cast<int>(last - map.begin())};
}

}  // namespace

TBlitSource TBlitSource::Of(const TConstPixelView& pixels) {
    TBlitSource source;
    source.Width = pixels.Width;
    source.Height = pixels.Height;
    source.Format = pixels.Format;
    source.Bits = pixels.Bits;
    source.RowSize = pixels.RowSize();
    source.Colors = TColorTable(pixels.Palette);
    return source;
}

bool Blit(const TPixelView& target, const QRegion& drawable, const TRect& device,
          const TBlitSource& source, const TRect& sourceRect, const TBlitOptions& options) {
    CheckRop(options.Rop);
    // Opposite extent signs mirror the picture: dest width −10 with source width 10 flips
    // horizontally, while two negative widths cancel.
    const bool mirrorX = (device.Width() < 0) != (sourceRect.Width() < 0);
    const bool mirrorY = (device.Height() < 0) != (sourceRect.Height() < 0);
    const TRect area = device.Normalized();
    TRect from = sourceRect.Normalized();
    if (area.IsEmpty() || from.IsEmpty() || source.Bits == nullptr)
        return false;
    const QRegion visible = drawable & QRect(area.Left, area.Top, area.Width(), area.Height());
    if (visible.isEmpty())
        return false;

    const TBlitSource* pixels = &source;
    // A copy within one bitmap reads from a snapshot, so that overlapping rows stay intact.
    std::vector<uint8_t> snapshot;
    TBlitSource snapshotSource;
    // Equal Bits pointers mark a copy within one bitmap. The whole source is snapshotted so that
    // rows written earlier in the loop are not read back.
    if (source.Bits == target.Bits) {
        snapshot.assign(source.Bits,
                        source.Bits + source.RowSize * static_cast<size_t>(source.Height));
        snapshotSource = source;
        snapshotSource.Bits = snapshot.data();
        pixels = &snapshotSource;
    }
    QImage smooth;
    TBlitSource smoothSource;
    // Halftone applies only when the source rectangle lies wholly inside the source and its size
    // changes. The scaled image then becomes the source, mapped one-to-one from (0, 0).
    const bool inside = from.Intersected(Rect(0, 0, source.Width, source.Height)) == from;
    if (options.Halftone && inside &&
        (from.Width() != area.Width() || from.Height() != area.Height())) {
        smooth = Halftone(*pixels, from, area.Width(), area.Height());
        smoothSource = ImageSource(smooth);
        pixels = &smoothSource;
        from = Rect(0, 0, area.Width(), area.Height());
    }

    const std::vector<int> columns =
        SampleMap(area.Width(), from.Left, from.Width(), mirrorX, pixels->Width);
    const std::vector<int> rows =
        SampleMap(area.Height(), from.Top, from.Height(), mirrorY, pixels->Height);
    const auto [validFirst, validEnd] = ValidRange(columns);
    if (validFirst >= validEnd)
        return false;
    // With mirroring the first valid column is the highest, so minmax yields the span in either
    // order.
    const auto [lowest, highest] = std::minmax(columns[static_cast<size_t>(validFirst)],
                                               columns[static_cast<size_t>(validEnd - 1)]);
    TRowComposer composer(target, *pixels, options, lowest, highest);
    for (const QRect& piece : visible) {
        // Each clip piece is narrowed to target columns that have a source column; right() is
        // inclusive, hence the + 1.
        const int x0 = std::max(piece.left(), area.Left + validFirst);
        const int x1 = std::min(piece.right() + 1, area.Left + validEnd);
        if (x0 >= x1)
            continue;
        for (int y = piece.top(); y <= piece.bottom(); ++y) {
            const int sourceY = rows[static_cast<size_t>(y - area.Top)];
            // Rows that sample outside the source are skipped, leaving the target as it was.
            if (sourceY >= 0)
                composer.Compose(y, x0, x1 - x0, &columns[static_cast<size_t>(x0 - area.Left)],
                                 sourceY);
        }
    }
    // True once the copy ran, even if no pixel lay inside both the source and the clip.
    return true;
}
