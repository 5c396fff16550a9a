/*
 * Reads pictures through Qt's image readers and turns the resulting QImage into a TBitmap.
 * ReadQtImage loads the rest of the stream into memory, hands the size the reader declares to
 * PixelBlockSize before decoding, and then decodes. QtImageToBitmap copies rows directly for the
 * formats whose layout matches a bitmap format; every other image is flattened into 24-bit BGR
 * over white. TQtImageBitmap::LoadFromStream chains the two into a fresh bitmap and takes over its
 * content.
 */
#include "QtImages.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "PixelRows.h"

namespace {

// Qt refuses pictures above a memory limit of its own; ours (PixelBlockSize) is checked first.
constexpr int kQtAllocationLimitMb = 4096;

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The image's colour table laid over white where it is transparent.
HPALETTE PaletteOf(const QImage& image) {
    std::vector<TPaletteEntry> entries;
    for (const QRgb c : image.colorTable()) {
        const int a = qAlpha(c);
        const auto over = [a](int v) {
            // This composites over white with rounding. Red 0 at alpha 128 gives (0 + 255 × 127 +
            // 127) / 255 = 127.
            return static_cast<uint8_t>((v * a + 255 * (255 - a) + 127) / 255);
        };
        entries.push_back({over(qRed(c)), over(qGreen(c)), over(qBlue(c)), 0});
    }
    // An image without a colour table gives a null palette.
    return entries.empty() ? nullptr : CreatePalette(std::move(entries));
}

HPALETTE GreyRamp() {
    std::vector<TPaletteEntry> entries;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        entries.push_back({v, v, v, 0});
    }
    return CreatePalette(std::move(entries));
}

// Copies the first bytesPerRow bytes of each image row into the bitmap's rows.
void CopyRows(const QImage& image, TBitmap& into, size_t bytesPerRow) {
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(into.ScanLine(y), image.constScanLine(y), bytesPerRow);
}

}  // namespace

QByteArray ReadRest(TStream& stream) {
    // A position past the end gives an empty array instead of a negative size.
    const int64_t size = std::max<int64_t>(0, stream.Size() - stream.Position());
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    stream.ReadBuffer(bytes.data(), size);
    return bytes;
}

QImage ReadQtImage(TStream& stream, const std::string& format) {
    QByteArray bytes = ReadRest(stream);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArray::fromStdString(format));
    const QSize declared = reader.size();
    // The size is checked only when the header declares one, and as if at 32 bits per pixel.
    if (declared.isValid())
        PixelBlockSize(declared.width(), declared.height(), 32);
    // Qt's allocation limit is static, so setting it affects every reader in the process.
    QImageReader::setAllocationLimit(kQtAllocationLimitMb);
    QImage image;
    if (!reader.read(&image))
        throw EInvalidGraphic(Upper(format) +
                              " image is not valid: " + reader.errorString().toStdString());
    return image;
}

void QtImageToBitmap(const QImage& image, TBitmap& into) {
    const int width = image.width();
    const int height = image.height();
    const auto w = static_cast<size_t>(width);
    switch (image.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB: {
            // MonoLSB keeps the leftmost pixel in the low bit. Converting to Format_Mono gives the
            // high-bit-first order of BMP rows, one byte per 8 pixels rounded up (width 10 gives 2
            // bytes).
            const QImage mono = image.convertToFormat(QImage::Format_Mono);
            into.Allocate(width, height, pf1bit, PaletteOf(mono));
            CopyRows(mono, into, (w + 7) / 8);
            return;
        }
        case QImage::Format_Indexed8:
            into.Allocate(width, height, pf8bit, PaletteOf(image));
            CopyRows(image, into, w);
            return;
        case QImage::Format_Grayscale8:
            // Grey bytes act as indices into a 256-step grey palette, so value v shows as grey v.
            into.Allocate(width, height, pf8bit, GreyRamp());
            CopyRows(image, into, w);
            return;
        case QImage::Format_RGB555:
            into.Allocate(width, height, pf15bit);
            CopyRows(image, into, 2 * w);
            return;
        case QImage::Format_RGB16:
            into.Allocate(width, height, pf16bit);
            CopyRows(image, into, 2 * w);
            return;
        case QImage::Format_RGB32:
            into.Allocate(width, height, pf32bit);
            CopyRows(image, into, 4 * w);
            return;
        default:
            break;
    }
    QImage opaque(width, height, QImage::Format_BGR888);
    // Images with alpha are painted over white. Others are converted straight to BGR, the byte
    // order of 24-bit bitmap rows.
    if (image.hasAlphaChannel()) {
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    } else {
        opaque = image.convertToFormat(QImage::Format_BGR888);
    }
    into.Allocate(width, height, pf24bit);
    CopyRows(opaque, into, 3 * w);
}

std::vector<std::string> QtReadableFormats() {
    std::vector<std::string> formats;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        formats.push_back(format.toLower().toStdString());
    return formats;
}

void TQtImageBitmap::LoadFromStream(TStream& stream) {
    TBitmap loaded;
    QtImageToBitmap(ReadQtImage(stream, format_), loaded);
    TakeContent(loaded);
    // The loaded bitmap brought its own palette, so the palette is flagged as changed before
    // listeners are told.
    PaletteModified = true;
    Changed();
}
