#pragma once

#include <QColor>
#include <QKeyEvent>
#include <optional>
#include <string>

#include "Colors.h"
#include "ControlEvents.h"

// Translation between Qt's input events and colours and the controls' terms.
QColor QColorOf(TColor color);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton button);
// The virtual key code of a key, 0 for keys that have none.
uint16_t VirtualKeyOf(const QKeyEvent& event);
// The characters a key types; Ctrl with a letter types the control code (Ctrl+V is 22).
std::u32string CharactersOf(const QKeyEvent& event);
