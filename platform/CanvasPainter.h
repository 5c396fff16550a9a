#pragma once

// QPainter on a canvas's pixels. Direct formats are painted in place through a QImage over the
// pixel block; palette formats through 32-bit copies of the rows concerned, whose changed pixels
// then take the nearest palette entry. Either image holds its rows bottom row first, as the
// block does, and a vertical flip maps logical coordinates onto it, so a logical pixel row y
// covers image row bottom − 1 − (y − origin). Every figure is painted as one filled area, never
// as an aliased stroke, so the flip cannot shift pixels: pixels count as covered when their
// centres are inside, the same above and below.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <vector>

#include "DrawingTools.h"
#include "PixelRows.h"
#include "PixelView.h"
#include "Types.h"

enum class TFigure { Rectangle, RoundRect, Ellipse };

// What a painter paints on: the pixels, the drawable part of them (device coordinates: pixels
// of the picture, rows counted from the top), the window origin that logical coordinates are
// taken from, and the palette that palette-index colours name.
struct TPaintTarget {
    TPixelView Pixels;
    QRegion Clip;
    TPoint Origin;
    HPALETTE IndexPalette;
};

class TCanvasPainter {
  public:
    // Prepares painting within logicalBounds (which must hold everything that will be painted)
    // with the pen and brush; nothing is painted when they lie outside the drawable part.
    TCanvasPainter(const TPaintTarget& target, const TPen& pen, const TBrush& brush,
                   const TRect& logicalBounds);
    ~TCanvasPainter();
    TCanvasPainter(const TCanvasPainter&) = delete;
    TCanvasPainter& operator=(const TCanvasPainter&) = delete;

    void Figure(TFigure figure, const TRect& area, int ellipseWidth, int ellipseHeight);
    void Line(TPoint from, TPoint to);
    // One line of text in a colour with its cell's top-left corner at topLeft, inside clip when
    // given, read left to right or right to left.
    void Text(TPoint topLeft, const QString& text, const QFont& font, TColor color,
              const TRect* clip, Qt::LayoutDirection direction = Qt::LeftToRight);
    // Stores what was painted; false when nothing could be.
    bool Finish();

  private:
    QPainterPath Outline(TFigure figure, const QRectF& centre, double radiusX, double radiusY,
                         double inset) const;
    void Fill(const QPainterPath& path, TColor color);
    void UsePenMode();
    void WriteBack();

    const TPaintTarget target_;
    const TPen pen_;
    const TBrush brush_;
    int bottom_ = 0;  // one past the last device row the image holds
    int top_ = 0;     // the first device row the image holds
    std::vector<TRgb32> band_;
    QImage image_;
    QPainter painter_;
};
