/*
 * Puts the image control on the scroll view's viewport and passes pans to the one shared drag
 * state. BoxInPicture subtracts the image's offset: a box at (50, 40) over an image at (10, 0)
 * lies at (40, 40) in picture coordinates. SetBox must come before BoxInPicture.
 */
#include "PictureView.h"

#include "DragState.h"
#include "ImageControl.h"

TPictureView::TPictureView(QWidget* parent) : TScrollBox(parent), image_(new TImage(Viewport())) {}

TPoint TPictureView::PictureAt() const {
    return {image_->Left(), image_->Top()};
}

TPoint TPictureView::Scrolled() const {
    return {HorzPosition(), VertPosition()};
}

TRect TPictureView::BoxInPicture() const {
    return Bounds(box_->x() - image_->Left(), box_->y() - image_->Top(), box_->width(),
                  box_->height());
}

void TPictureView::BeginPan(int x, int y) {
    DragState().Begin(x, y);
}

void TPictureView::Pan(int x, int y) {
    DragState().Move(*this, x, y);
}

void TPictureView::EndPan() {
    DragState().End();
}
