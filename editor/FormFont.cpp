#include "FormFont.h"

#include <cstdlib>

QFont FormFont() {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    return font;
}

QFont ToQFont(const TFont& font) {
    QFont result(QString::fromStdString(font.Name));
    // Qt sizes fonts by the character height, which is what a negative height gives; a positive
    // (cell) height is close enough for showing text in a widget.
    result.setPixelSize(std::max(1, std::abs(font.Height())));
    result.setBold((font.Style & fsBold) != 0);
    result.setItalic((font.Style & fsItalic) != 0);
    result.setUnderline((font.Style & fsUnderline) != 0);
    result.setStrikeOut((font.Style & fsStrikeOut) != 0);
    return result;
}
