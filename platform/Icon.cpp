/*
 * Loads an .ico file whole and keeps its bytes for saving, but decodes only its largest picture
 * into a 32-bit bitmap with opacity. Drawing alpha-blends that bitmap, and the clipboard gets it
 * through a temporary TBitmap. Loading and assigning build the new bitmap before replacing any
 * member.
 */
#include "Icon.h"

#include <QBuffer>
#include <QImageReader>
#include <cstring>

#include "Canvas.h"
#include "QtImages.h"

namespace {

std::unique_ptr<TBitmap> EmptyImage() {
    auto image = std::make_unique<TBitmap>();
    image->SetPixelFormat(pf32bit);
    return image;
}

// The largest picture of an icon file (the first of equals).
QImage LargestPicture(QByteArray& bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage best;
    // When the reader reports no count, one read is still tried, without jumping.
    const int count = std::max(reader.imageCount(), 1);
    for (int i = 0; i < count; ++i) {
        if (count > 1 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        // Areas are compared in 64 bits so large sizes cannot overflow. Only a strictly larger
        // area replaces the best, which keeps the first of equals, and a failed read's null image
        // has area 0, so it never wins.
        if (static_cast<int64_t>(image.width()) * image.height() >
            static_cast<int64_t>(best.width()) * best.height())
            best = image;
    }
    if (best.isNull())
        throw EInvalidGraphic("ICO image is not valid: " + reader.errorString().toStdString());
    return best.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TIcon::TIcon() : image_(EmptyImage()) {}

TIcon::~TIcon() = default;

void TIcon::Assign(const TPersistent* source) {
    if (source == this)
        return;
    if (source == nullptr) {
        data_.clear();
        image_ = EmptyImage();
        Changed();
        return;
    }
    const auto* icon = dynamic_cast<const TIcon*>(source);
    if (icon == nullptr) {
        TGraphic::Assign(source);
        return;
    }
    // The copy is built first, so a failing copy leaves this icon intact.
    auto image = std::make_unique<TBitmap>();
    image->Assign(icon->image_.get());
    data_ = icon->data_;
    image_ = std::move(image);
    Changed();
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) const {
    canvas.AlphaBlend(rect, image_->View());
}

void TIcon::LoadFromStream(TStream& stream) {
    QByteArray bytes = ReadRest(stream);
    // Decoding runs before data_ or image_ change, so an invalid file raises and leaves the icon
    // as it was.
    const QImage picture = LargestPicture(bytes);
    auto image = std::make_unique<TBitmap>();
    image->Allocate(picture.width(), picture.height(), pf32bit);
    // Each row copies width times 4 bytes, the ARGB32 pixel size.
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(image->ScanLine(y), picture.constScanLine(y),
                    4 * static_cast<size_t>(picture.width()));
    // The whole file is kept, so saving writes back every picture, not only the largest.
    data_.assign(bytes.begin(), bytes.end());
    image_ = std::move(image);
    Changed();
}

void TIcon::SaveToStream(TStream& stream) const {
    if (Empty())
        throw EInvalidGraphic("An empty icon cannot be saved");
    stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TIcon::LoadFromClipboardFormat(uint16_t /*format*/, const HGLOBAL& /*data*/,
                                    const HPALETTE& /*palette*/) {
    throw EInvalidGraphic("Icons cannot be taken from the clipboard");
}

void TIcon::SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const {
    TBitmap bitmap;
    bitmap.Assign(this);
    bitmap.SaveToClipboardFormat(format, data, palette);
}

void TIcon::SetWidthValue(int /*width*/) {
    throw EInvalidGraphic("The size of an icon cannot be changed");
}

void TIcon::SetHeightValue(int /*height*/) {
    throw EInvalidGraphic("The size of an icon cannot be changed");
}
