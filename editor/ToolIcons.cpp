/*
 * Paints the edit window's four toolbar icons, each on a 16 × 16 square through DrawToolIcon.
 * CreateToolIcons returns them in the order the toolbar indexes them: mosaic, text, commit, undo.
 */
#include "ToolIcons.h"

#include <QPainter>
#include <QPainterPath>

#include "Commands.h"

namespace {

// A 4 × 4 grid of grey and blue squares.
void DrawMosaic(QPainter& painter) {
    const QColor colors[] = {QColor(0x40, 0x60, 0xB0), QColor(0x90, 0xA8, 0xD8),
                             QColor(0x60, 0x60, 0x60), QColor(0xC0, 0xC0, 0xC0)};
    // Sixteen 4 × 4 squares fill the icon; the colour index is (row × 3 + column × 2) mod 4, so
    // row 0 column 1 takes colour 2 and row 1 column 0 takes colour 3.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            painter.fillRect(column * 4, row * 4, 4, 4, colors[(row * 3 + column * 2) % 4]);
}

// A bold letter A over a text cursor.
void DrawTextTool(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The letter is centred in the left 12 pixels, leaving column 13 for the cursor line from y 2
    // to 14.
    painter.drawText(QRect(0, 0, 12, 16), Qt::AlignCenter, QStringLiteral("A"));
    painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 1));
    painter.drawLine(13, 2, 13, 14);
}

// A green tick.
void DrawCommit(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x20, 0x90, 0x30), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
}

// An arrow curving back to the left.
void DrawUndo(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x20, 0x50, 0xB0);
    QPainterPath curve;
    curve.moveTo(5, 6);
    curve.cubicTo(12, 6, 15, 9, 12, 14);
    painter.setPen(QPen(blue, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(curve);
    // With no pen, the arrowhead is filled only; its tip at (1, 6) points left at the curve's
    // start.
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(6, 1.5), QPointF(6, 10.5)}));
}

}  // namespace

std::vector<QIcon> CreateToolIcons() {
    // The order must match the indices the toolbar asks for.
    return {DrawToolIcon(DrawMosaic), DrawToolIcon(DrawTextTool), DrawToolIcon(DrawCommit),
            DrawToolIcon(DrawUndo)};
}
