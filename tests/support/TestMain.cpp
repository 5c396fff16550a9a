#include <gtest/gtest.h>

#include <cstdlib>

#include "Application.h"
#include "PictureFormats.h"

// Tests draw text, read pictures and build widgets, all of which need an application object;
// they run without a display. It is the program's own application class, so an exception that
// escapes an event handler meets the general error handler as it would in the program; the
// dialogs and the clipboard stay on the test doubles. The picture formats are registered as
// the programs register them.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication app(argc, argv);
    RegisterPictureFormats();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
