#include <gtest/gtest.h>

#include <QFontInfo>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "Unit1.h"

namespace {

TEST(MainWindow, StartsAtFourFifthsOfTheScreenCentredAndCloses) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QRect screen = form.screen()->geometry();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zodidir"));
    EXPECT_EQ(form.ClientWidth(), screen.width() / 5 * 4);
    EXPECT_EQ(form.ClientHeight(), screen.height() / 5 * 4);
    // Centred as far as the frame, which the desktop adds around the window, allows.
    const QPoint offset = form.frameGeometry().center() - screen.center();
    EXPECT_LE(offset.manhattanLength(), 8) << offset.x() << ", " << offset.y();

    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}

TEST(MainWindow, UsesTheJapaneseUiFontAt12Pixels) {
    const TForm1 form;
    EXPECT_EQ(form.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(form.font().pixelSize(), 12);
    EXPECT_EQ(QFontInfo(form.font()).family(), QStringLiteral("IPAPGothic"));
}

TEST(Program, WithoutADisplaySaysSoAndExits) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZD_PROGRAM));
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(errors.startsWith("zodidir: no display found")) << errors.toStdString();
    EXPECT_EQ(errors.count('\n'), 1);
}

}  // namespace
