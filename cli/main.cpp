#include <QGuiApplication>
#include <cstdlib>
#include <iostream>

#include "ZdTool.h"

// The platform layer draws and reads pictures through Qt, which wants an application object;
// zdtool opens no window, so it runs on the offscreen platform unless told otherwise.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    return RunZdTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
