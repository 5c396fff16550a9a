/*
 * Tests that a TPopupMenu attached to a widget opens on a right-button release only after the
 * control has handled that release, opens for a keyboard context-menu request, and ignores left
 * clicks and mouse context-menu requests. The fixture puts a ReleaseRecorder inside a window and
 * counts openings through the menu's aboutToShow signal. Each test attaches the menu, sends events
 * with QTest or sendEvent, and then runs processEvents so that any queued opening happens before
 * the checks.
 */
#include "PopupMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTest>

namespace {

// Notes whether the menu was already open when the control saw the release.
class ReleaseRecorder : public QWidget {
  public:
    using QWidget::QWidget;
    // Set by the fixture before any event arrives; mouseReleaseEvent dereferences it without a
    // null check.
    const QMenu* menu = nullptr;
    int releases = 0;
    bool menuOpenAtRelease = false;

  protected:
    // Accepting the release stops it here, so it never reaches the window. Recording the menu's
    // visibility at this moment shows whether the menu opened before or after this handler ran.
    void mouseReleaseEvent(QMouseEvent* event) override {
        ++releases;
        menuOpenAtRelease = menu->isVisible();
        event->accept();
    }
};

class PopupMenuTest : public ::testing::Test {
  protected:
    PopupMenuTest() : menu(&window) {
        window.resize(100, 100);
        control = new ReleaseRecorder(&window);
        control->setGeometry(10, 10, 50, 50);
        control->menu = &menu;
        menu.addAction(QStringLiteral("item"));
        // Counts aboutToShow signals, so each opening adds exactly one, however long the menu then
        // stays visible.
        QObject::connect(&menu, &QMenu::aboutToShow, [this] { ++shown; });
        window.show();
        QApplication::processEvents();
    }
    // Hides any menu a test left open before the members are destroyed.
    ~PopupMenuTest() override { menu.hide(); }

    QWidget window;
    ReleaseRecorder* control;
    // Declared after window because its constructor takes &window as parent; members are built in
    // declaration order.
    TPopupMenu menu;
    int shown = 0;
};

TEST_F(PopupMenuTest, OpensAfterTheControlHasSeenTheRightButtonRelease) {
    menu.Attach(control);
    QTest::mousePress(control, Qt::RightButton, {}, QPoint(5, 5));
    // Running queued events between press and release means shown == 0 proves that the press alone
    // opens nothing.
    QApplication::processEvents();
    EXPECT_EQ(shown, 0);
    QTest::mouseRelease(control, Qt::RightButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(control->releases, 1);
    // False here together with shown == 1 means the menu opened only after the control's own
    // release handler had finished.
    EXPECT_FALSE(control->menuOpenAtRelease);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(PopupMenuTest, LeftClicksAndMouseContextRequestsOpenNothing) {
    menu.Attach(control);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              control->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(control, &request);
    QApplication::processEvents();
    EXPECT_EQ(shown, 0);
}

TEST_F(PopupMenuTest, MenuKeyOpensIt) {
    menu.Attach(control);
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              control->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(control, &request);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
}

TEST_F(PopupMenuTest, ReleasePassedOnToTheParentOpensItOnce) {
    auto* child = new QWidget(control);  // ignores mouse releases: they go on to the parent
    child->setGeometry(0, 0, 20, 20);
    child->show();
    menu.Attach(child);
    // Both the child and its parent are attached, and the child's ignored release travels on to
    // control. One opening, not two, shows that a single release is not handled once per attached
    // widget.
    menu.Attach(control);
    QTest::mouseClick(child, Qt::RightButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(control->releases, 1);
    EXPECT_EQ(shown, 1);
}

}  // namespace
