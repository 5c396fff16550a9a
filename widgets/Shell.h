#pragma once

#include <string>

class QWidget;

// The desktop's shell: documents and web pages open in the programs the user has chosen for
// them. Both return whether the desktop took the request.

// Opens a file; a relative name is taken from the working folder.
bool ShellOpenDocument(const std::string& fileName, const std::string& workingFolder);
// Opens an address in the web browser.
bool ShellOpenUrl(const std::string& url);

// The about box: the application text, a second line below it and the application's icon,
// owned by the given window.
void ShellAbout(QWidget* owner, const std::string& applicationText, const std::string& otherText);
