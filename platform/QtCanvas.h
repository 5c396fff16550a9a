#pragma once

// Qt's terms for what the canvas draws: image formats, fonts and text. Window code may use them
// too (a TFont shown in a widget); the raster libraries never do.

#include <QFont>
#include <QImage>
#include <QString>
#include <string>

#include "DrawingTools.h"
#include "PixelFormat.h"

// The Qt image format laid out like a direct pixel format.
QImage::Format QtImageFormat(TPixelFormat format);
// The font a TFont names, never antialiased.
QFont QtFont(const TFont& font);
inline QString QtText(const std::string& text) {
    return QString::fromStdString(text);
}
