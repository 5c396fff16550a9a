#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "PictureFormats.h"
#include "ZdTool.h"

namespace {

// Qt's own debug output and warnings (such as a missing runtime folder on a machine without a
// desktop session) would mix with the tool's messages on stderr; only its critical ones stay.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << message.toStdString() << "\n";
}

}  // namespace

// The platform layer draws and reads pictures through Qt, which wants an application object;
// zdtool opens no window, so it runs on the offscreen platform unless told otherwise.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(QuietQtMessages);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    RegisterPictureFormats();
    return RunZdTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
