#pragma once

#include <QFont>

// The face and size the edit window and the text dialog are laid out for.
QFont FormFont();
