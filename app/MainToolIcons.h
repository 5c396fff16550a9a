#pragma once

#include <QIcon>
#include <vector>

// The main window's toolbar pictures, 16 × 16, in the order open, save, copy to the clipboard,
// paste from the clipboard, help.
std::vector<QIcon> CreateMainToolIcons();
