/*
 * Drives a TSelShape box with real mouse events sent through QTest to a shown window. The tests
 * check the cursor over each zone, moves and resizes limited by the parent and by the Min and Max
 * properties, the order of the user's mouse callbacks, and the dotted XOR outline. The fixture
 * maps points from the parent into the window, so the pointer can go outside the parent. Every
 * test starts from the box geometry that SetUp sets.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "SelShape.h"

namespace {

// A 300 × 200 parent inside a larger window, with the box at (50, 40), 100 × 80. Points are
// given in the parent's coordinates, as the pointer moves over the parent while the box moves
// under it; the window around lets the pointer leave the parent.
class SelShapeTest : public testing::Test {
  protected:
    void SetUp() override {
        window.resize(500, 400);
        parent.setGeometry(100, 100, 300, 200);
        box.SetLeft(50);
        box.SetTop(40);
        box.SetWidth(100);
        box.SetHeight(80);
        window.show();
        // Events are only sent once the window is exposed; the assertion ends the test early if it
        // never is.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Qt drops a movement to where the pointer already is, and the pointer stays where the
        // last test left it: start every test from a corner away from the box.
        QTest::mouseMove(window.windowHandle(), QPoint(1, 1));
    }

    // QTest events go to the window's handle, so each point given in the parent's coordinates is
    // mapped into the window first.
    QPoint InWindow(QPoint point) const { return parent.mapTo(&window, point); }
    void Move(QPoint point) { QTest::mouseMove(window.windowHandle(), InWindow(point)); }
    void Press(Qt::MouseButton button, QPoint point) {
        QTest::mousePress(window.windowHandle(), button, {}, InWindow(point));
    }
    void Release(Qt::MouseButton button, QPoint point) {
        QTest::mouseRelease(window.windowHandle(), button, {}, InWindow(point));
    }

    // The box's own point (x, y) in the parent.
    QPoint OnBox(int x, int y) const { return QPoint(box.Left() + x, box.Top() + y); }

    // The cursor is read after a hover, since the shape under test depends on where the pointer
    // last moved over the box.
    Qt::CursorShape CursorAt(QPoint point) {
        Move(point);
        return box.cursor().shape();
    }

    // Hovers at `from` (which picks the zone), presses there, moves along `path` and releases
    // at its end.
    void Drag(QPoint from, std::initializer_list<QPoint> path) {
        Move(from);
        Press(Qt::LeftButton, from);
        QPoint last = from;
        for (const QPoint point : path) {
            Move(point);
            last = point;
        }
        // Releasing at the last point means an empty path releases where the press happened.
        Release(Qt::LeftButton, last);
    }

    QRect Box() const { return QRect(box.Left(), box.Top(), box.Width(), box.Height()); }

    // Members are built in order, so window and parent exist before they are handed over as
    // parents. They are destroyed in reverse, the box first.
    QWidget window;
    QWidget parent{&window};
    TSelShape box{&parent};
};

TEST_F(SelShapeTest, StartsWithTheDocumentedProperties) {
    EXPECT_EQ(box.SizeSense, 5);
    EXPECT_EQ(box.MinWidth, 5);
    EXPECT_EQ(box.MinHeight, 5);
    EXPECT_EQ(box.MinTop, 0);
    EXPECT_EQ(box.MinLeft, 0);
    EXPECT_EQ(box.MaxBottom, 0);
    EXPECT_EQ(box.MaxRight, 0);
    EXPECT_EQ(box.SelOption, (TSelOptSet{ResizeX, ResizeY, MoveX, MoveY}));
    EXPECT_EQ(box.Brush().Style, bsClear);
}

// The box is 100 × 80 and SizeSense is 5. The left zone covers x 0–5 and the right zone x 95–99,
// so a zone reaches 5 pixels in from its edge, inclusive. Where two zones meet the cursor is
// diagonal, and (6, 5) lies only in the top zone.
TEST_F(SelShapeTest, ZoneEdgesIncludeSizeSense) {
    struct Case {
        int x, y;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {5, 40, Qt::SizeHorCursor},    {6, 40, Qt::ArrowCursor},     {94, 40, Qt::ArrowCursor},
        {95, 40, Qt::SizeHorCursor},   {50, 5, Qt::SizeVerCursor},   {50, 6, Qt::ArrowCursor},
        {50, 74, Qt::ArrowCursor},     {50, 75, Qt::SizeVerCursor},  {0, 0, Qt::SizeFDiagCursor},
        {5, 5, Qt::SizeFDiagCursor},   {6, 5, Qt::SizeVerCursor},    {99, 0, Qt::SizeBDiagCursor},
        {99, 79, Qt::SizeFDiagCursor}, {0, 79, Qt::SizeBDiagCursor},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorAt(OnBox(c.x, c.y)), c.cursor) << c.x << ", " << c.y;
}

// On a 10 × 10 box, x 5 lies in both the left zone (0–5) and the right zone (5–9). The expected
// cursors show that the left and top zones are chosen.
TEST_F(SelShapeTest, OnASmallBoxLeftAndTopZonesWin) {
    box.SetWidth(10);
    box.SetHeight(10);
    EXPECT_EQ(CursorAt(OnBox(5, 9)), Qt::SizeBDiagCursor);  // bottom-left, not bottom-right
    EXPECT_EQ(CursorAt(OnBox(9, 5)), Qt::SizeBDiagCursor);  // top-right, not bottom-right
}

// Without ResizeX the side zones give arrows and the corners fall back to the vertical cursor;
// without ResizeY the reverse holds. With neither, every zone gives an arrow. Only the options
// change between rows, not the geometry.
TEST_F(SelShapeTest, SelOptionRestrictsTheZones) {
    struct Case {
        TSelOptSet options;
        int x, y;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {{ResizeY, MoveX, MoveY}, 0, 40, Qt::ArrowCursor},
        {{ResizeY, MoveX, MoveY}, 0, 0, Qt::SizeVerCursor},
        {{ResizeY, MoveX, MoveY}, 99, 79, Qt::SizeVerCursor},
        {{ResizeX, MoveX, MoveY}, 50, 0, Qt::ArrowCursor},
        {{ResizeX, MoveX, MoveY}, 0, 0, Qt::SizeHorCursor},
        {{ResizeX, MoveX, MoveY}, 99, 79, Qt::SizeHorCursor},
        {{MoveX, MoveY}, 0, 0, Qt::ArrowCursor},
        {{MoveX, MoveY}, 99, 40, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        box.SelOption = c.options;
        EXPECT_EQ(CursorAt(OnBox(c.x, c.y)), c.cursor) << c.x << ", " << c.y;
    }
}

// Moves are clamped to the parent. In the second drag the pointer offset of (280, 205) would carry
// the box to (340, 250), but it stops at (300 − 100, 200 − 80).
TEST_F(SelShapeTest, DraggingTheInsideMovesTheBoxWithinTheParent) {
    Drag(OnBox(50, 40), {OnBox(60, 45)});
    EXPECT_EQ(Box(), QRect(60, 45, 100, 80));
    Drag(OnBox(50, 40), {QPoint(390, 290)});
    EXPECT_EQ(Box(), QRect(200, 120, 100, 80));
    Drag(OnBox(50, 40), {QPoint(-90, -90)});
    EXPECT_EQ(Box(), QRect(0, 0, 100, 80));
}

// The height follows pointer y − top + 1: the press at y 119 gives 80, y 43 gives 4 and y 44 gives
// 5. A height below MinHeight 5 is refused outright, leaving the box unchanged rather than
// clipped.
TEST_F(SelShapeTest, AMovementBelowTheMinimumSizeIsRefusedWhole) {
    Move(OnBox(50, 79));
    Press(Qt::LeftButton, OnBox(50, 79));
    Move(QPoint(100, 43));  // height 4
    EXPECT_EQ(Box(), QRect(50, 40, 100, 80));
    Move(QPoint(100, 44));  // height 5
    EXPECT_EQ(Box(), QRect(50, 40, 100, 5));
    Release(Qt::LeftButton, QPoint(100, 44));
}

// Each row resets the geometry because the previous drag changed it. The corner is pressed at
// (149, 119) and dragged far out. With zero bounds it stops at the parent's 300 × 200: width 300 −
// 50 and height 200 − 40. With MaxRight 250 and MaxBottom 150 it stops at width 200 and height
// 110.
TEST_F(SelShapeTest, BottomAndRightEdgesStopAtTheirBounds) {
    struct Case {
        int maxBottom, maxRight, minTop, minLeft;
        QRect expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, QRect(50, 40, 250, 160)},      // the parent's client area
        {150, 250, 0, 0, QRect(50, 40, 200, 110)},  // the owner's bounds
        {10, 20, 10, 20, QRect(50, 40, 250, 160)},  // bounds not above the minimums are unused
    };
    for (const Case& c : cases) {
        box.SetLeft(50);
        box.SetTop(40);
        box.SetWidth(100);
        box.SetHeight(80);
        box.MaxBottom = c.maxBottom;
        box.MaxRight = c.maxRight;
        box.MinTop = c.minTop;
        box.MinLeft = c.minLeft;
        Drag(OnBox(99, 79), {QPoint(280, 190), QPoint(390, 290)});
        EXPECT_EQ(Box(), c.expected) << c.maxBottom << ", " << c.maxRight;
    }
}

TEST_F(SelShapeTest, ACornerDraggedPastTheMinimumsPinsTopAndLeft) {
    box.MinTop = 20;
    box.MinLeft = 30;
    // The bottom-right stays at (149, 119) while the top and left stop at MinTop 20 and MinLeft
    // 30. That gives 149 − 30 + 1 = 120 by 119 − 20 + 1 = 100.
    Drag(OnBox(0, 0), {QPoint(10, 10), QPoint(0, 0)});
    EXPECT_EQ(Box(), QRect(30, 20, 120, 100));
}

// Each drag ends where its last step puts the moving edge, with the opposite edge fixed. The right
// edge at x 169 gives width 169 − 50 + 1 = 120. The top at y 20 keeps the bottom at 119, giving
// height 100. The bottom at y 139 gives 139 − 20 + 1 = 120. The left at x 30 keeps the right at
// 169, giving width 140.
TEST_F(SelShapeTest, EdgeDragsInStepsKeepTheirStartPoints) {
    Drag(OnBox(99, 40), {QPoint(159, 80), QPoint(169, 80)});
    EXPECT_EQ(Box(), QRect(50, 40, 120, 80));
    Drag(OnBox(50, 0), {QPoint(100, 30), QPoint(100, 20)});
    EXPECT_EQ(Box(), QRect(50, 20, 120, 100));
    Drag(OnBox(50, 99), {QPoint(100, 129), QPoint(100, 139)});
    EXPECT_EQ(Box(), QRect(50, 20, 120, 120));
    Drag(OnBox(0, 50), {QPoint(40, 80), QPoint(30, 80)});
    EXPECT_EQ(Box(), QRect(30, 20, 140, 120));
}

// MinLeft −100 would allow a left edge past the parent. The pointer at x −40 is held at 0 instead,
// so the left becomes 0 and the width becomes 149 + 1 = 150.
TEST_F(SelShapeTest, ThePointerIsHeldInsideTheParent) {
    box.MinLeft = -100;
    Drag(OnBox(0, 40), {QPoint(-40, 80)});
    EXPECT_EQ(Box(), QRect(0, 40, 150, 80));
}

// With resizing off, an edge press moves the whole box by the pointer's offset of (10, 10). With
// only MoveY, the (+20, −10) drag keeps x and moves y from 50 to 40. With no options the box stays
// put.
TEST_F(SelShapeTest, WithResizingOffEdgesMoveTheBox) {
    box.SelOption = {MoveX, MoveY};
    Drag(OnBox(0, 40), {OnBox(10, 50)});
    EXPECT_EQ(Box(), QRect(60, 50, 100, 80));
    box.SelOption = {MoveY};
    Drag(OnBox(50, 40), {OnBox(70, 30)});
    EXPECT_EQ(Box(), QRect(60, 40, 100, 80));
    box.SelOption = {};
    Drag(OnBox(50, 40), {OnBox(70, 30)});
    EXPECT_EQ(Box(), QRect(60, 40, 100, 80));
}

// A right-button press and release reach the callbacks but leave the box in place. During a left
// drag, OnMouseMove runs before the box moves and OnMouseUp runs after. Coordinates are in the
// box's frame, so the release reports 51, 40 after the box slid 10 under the pointer. The log
// shows the right button as 1 and the left as 0.
TEST_F(SelShapeTest, EventsFireBeforeTheBoxHandlesTheMouse) {
    std::vector<std::string> log;
    box.OnMouseDown = [&](TObject* sender, TMouseButton button, TShiftState, int x, int y) {
        EXPECT_EQ(sender, &box);
        log.push_back("down " + std::to_string(button) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    };
    box.OnMouseMove = [&](TObject*, TShiftState shift, int x, int y) {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y) + " left " +
                      std::to_string(box.Left()) + (shift.Contains(ssLeft) ? " held" : ""));
    };
    box.OnMouseUp = [&](TObject*, TMouseButton button, TShiftState, int x, int y) {
        log.push_back("up " + std::to_string(button) + " " + std::to_string(x) + "," +
                      std::to_string(y) + " left " + std::to_string(box.Left()));
    };
    Move(OnBox(50, 40));
    Press(Qt::RightButton, OnBox(50, 40));
    Release(Qt::RightButton, OnBox(50, 40));
    EXPECT_EQ(Box(), QRect(50, 40, 100, 80));
    Drag(OnBox(51, 40), {OnBox(61, 40)});
    const std::vector<std::string> expected = {
        "move 50,40 left 50",      "down 1 50,40", "up 1 50,40 left 50",
        "move 51,40 left 50",      "down 0 51,40",
        "move 61,40 left 50 held",  // the box has not moved yet
        "up 0 51,40 left 60",       // the box is in its final place
    };
    EXPECT_EQ(log, expected);
}

// The parent is filled with a known colour and grabbed. Every pixel must be that colour or its
// inverse, 255 minus each channel, as XOR with white gives. An inverted pixel is allowed only on
// the band 2 pixels wide along the box's edge. Plain pixels must also appear on the band, which
// shows the pen is dotted.
TEST_F(SelShapeTest, TheOutlineInvertsTwoPixelDotsInsideTheBox) {
    const QColor background(10, 200, 60);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, background);
    parent.setPalette(palette);
    parent.setAutoFillBackground(true);
    box.SetPen({clWhite, 2, psDot, pmXor});
    const QImage image = parent.grab().toImage();
    const QColor inverted(255 - 10, 255 - 200, 255 - 60);
    int invertedOnBand = 0;
    int plainOnBand = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor(image.pixel(x, y)).toRgb();
            const bool onBand =
                Box().contains(x, y) && !Box().adjusted(2, 2, -2, -2).contains(x, y);
            if (pixel.rgb() == inverted.rgb() && onBand)
                ++invertedOnBand;
            else if (pixel.rgb() == background.rgb())
                plainOnBand += onBand ? 1 : 0;
            else
                ADD_FAILURE() << "pixel " << x << ", " << y;
        }
    }
    EXPECT_GT(invertedOnBand, 0);
    EXPECT_GT(plainOnBand, 0);  // dotted, not solid
}

}  // namespace
