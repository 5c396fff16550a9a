#include "PictureView.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "DragState.h"
#include "ImageControl.h"
#include "TestPictures.h"

namespace {

// A 300 × 200 picture in a 120 × 100 view with a box over it.
class PictureViewTest : public ::testing::Test {
  protected:
    PictureViewTest() {
        view.resize(120, 100);
        view.Image()->SetAutoSize(true);
        view.Image()->Picture().Assign(MakeRamp(300, 200).get());
        box = new QWidget(view.Viewport());
        box->setGeometry(10, 20, 30, 40);
        view.SetBox(box);
        view.show();
        QApplication::processEvents();
    }

    TPictureView view;
    QWidget* box;
};

// The box moves with the picture as the view scrolls, and keeps its place on the picture.
TEST_F(PictureViewTest, TheBoxKeepsItsPlaceOnThePictureAsTheViewScrolls) {
    EXPECT_EQ(view.BoxInPicture(), Bounds(10, 20, 30, 40));
    view.SetHorzPosition(50);
    view.SetVertPosition(30);
    EXPECT_EQ(view.Scrolled(), (TPoint{50, 30}));
    EXPECT_EQ(view.PictureAt(), (TPoint{-50, -30}));
    EXPECT_EQ(box->pos(), QPoint(-40, -10));
    EXPECT_EQ(view.BoxInPicture(), Bounds(10, 20, 30, 40));
}

// Panning keeps the grabbed point under the pointer, and only while it lasts.
TEST_F(PictureViewTest, PanningScrollsByThePointersDistanceFromThePress) {
    view.BeginPan(100, 80);
    EXPECT_TRUE(DragState().Dragging);
    view.Pan(90, 75);
    EXPECT_EQ(view.Scrolled(), (TPoint{10, 5}));
    view.EndPan();
    view.Pan(0, 0);
    EXPECT_EQ(view.Scrolled(), (TPoint{10, 5}));
}

}  // namespace
