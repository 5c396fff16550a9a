/*
 * Draws the program's icon with QPainter at several pixel sizes and gathers them into one QIcon.
 * DrawIcon paints in a fixed 32 × 32 unit space that is scaled to the requested size, so every
 * size shows the same picture.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 32-unit drawing onto the pixmap: at size 16 the factor is 0.5, so the 28-wide frame
    // becomes 14 pixels.
    painter.scale(size / 32.0, size / 32.0);

    // The picture: sky, sun and a hill.
    painter.setPen(QPen(QColor(40, 60, 90), 1.5));
    painter.setBrush(QColor(150, 200, 240));
    painter.drawRoundedRect(QRectF(2, 4, 28, 24), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 200, 60));
    painter.drawEllipse(QPointF(23, 10), 3.5, 3.5);
    QPainterPath hill(QPointF(3, 27));
    hill.cubicTo(10, 14, 18, 14, 29, 27);
    painter.setBrush(QColor(70, 150, 80));
    painter.drawPath(hill);

    // The cut-out box.
    QPen box(Qt::white, 2, Qt::DotLine);
    painter.setPen(box);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(8, 9, 14, 13));
    // The same dotted rectangle is drawn again in black, shifted one pen width along the outline,
    // so black dots fall in the white dots' gaps.
    box.setColor(Qt::black);
    box.setDashOffset(1);
    painter.setPen(box);
    painter.drawRect(QRectF(8, 9, 14, 13));
    return pixmap;
}

}  // namespace

QIcon ApplicationIcon() {
    QIcon icon;
    // Each size is drawn on its own, so Qt can pick a picture made for that size.
    for (const int size : {16, 24, 32, 48, 64})
        icon.addPixmap(DrawIcon(size));
    return icon;
}
