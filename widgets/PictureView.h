#pragma once

#include "ScrollBox.h"
#include "Types.h"

class TImage;

// A picture in a scroll view with a box over it, as both windows show their pictures: the image
// control at the view's origin, moving with the view as it scrolls; the box the window lays
// over the picture; the box's place in picture coordinates; and panning by dragging the
// picture. Every view pans with the one pan state, so a pan ends wherever the button comes up.
class TPictureView : public TScrollBox {
    Q_OBJECT

  public:
    explicit TPictureView(QWidget* parent = nullptr);

    TImage* Image() const { return image_; }
    // The box, made by the window on the viewport after everything it lies over.
    void SetBox(QWidget* box) { box_ = box; }

    // Where the picture's top-left corner lies in the view, and how far the view is scrolled.
    TPoint PictureAt() const;
    TPoint Scrolled() const;
    // The box in picture coordinates.
    TRect BoxInPicture() const;

    // A press on the picture at (x, y) in picture coordinates begins a pan; while it lasts the
    // view scrolls by the pointer's distance from the press, so that the grabbed point stays
    // under the pointer; the release ends it.
    void BeginPan(int x, int y);
    void Pan(int x, int y);
    void EndPan();

  private:
    TImage* image_;
    QWidget* box_ = nullptr;
};
