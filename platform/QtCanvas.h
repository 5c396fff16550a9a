#pragma once

// What the canvas needs from Qt: clip regions, image formats, colours, fonts and text. Window code
// may use it too (a TFont shown in a widget); the raster libraries never do.

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>
#include <string>

#include "Canvas.h"
#include "PixelRows.h"

// The part of the canvas's bitmap inside its clip region, in device coordinates (pixels of the
// bitmap, rows counted from the top).
QRegion DeviceClip(const TCanvas& canvas);
// The Qt image format laid out like a direct pixel format.
QImage::Format QtImageFormat(TPixelFormat format);
// A canvas colour (system colours resolved, palette indices through the canvas's selected
// palette or else its bitmap's).
TRgb32 CanvasColor(const TCanvas& canvas, TColor color);
// The font a TFont names, never antialiased.
QFont QtFont(const TFont& font);
inline QString QtText(const std::string& text) {
    return QString::fromStdString(text);
}
