/*
 * Tells Qt to draw two requested Japanese face names with substitute fonts.
 */
#include "Fonts.h"

#include <QFont>

void RegisterFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
}
