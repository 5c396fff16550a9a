#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "Fonts.h"

// Tests draw text, read pictures and build widgets, all of which need an application object;
// they run without a display.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
