/*
 * Builds the fixed form face at a size of 12 pixels.
 */
#include "FormFont.h"

QFont FormFont() {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    return font;
}
