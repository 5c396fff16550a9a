#pragma once

#include <QIcon>

// The program's icon: a picture with a dotted cut-out box over it.
QIcon ApplicationIcon();
