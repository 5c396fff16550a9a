#pragma once

#include <QFont>

#include "Canvas.h"

// The program's fonts in Qt terms. A negative height is the character height in pixels, which
// is Qt's pixel size; a positive height is the whole cell (ascent plus descent).
QFont ToQFont(const TFont& font);
// Takes face, height and style from a Qt font; colour and character set stay as they were.
void AssignQFont(TFont& font, const QFont& source);
