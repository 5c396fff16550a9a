/*
 * Converts fonts between TFont and QFont. A negative height is used directly as the pixel size. A
 * positive height is a cell height, and PixelSizeForCell turns it into a pixel size by measuring
 * the font at that size and scaling. A zero height keeps Qt's default. AssignQFont stores a
 * negative height whenever a size is known.
 */
#include "QtFont.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

// The pixel size whose ascent plus descent makes the given cell height.
int PixelSizeForCell(QFont font, int cellHeight) {
    font.setPixelSize(cellHeight);
    const QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    // A font that reports no ascent or descent falls back to the cell height itself.
    if (cell <= 0)
        return cellHeight;
    // The result scales linearly. A 20-pixel cell that measures 23 gives lround(400 / 23.0) = 17.
    return std::max(1, static_cast<int>(std::lround(cellHeight * cellHeight / cell)));
}

}  // namespace

QFont ToQFont(const TFont& font) {
    QFont result(QString::fromStdString(font.Name));
    if (font.Height() < 0)
        result.setPixelSize(-font.Height());
    else if (font.Height() > 0)
        result.setPixelSize(PixelSizeForCell(result, font.Height()));
    result.setBold((font.Style & fsBold) != 0);
    result.setItalic((font.Style & fsItalic) != 0);
    result.setUnderline((font.Style & fsUnderline) != 0);
    result.setStrikeOut((font.Style & fsStrikeOut) != 0);
    return result;
}

void AssignQFont(TFont& font, const QFont& source) {
    font.Name = source.family().toStdString();
    const double pixels =
        source.pixelSize() > 0 ? source.pixelSize() : source.pointSizeF() * kPixelsPerInch / 72.0;
    if (pixels > 0)
        font.SetHeight(-static_cast<int>(std::lround(pixels)));
    font.Style = (source.bold() ? fsBold : 0) | (source.italic() ? fsItalic : 0) |
                 (source.underline() ? fsUnderline : 0) | (source.strikeOut() ? fsStrikeOut : 0);
}
