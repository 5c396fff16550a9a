/*
 * Translates the program's pixel formats and fonts into Qt's. Direct pixel formats map onto the Qt
 * image format with the same byte layout, and a TFont becomes a QFont without antialiasing whose
 * pixel size follows the sign of the font's height.
 */
#include "QtCanvas.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kDefaultPixelHeight = 12;

}  // namespace

QImage::Format QtImageFormat(TPixelFormat format) {
    switch (format) {
        case pf15bit:
            return QImage::Format_RGB555;
        case pf16bit:
            return QImage::Format_RGB16;
        case pf24bit:
            return QImage::Format_BGR888;
        case pf32bit:
        case pfDevice:
            return QImage::Format_RGB32;
        // Palette formats, and any other value, give Format_Invalid.
        default:
            return QImage::Format_Invalid;
    }
}

QFont QtFont(const TFont& font) {
    QFont q(QtText(font.Name));
    q.setStyleStrategy(QFont::NoAntialias);
    q.setBold((font.Style & fsBold) != 0);
    q.setItalic((font.Style & fsItalic) != 0);
    q.setUnderline((font.Style & fsUnderline) != 0);
    q.setStrikeOut((font.Style & fsStrikeOut) != 0);
    const int height = font.Height();
    if (height < 0) {
        q.setPixelSize(-height);
    } else if (height > 0) {
        // A positive height is the cell height: find the character height that gives it.
        constexpr int kProbe = 100;
        q.setPixelSize(kProbe);
        const double cell = QFontMetricsF(q).height();
        q.setPixelSize(std::max(1, static_cast<int>(std::lround(height * kProbe / cell))));
    } else {
        // A zero height means no size was asked for.
        q.setPixelSize(kDefaultPixelHeight);
    }
    return q;
}
