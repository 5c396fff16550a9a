/*
 * Draws the main toolbar's pictures in code, one painting function per command. Draw wraps each
 * function into an icon through DrawToolIcon, turning on antialiasing and the shared outline pen
 * before the function paints. Sheet is a helper that both copy and paste use. CreateMainToolIcons
 * returns the icons in a fixed order, and callers pick an icon by its position.
 */
#include "MainToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "Commands.h"

namespace {

const QColor kOutline(50, 60, 80);

// Smooth figures outlined in dark blue-grey.
QIcon Draw(void (*draw)(QPainter&)) {
    // The lambda captures the plain function pointer by value, so the icon drawer can call it
    // later.
    return DrawToolIcon([draw](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Every figure starts with this 1-wide outline pen. Help replaces it with white only for
        // its question mark.
        painter.setPen(QPen(kOutline, 1));
        draw(painter);
    });
}

// A sheet of paper with a folded corner.
void Sheet(QPainter& painter, qreal x, qreal y, qreal width, qreal height) {
    // The top edge stops 3 units short of the right side and a diagonal cuts the folded corner.
    // For Copy's first sheet at (1.5, 1.5), 8 wide, the edge runs to x 6.5 and then to (9.5, 4.5).
    QPainterPath sheet(QPointF(x, y));
    sheet.lineTo(x + width - 3, y);
    sheet.lineTo(x + width, y + 3);
    sheet.lineTo(x + width, y + height);
    sheet.lineTo(x, y + height);
    sheet.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(sheet);
}

void Open(QPainter& painter) {
    painter.setBrush(QColor(230, 180, 60));
    painter.drawRect(QRectF(1.5, 4.5, 13, 9));
    painter.setBrush(QColor(250, 210, 100));
    QPolygonF flap({{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}});
    painter.drawPolygon(flap);
}

void Save(QPainter& painter) {
    painter.setBrush(QColor(60, 100, 170));
    painter.drawRect(QRectF(1.5, 1.5, 13, 13));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(4.5, 1.5, 7, 5));
    painter.setBrush(QColor(200, 200, 210));
    painter.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void Copy(QPainter& painter) {
    Sheet(painter, 1.5, 1.5, 8, 10);
    // The second sheet is painted last, so it covers part of the first.
    Sheet(painter, 6.5, 4.5, 8, 10);
}

void Paste(QPainter& painter) {
    painter.setBrush(QColor(180, 130, 70));
    painter.drawRoundedRect(QRectF(1.5, 2.5, 11, 12), 1.5, 1.5);
    painter.setBrush(QColor(200, 200, 210));
    painter.drawRect(QRectF(4.5, 1.5, 5, 3));
    // The sheet is painted after the board and clip, so it lies on top of them.
    Sheet(painter, 7.5, 6.5, 7, 8);
}

void Help(QPainter& painter) {
    painter.setBrush(QColor(60, 130, 210));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
}

}  // namespace

std::vector<QIcon> CreateMainToolIcons() {
    // The order is the one the header gives, because toolbar buttons take their icon by index.
    return {Draw(Open), Draw(Save), Draw(Copy), Draw(Paste), Draw(Help)};
}
