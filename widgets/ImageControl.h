#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "Classes.h"
#include "ControlEvents.h"
#include "Picture.h"

// Shows a picture unscaled at its top-left corner. With AutoSize on, the control's size follows
// the picture. Mouse events arrive in control coordinates, which are picture coordinates; moves
// are reported while a button is held.
class TImage : public QWidget, public TObject {
    Q_OBJECT

  public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;
    std::string ClassName() const override { return "TImage"; }

    TPicture& Picture() { return *picture_; }
    const TPicture& Picture() const { return *picture_; }
    // Shows a picture held together with others (a workflow's) instead of the control's own.
    void ShowPicture(std::shared_ptr<TPicture> picture);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int left) { move(left, y()); }
    void SetTop(int top) { move(x(), top); }
    void SetWidth(int width) { resize(width, height()); }
    void SetHeight(int height) { resize(width(), height); }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnDblClick;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void MouseButtonEvent(const TMouseEvent& handler, const QMouseEvent& event);
    void PictureChanged();
    // The bitmap to paint: the picture's own when Qt can read its pixels in place, else a
    // 24-bit copy made once per change.
    const TBitmap* PaintableBitmap();

    void Watch();

    std::shared_ptr<TPicture> picture_;
    bool autoSize_ = false;
    std::unique_ptr<TBitmap> converted_;
};
