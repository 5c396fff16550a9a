/*
 * Translates Qt input into the program's key codes, shift states and mouse buttons, and its
 * colours into QColor. VirtualKeyOf tries keypad keys first, then digits and letters, whose Qt
 * codes are returned as they are, then function keys, minus and plus, and finally the named table;
 * anything unmatched gives 0. CharactersOf turns Ctrl with a letter into a control character and
 * otherwise returns the event's text.
 */
#include "QtTranslation.h"

#include <array>
#include <utility>

namespace {

// Backtab reports VK_TAB like Tab, and both Return and Enter give VK_RETURN.
constexpr std::array<std::pair<int, uint16_t>, 22> kNamedKeys{{
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},     {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Escape, VK_ESCAPE},   {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Period, VK_OEM_PERIOD},
}};

// Consulted only for keys with the keypad modifier, so Period and Comma here give VK_DECIMAL,
// while elsewhere they give the OEM period and comma codes.
constexpr std::array<std::pair<int, uint16_t>, 6> kKeypadKeys{{
    {Qt::Key_Asterisk, VK_MULTIPLY},
    {Qt::Key_Plus, VK_ADD},
    {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},
    {Qt::Key_Comma, VK_DECIMAL},
    {Qt::Key_Slash, VK_DIVIDE},
}};

uint16_t Lookup(const auto& table, int key) {
    for (const auto& [qtKey, code] : table) {
        if (qtKey == key)
            return code;
    }
    // 0 marks a key with no code; callers test the result as a truth value.
    return 0;
}

}  // namespace

QColor QColorOf(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift.Include(ssShift);
    if (modifiers & Qt::AltModifier)
        shift.Include(ssAlt);
    if (modifiers & Qt::ControlModifier)
        shift.Include(ssCtrl);
    if (buttons & Qt::LeftButton)
        shift.Include(ssLeft);
    if (buttons & Qt::RightButton)
        shift.Include(ssRight);
    if (buttons & Qt::MiddleButton)
        shift.Include(ssMiddle);
    return shift;
}

std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return mbLeft;
        case Qt::RightButton:
            return mbRight;
        case Qt::MiddleButton:
            return mbMiddle;
        default:
            return std::nullopt;
    }
}

uint16_t VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (event.modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return static_cast<uint16_t>(VK_NUMPAD0 + (key - Qt::Key_0));
        if (const uint16_t code = Lookup(kKeypadKeys, key))
            return code;
    }
    // Qt's codes for 0–9 and A–Z are their ASCII values, which are returned unchanged.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<uint16_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<uint16_t>(VK_F1 + (key - Qt::Key_F1));
    if (key == Qt::Key_Minus || key == Qt::Key_Underscore)
        return VK_OEM_MINUS;
    if (key == Qt::Key_Plus || key == Qt::Key_Equal)
        return VK_OEM_PLUS;
    return Lookup(kNamedKeys, key);
}

std::u32string CharactersOf(const QKeyEvent& event) {
    const int key = event.key();
    // Only Ctrl without Alt counts; Ctrl+Alt combinations fall through to the event's text.
    const bool control =
        (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier;
    if (control && key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::u32string(1, static_cast<char32_t>(key - Qt::Key_A + 1));
    // Other Ctrl combinations type nothing.
    if (control)
        return {};
    std::u32string characters = event.text().toStdU32String();
    // The Delete key is a command, not a character.
    std::erase(characters, U'\x7f');
    return characters;
}
