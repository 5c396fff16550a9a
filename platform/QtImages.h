#pragma once

// Pictures read by Qt's image readers, for the formats the platform leaves to them.

#include <QByteArray>
#include <QImage>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Streams.h"

// The rest of the stream.
QByteArray ReadRest(TStream& stream);
// Reads the rest of the stream with Qt's reader for the format (a file extension); what Qt
// cannot read raises EInvalidGraphic with Qt's reason.
QImage ReadQtImage(TStream& stream, const std::string& format);
// A bitmap of the image's own pixel format where there is one (indexed images with their
// palette, 15-, 16-, 24- and 32-bit ones as they are); images with transparency are laid over
// white into 24 bits.
void QtImageToBitmap(const QImage& image, TBitmap& into);
// The lower-case extensions Qt's installed image readers know.
std::vector<std::string> QtReadableFormats();

// A bitmap read from a format that Qt's readers know; it saves as BMP like any bitmap.
class TQtImageBitmap : public TBitmap {
  public:
    explicit TQtImageBitmap(std::string format) : format_(std::move(format)) {}
    void LoadFromStream(TStream& stream) override;

  private:
    std::string format_;
};
