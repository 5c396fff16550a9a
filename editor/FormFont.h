#pragma once

#include <QFont>

#include "Canvas.h"

// The face and size the edit window and the text dialog are laid out for.
QFont FormFont();

// A platform font as a Qt font for widgets: face, style, and the character height in pixels.
QFont ToQFont(const TFont& font);
