/*
 * Paints a shared picture in a widget and forwards its mouse input to handler members. Watch hooks
 * the picture's OnChange with a lambda that captures this, so the destructor and ShowPicture clear
 * the hook before the control lets go of the picture. Each change drops the cached 24-bit copy,
 * resizes the control under AutoSize and schedules a repaint. Painting then takes a bitmap Qt can
 * read in place, converting once per change otherwise.
 */
#include "ImageControl.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "Bitmap.h"
#include "QtTranslation.h"

namespace {

// The bitmap's rows lie bottom row first, so the view starts at the bottom row and is painted
// flipped.
QImage BottomUpView(const TBitmap& bitmap) {
    // 24-bit rows match Qt's BGR888 layout; the 32-bit and device formats are read as RGB32.
    const QImage::Format format =
        bitmap.PixelFormat() == pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32;
    // The image wraps the bitmap's pixel memory without copying, so it is used only while the
    // bitmap lives; RowSize gives the stride between rows.
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.RowSize(), format);
}

bool ReadableInPlace(const TBitmap& bitmap) {
    switch (bitmap.PixelFormat()) {
        case pf24bit:
        case pf32bit:
        case pfDevice:
            return true;
        default:
            return false;
    }
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent), picture_(std::make_shared<TPicture>()) {
    Watch();
}

TImage::~TImage() {
    picture_->OnChange = nullptr;
}

void TImage::ShowPicture(std::shared_ptr<TPicture> picture) {
    // The old picture is unhooked first, so it stops calling this control once another picture is
    // shown.
    picture_->OnChange = nullptr;
    picture_ = std::move(picture);
    Watch();
    PictureChanged();
}

void TImage::Watch() {
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
}

void TImage::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_)
        resize(picture_->Width(), picture_->Height());
}

void TImage::PictureChanged() {
    converted_.reset();
    if (autoSize_)
        resize(picture_->Width(), picture_->Height());
    update();
}

const TBitmap* TImage::PaintableBitmap() {
    const TGraphic* graphic = picture_->Graphic();
    if (graphic == nullptr || graphic->Empty())
        return nullptr;
    const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
    if (bitmap != nullptr && ReadableInPlace(*bitmap))
        return bitmap;
    // The copy lasts until PictureChanged resets it, so later paints reuse it without converting
    // again.
    if (!converted_) {
        converted_ = std::make_unique<TBitmap>();
        converted_->Assign(graphic);
        converted_->SetPixelFormat(pf24bit);
    }
    return converted_.get();
}

void TImage::paintEvent(QPaintEvent* event) {
    const TBitmap* bitmap = PaintableBitmap();
    if (bitmap == nullptr)
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // Mirrors y about the bitmap's height: with a height of 100, image row 0, which is the
    // picture's bottom row, lands at the bottom edge and the last row at the top.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, bitmap->Height()));
    painter.drawImage(0, 0, BottomUpView(*bitmap));
}

void TImage::MouseButtonEvent(const TMouseEvent& handler, const QMouseEvent& event) {
    const auto button = MouseButtonOf(event.button());
    // Buttons other than left, right and middle are dropped, as are events that have no handler.
    if (!handler || !button)
        return;
    const QPoint at = event.position().toPoint();
    handler(this, *button, ShiftStateOf(event.modifiers(), event.buttons()), at.x(), at.y());
}

void TImage::mousePressEvent(QMouseEvent* event) {
    MouseButtonEvent(OnMouseDown, *event);
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, ShiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    MouseButtonEvent(OnMouseUp, *event);
}

// The toolkit reports a double click first, then the press that made it.
// A double click is one of the left button; others are presses like any.
void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDblClick && event->button() == Qt::LeftButton)
        OnDblClick(this);
    MouseButtonEvent(OnMouseDown, *event);
}
