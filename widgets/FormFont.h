#pragma once

#include <QFont>

// The face and size the windows and the text dialog are laid out for.
QFont FormFont();
