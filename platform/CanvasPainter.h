#pragma once

// QPainter on a canvas's bitmap. Direct formats are painted in place through a QImage over the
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
#include <vector>

#include "Canvas.h"
#include "PixelRows.h"

enum class TFigure { Rectangle, RoundRect, Ellipse };

class TCanvas::Painter {
  public:
    // Prepares painting within logicalBounds (which must hold everything that will be painted);
    // nothing is painted when they lie outside the bitmap or the clip region.
    Painter(TCanvas& canvas, const TRect& logicalBounds);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void Figure(TFigure figure, const TRect& area, int ellipseWidth, int ellipseHeight);
    void Line(TPoint from, TPoint to);
    // One line of text with its cell's top-left corner at topLeft, inside clip when given,
    // read left to right or right to left.
    void Text(TPoint topLeft, const QString& text, const QFont& font, const TRect* clip,
              Qt::LayoutDirection direction = Qt::LeftToRight);
    // Stores what was painted and raises the bitmap's change notification.
    void Finish();

  private:
    QPainterPath Outline(TFigure figure, const QRectF& centre, double radiusX, double radiusY,
                         double inset) const;
    void Fill(const QPainterPath& path, TColor color);
    void UsePenMode();
    void WriteBack();

    TCanvas& canvas_;
    int bottom_ = 0;  // one past the last device row the image holds
    int top_ = 0;     // the first device row the image holds
    std::vector<TRgb32> band_;
    QImage image_;
    QPainter painter_;
};
