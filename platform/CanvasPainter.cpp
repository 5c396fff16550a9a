/*
 * Paints figures, lines and text onto a canvas's pixels through a QPainter. The constructor moves
 * the logical bounds into device coordinates and intersects them with the target's clip. It then
 * either wraps the pixel block in a QImage or copies the affected palette rows into a 32-bit band.
 * When nothing is visible the painter is never begun, so Figure, Line, Text and Finish do nothing.
 * Figure and Line build each shape as a QPainterPath and hand it to Fill. Finish must come last:
 * it ends the painter and, for palette formats, writes changed band pixels back as palette
 * indices.
 */
#include "CanvasPainter.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "QtCanvas.h"

namespace {

// Dash patterns in units of the pen width.
QList<qreal> DashPattern(TPenStyle style) {
    // Entries alternate drawn and skipped lengths, starting with drawn; solid and clear styles get
    // an empty list, which means no dashing at all.
    switch (style) {
        case psDash:
            return {4, 2};
        case psDot:
            return {1, 1};
        case psDashDot:
            return {4, 2, 1, 2};
        case psDashDotDot:
            return {4, 2, 1, 2, 1, 2};
        default:
            return {};
    }
}

// The pixels of a one-pixel line without its end point, every pixel once.
QPainterPath ThinLine(TPoint from, TPoint to, const QList<qreal>& dashes) {
    QPainterPath path;
    // Each pixel is a unit square; under winding fill any overlapping squares stay filled instead
    // of cancelling as they would under the odd-even rule.
    path.setFillRule(Qt::WindingFill);
    const int dx = std::abs(to.X - from.X);
    const int dy = -std::abs(to.Y - from.Y);
    const int stepX = from.X < to.X ? 1 : -1;
    const int stepY = from.Y < to.Y ? 1 : -1;
    // Error term of the integer line walk; dy is kept negative so one sum tracks both axes.
    // Example from (0, 0) to (3, 1): dx 3, dy −1, error 2; the loop adds (0, 0), (1, 0) and (2,
    // 1), then stops on (3, 1) without painting it.
    int error = dx + dy;
    int dash = 0;
    // Dash lengths count pixels here: entry dash is drawn when its index is even and skipped when
    // odd, and dashLeft holds the pixels still due in it.
    qreal dashLeft = dashes.isEmpty() ? 0 : dashes[0];
    // The walk stops before painting to; when from equals to, the path stays empty.
    for (TPoint p = from; !(p == to);) {
        if (dash % 2 == 0)
            path.addRect(p.X, p.Y, 1, 1);
        // With {4, 2}, pixels 0–3 are drawn and 4–5 skipped, then the pattern starts again.
        if (!dashes.isEmpty() && --dashLeft <= 0) {
            dash = (dash + 1) % static_cast<int>(dashes.size());
            dashLeft = dashes[dash];
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.X += stepX;
        }
        if (twice <= dx) {
            error += dx;
            p.Y += stepY;
        }
    }
    return path;
}

}  // namespace

TCanvasPainter::TCanvasPainter(const TPaintTarget& target, const TPen& pen, const TBrush& brush,
                               const TRect& logicalBounds)
    : target_(target), pen_(pen), brush_(brush) {
    const TPixelView& pixels = target.Pixels;
    // Subtracting the window origin gives device coordinates; Normalized accepts corners given in
    // either order.
    const TRect bounds =
        Rect(logicalBounds.Left - target.Origin.X, logicalBounds.Top - target.Origin.Y,
             logicalBounds.Right - target.Origin.X, logicalBounds.Bottom - target.Origin.Y)
            .Normalized();
    const QRegion visible =
        target.Clip & QRect(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    // Returning before begin leaves the painter inactive, which every drawing method and Finish
    // check first.
    if (visible.isEmpty())
        return;
    const int width = pixels.Width;
    // Palette pixels cannot take a QPainter directly, so only the rows the visible region spans
    // are converted to 32-bit colour.
    if (IsPaletteFormat(pixels.Format)) {
        top_ = visible.boundingRect().top();
        bottom_ = visible.boundingRect().bottom() + 1;
        band_.resize(static_cast<size_t>(width) * static_cast<size_t>(bottom_ - top_));
        const TColorTable table(pixels.Palette);
        for (int y = top_; y < bottom_; ++y)
            ReadRow(
                pixels.Format, pixels.ScanLine(y), 0, width, table,
                band_.data() + static_cast<size_t>(bottom_ - 1 - y) * static_cast<size_t>(width));
        // The image paints straight into band_'s memory, so band_ must not be resized while the
        // painter is active.
        image_ = QImage(reinterpret_cast<uchar*>(band_.data()), width, bottom_ - top_, width * 4,
                        QImage::Format_RGB32);
    } else {
        // Direct formats are painted in place; bottom_ is the full height, so the image spans
        // every row of the block.
        bottom_ = pixels.Height;
        image_ = QImage(pixels.Bits, width, pixels.Height, static_cast<qsizetype>(pixels.RowSize()),
                        QtImageFormat(pixels.Format));
    }
    QRegion imageClip;
    for (const QRect& r : visible)
        imageClip += QRect(r.x(), bottom_ - r.y() - r.height(), r.width(), r.height());
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    // The clip is set while the transform is still the identity, so it is taken in image
    // coordinates; set after the flip, it would be mapped through the flip as well.
    painter_.setClipRegion(imageClip);
    // QTransform(m11, m12, m21, m22, dx, dy) here gives x′ = x − origin.X and y′ = bottom_ +
    // origin.Y − y.
    painter_.setWorldTransform(
        QTransform(1, 0, 0, -1, -target.Origin.X, bottom_ + target.Origin.Y));
}

TCanvasPainter::~TCanvasPainter() {
    // Ending here without Finish keeps in-place painting of direct formats but drops the band, so
    // palette targets stay unchanged.
    if (painter_.isActive())
        painter_.end();
}

bool TCanvasPainter::Finish() {
    if (!painter_.isActive())
        return false;
    // Ending first completes the painting before the band is read back.
    painter_.end();
    // band_ is empty for direct formats, whose pixels already hold the result.
    if (!band_.empty())
        WriteBack();
    return true;
}

void TCanvasPainter::WriteBack() {
    const TPixelView& pixels = target_.Pixels;
    const int width = pixels.Width;
    const TColorTable table(pixels.Palette);
    TNearestIndex nearest(pixels.Palette);
    std::vector<TRgb32> original(static_cast<size_t>(width));
    for (int y = top_; y < bottom_; ++y) {
        const TRgb32* painted =
            band_.data() + static_cast<size_t>(bottom_ - 1 - y) * static_cast<size_t>(width);
        uint8_t* row = pixels.ScanLine(y);
        ReadRow(pixels.Format, row, 0, width, table, original.data());
        // Only pixels whose RGB differs from a fresh read of the row are rewritten, so untouched
        // pixels keep their index even where two palette entries share one colour.
        for (int x = 0; x < width; ++x)
            if (((painted[x] ^ original[static_cast<size_t>(x)]) & kRgbMask) != 0)
                WriteIndex(pixels.Format, row, x, nearest(painted[x]));
    }
}

void TCanvasPainter::UsePenMode() {
    // Xor and not are raster operations on the destination's bits; copy paints the colour over the
    // pixels.
    switch (pen_.Mode) {
        case pmXor:
            painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            break;
        case pmNot:
            painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
            break;
        case pmCopy:
            painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
            break;
    }
}

void TCanvasPainter::Fill(const QPainterPath& path, TColor color) {
    // ResolveColor gets an RGB value from the colour and the target's index palette; fillPath
    // paints only the area, with no outline.
    painter_.fillPath(path, QColor::fromRgb(ResolveColor(color, target_.IndexPalette)));
}

QPainterPath TCanvasPainter::Outline(TFigure figure, const QRectF& centre, double radiusX,
                                     double radiusY, double inset) const {
    QPainterPath path;
    const QRectF r = centre.adjusted(inset, inset, -inset, -inset);
    // Insetting shrinks every side; a figure too small for the inset gives an empty path, so
    // nothing is filled.
    if (r.width() < 0 || r.height() < 0)
        return path;
    switch (figure) {
        case TFigure::Rectangle:
            // Starting on a pixel boundary of the top edge keeps the ends of dashes between
            // pixels, also where the outline closes.
            path.moveTo(std::min(std::floor(r.left()) + 1, r.right()), r.top());
            path.lineTo(r.topRight());
            path.lineTo(r.bottomRight());
            path.lineTo(r.bottomLeft());
            path.lineTo(r.topLeft());
            path.closeSubpath();
            break;
        case TFigure::RoundRect:
            // The radii shrink with the inset so the filled inside follows the stroke's inner
            // curve; they stop at zero.
            path.addRoundedRect(r, std::max(0.0, radiusX - inset), std::max(0.0, radiusY - inset));
            break;
        case TFigure::Ellipse:
            path.addEllipse(r);
            break;
    }
    return path;
}

// The pen's centre line runs through the border pixels' centres for odd widths and along the
// area's edges for even ones, so no edge of the painted areas meets a pixel centre.
void TCanvasPainter::Figure(TFigure figure, const TRect& area, int ellipseWidth,
                            int ellipseHeight) {
    const TRect a = area.Normalized();
    if (!painter_.isActive() || a.IsEmpty())
        return;
    const TPen& pen = pen_;
    // psClear draws no outline; any other width below 1 counts as 1.
    const int width = pen.Style == psClear ? 0 : std::max(pen.Width, 1);
    // Example: area (0, 0)–(10, 5) at width 1 gives centre (0.5, 0.5)–(9.5, 4.5); the stroke
    // covers pixel columns 0 and 9 and rows 0 and 4, and the brush fills the inset area (1, 1)–(9,
    // 4).
    const double c = width % 2 == 1 ? 0.5 : 0.0;
    const QRectF centre(QPointF(a.Left + c, a.Top + c), QPointF(a.Right - c, a.Bottom - c));
    const double radiusX = ellipseWidth / 2.0 - c;
    const double radiusY = ellipseHeight / 2.0 - c;
    UsePenMode();
    // The brush fills the inside first, so the outline painted next lies over it.
    if (brush_.Style == bsSolid)
        Fill(Outline(figure, centre, radiusX, radiusY, width / 2.0), brush_.Color);
    if (width == 0)
        return;
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    const QList<qreal> dashes = DashPattern(pen.Style);
    if (!dashes.isEmpty())
        stroker.setDashPattern(dashes);
    // The stroke is turned into an area and filled, so its pixels follow the same centre-inside
    // rule as the brush.
    Fill(stroker.createStroke(Outline(figure, centre, radiusX, radiusY, 0)), pen.Color);
}

void TCanvasPainter::Line(TPoint from, TPoint to) {
    const TPen& pen = pen_;
    if (!painter_.isActive() || pen.Style == psClear)
        return;
    UsePenMode();
    const QList<qreal> dashes = DashPattern(pen.Style);
    // Widths 0 and 1 take the pixel walk, which paints each pixel once and leaves the end point
    // out.
    if (pen.Width <= 1) {
        Fill(ThinLine(from, to, dashes), pen.Color);
        return;
    }
    // Wider lines run through pixel centres, and flat caps end them exactly at from and to.
    QPainterPath line(QPointF(from.X + 0.5, from.Y + 0.5));
    line.lineTo(to.X + 0.5, to.Y + 0.5);
    QPainterPathStroker stroker;
    stroker.setWidth(pen.Width);
    stroker.setCapStyle(Qt::FlatCap);
    if (!dashes.isEmpty())
        stroker.setDashPattern(dashes);
    Fill(stroker.createStroke(line), pen.Color);
}

void TCanvasPainter::Text(TPoint topLeft, const QString& text, const QFont& font, TColor color,
                          const TRect* clip, Qt::LayoutDirection direction) {
    if (!painter_.isActive())
        return;
    // Text always paints over the pixels whatever the pen mode; being set before save, this mode
    // outlasts restore.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.save();
    // The extra clip intersects the constructor's clip region and is undone by restore.
    if (clip != nullptr)
        painter_.setClipRect(QRect(clip->Left, clip->Top, clip->Width(), clip->Height()),
                             Qt::IntersectClip);
    const QFontMetrics metrics(font);
    // A solid brush fills the text's cell, its advance wide and one line high, behind the glyphs.
    if (brush_.Style == bsSolid)
        painter_.fillRect(
            QRect(topLeft.X, topLeft.Y, metrics.horizontalAdvance(text), metrics.height()),
            QColor::fromRgb(ResolveColor(brush_.Color, target_.IndexPalette)));
    painter_.setFont(font);
    painter_.setLayoutDirection(direction);
    painter_.setPen(QColor::fromRgb(ResolveColor(color, target_.IndexPalette)));
    // drawText takes the baseline, which lies ascent below the cell's top.
    painter_.drawText(QPoint(topLeft.X, topLeft.Y + metrics.ascent()), text);
    painter_.restore();
}
