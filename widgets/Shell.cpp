/*
 * Hands files and web addresses to Qt's desktop services and shows the about box; the functions
 * share no state.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

bool ShellOpenDocument(const std::string& fileName, const std::string& workingFolder) {
    const QDir folder(QString::fromStdString(workingFolder));
    // An absolute name comes back unchanged; a relative one is joined to the folder, so "a.txt" in
    // "/home/u" opens "/home/u/a.txt".
    const QString path = folder.absoluteFilePath(QString::fromStdString(fileName));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool ShellOpenUrl(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    // A malformed address, or one without a scheme, is refused before reaching the desktop.
    if (!address.isValid() || address.isRelative())
        return false;
    return QDesktopServices::openUrl(address);
}

void ShellAbout(QWidget* owner, const std::string& applicationText, const std::string& otherText) {
    const QString application = QString::fromStdString(applicationText);
    QMessageBox::about(owner, QString::fromUtf8("%1 のバージョン情報").arg(application),
                       application + QLatin1Char('\n') + QString::fromStdString(otherText));
}
