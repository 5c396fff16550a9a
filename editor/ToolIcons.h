#pragma once

#include <QIcon>
#include <vector>

// The edit window's toolbar icons, 16 × 16: 0 mosaic, 1 insert text, 2 commit, 3 undo.
std::vector<QIcon> CreateToolIcons();
