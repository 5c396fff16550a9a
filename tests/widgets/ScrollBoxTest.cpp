/*
 * Tests TScrollBox, whose scroll range covers the visible children of its viewport and which
 * scrolls by moving every child. The fixture places a 300×200 picture at the origin and a marker
 * at (10, 20). Tests set positions and then check the scroll-bar maxima, the reported positions
 * and where the children end up. Each maximum is the content extent less the viewport's page size.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include "ScrollBox.h"

namespace {

// A 120 × 100 view with both scroll bars always shown, so the viewport's size stays put.
class ScrollBoxTest : public ::testing::Test {
  protected:
    ScrollBoxTest() {
        box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box.resize(120, 100);
        picture = new QWidget(box.Viewport());
        picture->setGeometry(0, 0, 300, 200);
        marker = new QWidget(box.Viewport());
        marker->setGeometry(10, 20, 30, 30);
        box.show();
        QApplication::processEvents();
    }
    // Read from the viewport because the frame and the scroll bars take part of the 120×100 box.
    int PageWidth() const { return box.Viewport()->width(); }
    int PageHeight() const { return box.Viewport()->height(); }

    TScrollBox box;
    QWidget* picture;
    QWidget* marker;
};

TEST_F(ScrollBoxTest, RangeCoversTheChildren) {
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 300 - PageWidth());
    EXPECT_EQ(box.verticalScrollBar()->maximum(), 200 - PageHeight());
}

// The marker at (10, 20), scrolled to (50, 30), moves to (10 − 50, 20 − 30) = (−40, −10). After
// the horizontal position changes to 20, its x becomes 10 − 20 = −10.
TEST_F(ScrollBoxTest, ScrollingMovesEveryChildByTheAmount) {
    box.SetHorzPosition(50);
    box.SetVertPosition(30);
    EXPECT_EQ(box.HorzPosition(), 50);
    EXPECT_EQ(box.VertPosition(), 30);
    EXPECT_EQ(picture->pos(), QPoint(-50, -30));
    EXPECT_EQ(marker->pos(), QPoint(-40, -10));
    box.SetHorzPosition(20);
    EXPECT_EQ(marker->pos(), QPoint(-10, -10));
    // Scrolling does not change the range, which is measured in content coordinates.
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 300 - PageWidth());
}

// 100000 is clamped to the maximum, 300 − PageWidth, and −5 is clamped to 0. The picture's x is
// the negated position.
TEST_F(ScrollBoxTest, PositionsAreClampedToTheRange) {
    box.SetHorzPosition(100000);
    box.SetVertPosition(-5);
    EXPECT_EQ(box.HorzPosition(), 300 - PageWidth());
    EXPECT_EQ(box.VertPosition(), 0);
    EXPECT_EQ(picture->x(), PageWidth() - 300);
}

// Narrowing the picture to 150 lowers the maximum to 150 − PageWidth. The position is pulled down
// to that value, and every child is moved to match it.
TEST_F(ScrollBoxTest, ShrinkingAChildPullsThePositionBackIntoTheRange) {
    box.SetHorzPosition(100000);
    picture->resize(150, 200);
    EXPECT_EQ(box.HorzPosition(), 150 - PageWidth());
    EXPECT_EQ(picture->x(), -box.HorzPosition());
    EXPECT_EQ(marker->x(), 10 - box.HorzPosition());
}

// A hidden child does not count towards the range. Showing it widens the maximum to 1000 −
// PageWidth with no further call.
TEST_F(ScrollBoxTest, HiddenChildrenDoNotWidenTheRange) {
    auto* hidden = new QWidget(box.Viewport());
    hidden->setGeometry(0, 0, 1000, 1000);
    hidden->hide();
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 300 - PageWidth());
    hidden->show();
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 1000 - PageWidth());
}

}  // namespace
