/*
 * Connects the program's clipboard calls, which trade GlobalAlloc blocks tagged with clipboard
 * formats, to Qt's system clipboard. Text travels as UTF-8 bytes. A bitmap block becomes a QImage
 * by putting a BMP file header in front of the packed DIB and letting Qt's BMP reader parse it. An
 * image goes the other way by being saved as BMP with its file header dropped. SetData rebuilds
 * the mime data from what the clipboard already holds, so that setting one format keeps the other.
 */
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <cstring>
#include <limits>
#include <optional>

#include "BmpTypes.h"
#include "Clipboard.h"

namespace {

// A packed DIB (clipboard format 8) is a BMP file image without its file header.
constexpr size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);

// Raises instead of returning null, so every backend call can use the clipboard directly.
QClipboard& SystemClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        throw EOutOfResources("The system clipboard is not available");
    return *clipboard;
}

HGLOBAL ToGlobal(const char* bytes, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!block)
        throw EOutOfMemory();
    // Empty input is not copied: the block is returned without being locked.
    if (size > 0)
        std::memcpy(TGlobalLock(block).Data(), bytes, size);
    return block;
}

template <typename T>
T ReadLittleEndian(const uint8_t* bytes) {
    T value = 0;
    // Bytes are folded from the last to the first, so {0x28, 0, 0, 0} gives 40.
    for (size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>((value << 8) | bytes[i]);
    return value;
}

// Where the pixels of a packed DIB start: after the header, the three bit masks that follow a
// plain info header with BI_BITFIELDS, and the colour table. Nothing when the header does not
// fit the data.
std::optional<uint64_t> PixelOffset(const uint8_t* dib, size_t size) {
    if (size < sizeof(BITMAPCOREHEADER))
        return std::nullopt;
    const uint32_t headerSize = ReadLittleEndian<uint32_t>(dib);
    uint64_t offset = 0;
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        // The core header keeps its bit count at byte 10, after the size, the 16-bit width and
        // height, and the planes. Up to 8 bits, the table holds 2^bits triples.
        const auto bitCount = ReadLittleEndian<uint16_t>(dib + 10);
        const uint64_t colors = bitCount <= 8 ? uint64_t{1} << bitCount : 0;
        offset = headerSize + colors * sizeof(RGBTRIPLE);
    } else {
        // Larger headers are read through their info-header prefix. A header that claims more
        // bytes than the block holds is rejected.
        if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size)
            return std::nullopt;
        BITMAPINFOHEADER header;
        std::memcpy(&header, dib, sizeof(header));
        uint64_t colors = header.biClrUsed;
        if (colors == 0 && header.biBitCount <= 8)
            colors = uint64_t{1} << header.biBitCount;
        const bool masksFollow =
            headerSize == sizeof(BITMAPINFOHEADER) && header.biCompression == BI_BITFIELDS;
        // For example, an 8-bit info header with biClrUsed 0 and no masks gives 40 + 256 × 4 =
        // 1064.
        offset = headerSize + (masksFollow ? 3 * sizeof(uint32_t) : 0) + colors * sizeof(RGBQUAD);
    }
    if (offset > size)
        return std::nullopt;
    return offset;
}

QImage ImageFromPackedDib(const HGLOBAL& data) {
    const size_t size = GlobalSize(data);
    const TGlobalLock lock(data);
    const auto offset = lock.Data() ? PixelOffset(lock.Data(), size) : std::nullopt;
    // The file size, header included, must fit the 32-bit size field of the file header.
    if (!offset || size > std::numeric_limits<uint32_t>::max() - kFileHeaderSize)
        throw EInvalidGraphic("The clipboard bitmap is not a valid packed DIB");

    // bfOffBits is the pixel offset moved past the prepended file header, so the reader finds the
    // pixels.
    const BITMAPFILEHEADER fileHeader{kBitmapFileType,
                                      static_cast<uint32_t>(kFileHeaderSize + size), 0, 0,
                                      static_cast<uint32_t>(kFileHeaderSize + *offset)};
    QByteArray file(reinterpret_cast<const char*>(&fileHeader), kFileHeaderSize);
    file.append(reinterpret_cast<const char*>(lock.Data()), static_cast<qsizetype>(size));
    QImage image = QImage::fromData(file, "BMP");
    if (image.isNull())
        throw EInvalidGraphic("The clipboard bitmap is not a valid packed DIB");
    return image;
}

// A DIB has no transparency: see-through parts of a foreign picture are shown on white.
QImage WithoutAlpha(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image;
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    return opaque;
}

HGLOBAL PackedDibFromImage(const QImage& image) {
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes a whole BMP file. Output shorter than a file header cannot hold a DIB.
    if (!WithoutAlpha(image).save(&buffer, "BMP") || file.size() < qsizetype{kFileHeaderSize})
        throw EOutOfResources("Cannot convert the clipboard picture to a DIB");
    return ToGlobal(file.constData() + kFileHeaderSize, file.size() - kFileHeaderSize);
}

bool IsBitmapFormat(uint16_t format) {
    return format == CF_BITMAP || format == CF_DIB;
}

// The desktop's clipboard: text as plain text, both bitmap formats as its image.
class TQtClipboardBackend : public TClipboardBackend {
  public:
    void Clear() override { SystemClipboard().clear(); }

    bool HasFormat(uint16_t format) const override {
        const QMimeData* data = SystemClipboard().mimeData();
        if (data == nullptr)
            return false;
        if (format == CF_TEXT)
            return data->hasText();
        // CF_BITMAP and CF_DIB both report the single clipboard image.
        return IsBitmapFormat(format) && data->hasImage();
    }

    HGLOBAL GetData(uint16_t format) const override {
        if (!HasFormat(format))
            return nullptr;
        if (format == CF_TEXT) {
            const QByteArray text = SystemClipboard().text().toUtf8();
            return ToGlobal(text.constData(), static_cast<size_t>(text.size()));
        }
        const QImage image = SystemClipboard().image();
        // Either bitmap format is answered with a packed DIB.
        return image.isNull() ? nullptr : PackedDibFromImage(image);
    }

    // Adds the format to what the clipboard holds, as the other formats stay until Clear.
    void SetData(uint16_t format, const HGLOBAL& data) override {
        // setMimeData replaces everything, so the current text and image are copied in first to
        // keep the format not being set.
        auto formats = CurrentFormats();
        // Any other format leaves the clipboard untouched.
        if (format == CF_TEXT)
            formats->setText(TextOf(data));
        else if (IsBitmapFormat(format))
            formats->setImageData(ImageFromPackedDib(data));
        else
            return;
        SystemClipboard().setMimeData(formats.release());  // the clipboard takes ownership
    }

  private:
    static std::unique_ptr<QMimeData> CurrentFormats() {
        auto formats = std::make_unique<QMimeData>();
        if (const QMimeData* current = SystemClipboard().mimeData()) {
            if (current->hasText())
                formats->setText(current->text());
            if (current->hasImage())
                formats->setImageData(current->imageData());
        }
        return formats;
    }

    // Text ends at a terminating zero if the block has one.
    static QString TextOf(const HGLOBAL& data) {
        const TGlobalLock lock(data);
        const auto* bytes = reinterpret_cast<const char*>(lock.Data());
        // strnlen is bounded by the block size, so a block without a zero is read to its last
        // byte.
        const size_t size = bytes ? strnlen(bytes, GlobalSize(data)) : 0;
        return QString::fromUtf8(bytes, static_cast<qsizetype>(size));
    }
};

}  // namespace

std::unique_ptr<TClipboardBackend> MakeQtClipboardBackend() {
    return std::make_unique<TQtClipboardBackend>();
}
