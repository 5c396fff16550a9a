/*
 * Checks that the application catches exceptions thrown while Qt delivers an event, and shows
 * their text through the dialog service. TThrowingObject runs its fail function on each user
 * event. TScriptedDialogScope records the messages instead of showing them. The tests expect
 * delivery to go on after an error, GuardedHandler to do the same for signal handlers, and any
 * thrown value to be shown. When the box itself is disturbed, or no dialog service is set, the
 * text is expected on standard error.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <stdexcept>

#include "Application.h"
#include "Exceptions.h"
#include "ScriptedDialogs.h"

namespace {

// An object whose event handler fails as told.
class TThrowingObject : public QObject {
  public:
    std::function<void()> fail;
    int delivered = 0;

  protected:
    // Only QEvent::User is counted and may throw; every other event goes to QObject, so the object
    // otherwise behaves normally.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++delivered;
        if (fail)
            fail();
        return true;
    }
};

void SendUserEvent(QObject& receiver) {
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &event);
}

TEST(GeneralErrorHandler, ShowsWhatAHandlerThrowsAndGoesOn) {
    // The error handling belongs to TApplication, so the running application instance must be one.
    ASSERT_NE(dynamic_cast<TApplication*>(QCoreApplication::instance()), nullptr);
    const TScriptedDialogScope dialogs;
    TThrowingObject object;
    object.fail = [] { throw EInvalidGraphic("Read Header(PNG): Error ColorType"); };

    // Both a sent and a posted event are delivered, and each error is expected to give exactly one
    // message.
    SendUserEvent(object);
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&object);

    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].text, "Read Header(PNG): Error ColorType");
    EXPECT_EQ(dialogs->messages[0].type, mtError);
    EXPECT_EQ(dialogs->messages[0].buttons, mbOK);

    // With fail cleared, the next event is delivered without a new message, so the object still
    // works after two errors.
    object.fail = nullptr;
    SendUserEvent(object);
    EXPECT_EQ(object.delivered, 3);
    EXPECT_EQ(dialogs->messages.size(), 2u);
}

TEST(GeneralErrorHandler, GuardedHandlerShowsWhatAClickedButtonsHandlerThrows) {
    const TScriptedDialogScope dialogs;
    QPushButton button;
    int clicks = 0;
    // GuardedHandler wraps the lambda so its exception is shown instead of leaving the signal.
    // Both a simulated mouse click and click() run it.
    QObject::connect(&button, &QPushButton::clicked, GuardedHandler([&clicks] {
        ++clicks;
        throw std::runtime_error("i/o error maybe");
    }));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    button.click();
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[1].text, "i/o error maybe");
    EXPECT_EQ(dialogs->messages[1].type, mtError);
}

TEST(GeneralErrorHandler, AnythingThrownIsShown) {
    const TScriptedDialogScope dialogs;
    TThrowingObject object;
    object.fail = [] { throw 42; };
    SendUserEvent(object);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "Unknown exception");
}

// A service whose error box is itself disturbed by a failing handler, as a repaint under the
// box would be.
class TReenteringDialogs : public TScriptedDialogService {
  public:
    explicit TReenteringDialogs(QObject& failing) : failing_(failing) {}
    // Sends the failing event before recording the message, so a second error arises while the
    // first is being shown.
    int MessageDlg(const std::string& text, TMsgDlgType type, int buttons) override {
        SendUserEvent(failing_);
        return TScriptedDialogService::MessageDlg(text, type, buttons);
    }

  private:
    QObject& failing_;
};

TEST(GeneralErrorHandler, AnErrorUnderTheErrorBoxGoesToTheErrorStream) {
    TThrowingObject object;
    object.fail = [] { throw Exception("broken paint"); };
    auto service = std::make_unique<TReenteringDialogs>(object);
    const auto* dialogs = service.get();
    auto previous = SetDialogService(std::move(service));

    testing::internal::CaptureStderr();
    SendUserEvent(object);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The previous service is put back before the checks, so a failed assertion cannot leave this
    // service to later tests.
    const auto used = SetDialogService(std::move(previous));

    // Two deliveries but one recorded box: the error raised inside the box is expected only on
    // standard error.
    EXPECT_EQ(object.delivered, 2);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(errors, "broken paint\n");
}

TEST(GeneralErrorHandler, WithoutADialogServiceTheMessageGoesToTheErrorStream) {
    auto previous = SetDialogService(nullptr);
    TThrowingObject object;
    object.fail = [] { throw Exception("nobody to show this"); };
    testing::internal::CaptureStderr();
    SendUserEvent(object);
    const std::string errors = testing::internal::GetCapturedStderr();
    SetDialogService(std::move(previous));
    // rfind at position 0 checks that the error output begins with the message.
    EXPECT_EQ(errors.rfind("nobody to show this\n", 0), 0u) << errors;
}

}  // namespace
