/*
 * Checks for a display before any Qt object exists, sets up the application and runs the main
 * form's event loop. An exception from the form is shown and gives exit status 1.
 */
#include <cstdio>
#include <cstdlib>

#include "AppIcon.h"
#include "Application.h"
#include "PictureFormats.h"
#include "Unit1.h"

namespace {

// Without a display Qt would abort with a long report; one line says what is missing.
bool HasDisplay() {
    // QT_QPA_PLATFORM counts as well, since it can name a platform that needs no display server.
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           std::getenv("QT_QPA_PLATFORM") != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fputs(
            "zodidir: no display found (DISPLAY and WAYLAND_DISPLAY are unset); start it "
            "from a desktop session.\n",
            stderr);
        return 1;
    }
    RegisterPictureFormats();
    TApplication application(argc, argv);
    application.Initialize();
    application.SetTitle("Zodidir");
    TApplication::setWindowIcon(ApplicationIcon());
    try {
        TForm1 form;
        form.show();
        return TApplication::exec();
    } catch (...) {
        ShowCurrentException();
        return 1;
    }
}
