#include "GroupBox.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kCaptionLeft = 8;
constexpr int kCaptionGap = 2;  // frame left out on either side of the caption

}  // namespace

void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = font().pixelSize() > 0 ? font().pixelSize() : metrics.height();
    // A shadow line with a light line inside it, the top edge at the caption's middle.
    const QRect frame(0, lineHeight / 2, width() - 1, height() - lineHeight / 2 - 1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    if (title().isEmpty())
        return;
    // The two frame lines give way to the caption, whose baseline leaves the font's descent
    // within the caption line, also for faces whose ascent and descent exceed the pixel size.
    const int captionWidth = metrics.horizontalAdvance(title());
    painter.fillRect(kCaptionLeft - kCaptionGap, frame.top(), captionWidth + 2 * kCaptionGap, 2,
                     palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPoint(kCaptionLeft, lineHeight - metrics.descent()), title());
}
