#include "NValEdit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeySequence>
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "Clipboard.h"
#include "Dialogs.h"
#include "NumberText.h"
#include "QtTranslation.h"

namespace {

// 10^exponent, correctly rounded: the powers of ten used here are exact, and a quotient of
// exact numbers rounds once.
long double PowerOfTen(int exponent) {
    long double power = 1;
    for (int i = 0; i < std::abs(exponent); ++i)
        power *= 10;
    return exponent < 0 ? 1 / power : power;
}

// The magnitudes a field shows: below Smallest it shows zero, Largest is its most.
struct TMagnitudes {
    long double Smallest;
    long double Largest;
};

TMagnitudes MagnitudesShown(int maxDigits, int fixDecimal) {
    if (fixDecimal == -1)
        return {5 / PowerOfTen(maxDigits), PowerOfTen(maxDigits) - 1};
    return {5 / PowerOfTen(fixDecimal + 1),
            PowerOfTen(maxDigits - fixDecimal) - 1 / PowerOfTen(fixDecimal)};
}

// The value as the text with `decimals` decimals shows it.
long double Rounded(long double value, int decimals) {
    return ReadNumber(FormatFixed(value, decimals)).value_or(0);
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

constexpr char32_t kCopy = 3;
constexpr char32_t kPaste = 22;
constexpr char32_t kCut = 24;
constexpr char32_t kUndo = 26;

}  // namespace

// Marks the field's own writes of its text, so that they are not read back as text that came
// from outside.
class TNValEdit::TOwnText {
  public:
    explicit TOwnText(TNValEdit& edit) : edit_(edit), previous_(edit.ownText_) {
        edit_.ownText_ = false;
    }
    ~TOwnText() { edit_.ownText_ = previous_; }
    TOwnText(const TOwnText&) = delete;
    TOwnText& operator=(const TOwnText&) = delete;

  private:
    TNValEdit& edit_;
    bool previous_;
};

TNValEdit::TNValEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Text comes in only through the field's own handling of keys and edit commands.
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, &TNValEdit::TextChanged);
    SetValue(value_);
    savedValue_ = value_;
}

void TNValEdit::SetValue(long double value) {
    if (std::isnan(value))
        value = 0;
    minusTyped_ = false;
    long double magnitude = value;
    if (!(value >= 0)) {
        magnitude = -value;
        minusTyped_ = prmtNegative_;
    }
    const TMagnitudes limits = MagnitudesShown(maxDigits_, fixDecimal_);
    if (magnitude < limits.Smallest) {
        // A tiny value stays stored but shows as zero.
        digitCount_ = zeroDisplay_ ? 1 : 0;
        decimalCount_ = 0;
        pointTyped_ = false;
        value_ = minusTyped_ ? -magnitude : magnitude;
        ShowValue(0);
        return;
    }
    magnitude = FitDigits(std::min(magnitude, limits.Largest));
    StoreValue(minusTyped_ ? -magnitude : magnitude);
}

// Cuts the decimals beyond MaxDigits (they are not rounded) and sets the counts of digits and
// decimals that the magnitude shows with.
long double TNValEdit::FitDigits(long double magnitude) {
    const size_t n = static_cast<size_t>(maxDigits_);
    std::string text = FormatShortest(magnitude);
    size_t point = text.find('.');
    if (point != std::string::npos && text.size() > n + 1) {
        magnitude = ReadNumber(text.substr(0, n + 1)).value_or(0);
        text = FormatShortest(magnitude);
        point = text.find('.');
    }
    const int length = static_cast<int>(text.size());
    if (point == std::string::npos) {
        decimalCount_ = std::max(fixDecimal_, 0);
        digitCount_ = length + decimalCount_;
    } else {
        decimalCount_ = fixDecimal_ == -1 ? length - static_cast<int>(point) - 1 : fixDecimal_;
        digitCount_ = static_cast<int>(point) + decimalCount_;
    }
    pointTyped_ = decimalCount_ > 0;
    return magnitude;
}

void TNValEdit::StoreValue(long double x) {
    value_ = x;
    ShowValue(x);
}

void TNValEdit::ShowValue(long double x) {
    if (minusColor_ != normalColor_)
        SetShownColor(x >= 0 && !minusTyped_ ? normalColor_ : minusColor_);
    std::string number;
    if (x != 0 || pointTyped_) {
        number = FormatFixed(x, decimalCount_, putAComma_);
        // A point typed without a decimal yet.
        if (pointTyped_ && decimalCount_ == 0 && digitCount_ < maxDigits_)
            number += '.';
    } else {
        digitCount_ = 0;
        decimalCount_ = 0;
        number = zeroDisplay_ ? "0" : "";
    }
    if (minusTyped_ && number.find('-') == std::string::npos)
        number = std::string("-").append(number);
    QString shown = QString::fromStdString(number);
    if (leadingChar_ > U' ' && (zeroDisplay_ || x != 0 || minusTyped_ || pointTyped_))
        shown.prepend(QString::fromUcs4(&leadingChar_, 1));
    {
        const TOwnText own(*this);
        setText(shown);
    }
    setCursorPosition(static_cast<int>(shown.size()));
}

long double TNValEdit::ParseText(const QString& text) const {
    return ParseFieldText(text.toStdU32String(), leadingChar_);
}

void TNValEdit::SetMaxDigits(int digits) {
    if (digits < 1 || digits > 15 || fixDecimal_ >= digits)
        return;
    std::string shown = FormatShortest(std::fabs(value_));
    const size_t point = shown.find('.');
    int decimals = 0;
    if (point != std::string::npos) {
        decimals = static_cast<int>(shown.size() - point) - 1;
        shown.erase(point, 1);
    }
    shown.append(static_cast<size_t>(std::max(fixDecimal_ - decimals, 0)), '0');
    maxDigits_ = digits;
    if (shown.size() > static_cast<size_t>(digits))
        SetValue(value_);
}

void TNValEdit::SetFixDecimal(int decimals) {
    fixDecimal_ = std::clamp(decimals, -1, maxDigits_ - 1);
    if (fixDecimal_ < 0)
        return;
    const size_t fraction = static_cast<size_t>(fixDecimal_);
    std::string shown = FormatShortest(std::fabs(value_));
    const size_t point = shown.find('.');
    if (point != std::string::npos)
        shown.erase(std::min(shown.size(), point + 1 + fraction));
    else if (fraction >= 1)
        shown.append(".").append(fraction, '0');
    const long double magnitude = ReadNumber(shown).value_or(0);
    SetValue(value_ < 0 ? -magnitude : magnitude);
}

// A minus typed before any digit goes too: the digits typed after it would make the value
// negative.
void TNValEdit::SetPrmtNegative(bool permitted) {
    prmtNegative_ = permitted;
    if (!permitted && (value_ < 0 || minusTyped_))
        SetValue(-value_);
}

void TNValEdit::SetLeadingChar(char32_t c) {
    leadingChar_ = c < U' ' ? U' ' : c;
    if (parentWidget() != nullptr)
        SetValue(value_);
}

void TNValEdit::SetZeroDisplay(bool display) {
    zeroDisplay_ = display;
    StoreValue(value_);
}

void TNValEdit::SetPutAComma(bool put) {
    putAComma_ = put;
    SetValue(value_);
}

void TNValEdit::SetMinusColor(TColor color) {
    minusColor_ = color;
    StoreValue(value_);
}

// The owner's font colour becomes the colour of non-negative values; while the value is
// negative the field keeps showing MinusColor.
void TNValEdit::SetFontColor(TColor color) {
    SetShownColor(color);
    if (color == normalColor_ && NonNegative())
        return;
    if (normalColor_ == minusColor_) {
        minusColor_ = color;
        normalColor_ = color;
    } else if (NonNegative()) {
        normalColor_ = color;
    } else if (color != minusColor_) {
        normalColor_ = color;
        SetShownColor(minusColor_);
    }
}

void TNValEdit::SetShownColor(TColor color) {
    fontColor_ = color;
    QPalette shown = palette();
    shown.setColor(QPalette::Text, QColorOf(color));
    setPalette(shown);
}

// The window's shortcuts come before the field's own keys.
bool TNValEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

// A key first goes through the field's key-down handling, then the characters it types
// through the field's own interpretation; Qt's editing never inserts them.
void TNValEdit::keyPressEvent(QKeyEvent* event) {
    const uint16_t key = VirtualKeyOf(*event);
    const TShiftState shift = ShiftStateOf(event->modifiers());
    bool passOn = false;
    if (key != 0 && !KeyDown(key, shift))
        passOn = PlatformKeyDown(event, key, shift);
    for (const char32_t c : CharactersOf(*event))
        KeyPress(c);
    event->setAccepted(!passOn);
}

// The keys the field handles itself; false for those it leaves to the platform.
bool TNValEdit::KeyDown(uint16_t key, TShiftState shift) {
    switch (key) {
        case VK_BACK:
            if (!isReadOnly())
                Backspace();
            return true;
        case VK_LEFT:
            return true;
        case VK_RETURN:
            if (!EnterNext)
                return false;
            focusNextPrevChild(!(ShiftEnterBack && shift.Contains(ssShift)));
            return true;
        case VK_ESCAPE:
            if (!isReadOnly())
                SetValue(savedValue_);
            return true;
        case VK_HOME:
            selectAll();
            return true;
        case VK_UP:
        case VK_DOWN:
            if (!ArrowNext)
                return false;
            focusNextPrevChild(key == VK_DOWN);
            return true;
        case VK_DELETE:
            if (!isReadOnly() && (hasSelectedText() || DelAllClear))
                SetValue(0);
            return true;
        default:
            return false;
    }
}

// The owner's OnKeyDown, then the caret movements and clipboard keys an edit knows. Returns
// whether the key goes on to the owning window: Enter and keys that type nothing do.
bool TNValEdit::PlatformKeyDown(QKeyEvent* event, uint16_t key, TShiftState shift) {
    uint16_t handled = key;
    if (OnKeyDown)
        OnKeyDown(this, handled, shift);
    if (handled == 0)
        return false;
    switch (key) {
        case VK_RIGHT:
        case VK_END:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            QLineEdit::keyPressEvent(event);
            return !event->isAccepted();
        case VK_INSERT:
            if (shift.Contains(ssShift) && !isReadOnly())
                Paste();
            else if (shift.Contains(ssCtrl))
                Copy();
            return false;
        case VK_RETURN:
            return true;
        default:
            return CharactersOf(*event).empty();
    }
}

void TNValEdit::KeyPress(char32_t key) {
    if (OnKeyPress)
        OnKeyPress(this, key);
    if (isReadOnly())
        return;
    switch (key) {
        case kCopy:
            Copy();
            return;
        case kPaste:
            Paste();
            return;
        case kCut:
            Cut();
            return;
        case kUndo:
            Undo();
            return;
        default:
            break;
    }
    if (hasSelectedText() && (key == U'-' || key == U'.' || IsDigit(key)))
        ReplaceSelection(key);
    if (key == U'-')
        TypeMinus();
    else if (key == U'.')
        TypePoint();
    else if (IsDigit(key))
        TypeDigit(static_cast<int>(key - U'0'));
}

// A number typed over a selection starts afresh; "." keeps the sign already typed.
void TNValEdit::ReplaceSelection(char32_t key) {
    value_ = 0;
    digitCount_ = 0;
    decimalCount_ = 0;
    pointTyped_ = false;
    if (key != U'.')
        minusTyped_ = false;
    if (IsDigit(key))
        ShowValue(0);
}

void TNValEdit::TypeMinus() {
    if (!prmtNegative_) {
        Beep();
        return;
    }
    minusTyped_ = !minusTyped_;
    StoreValue(-value_);
}

void TNValEdit::TypePoint() {
    if (fixDecimal_ == 0) {
        pointTyped_ = false;
        decimalCount_ = 0;
        Beep();
        return;
    }
    if (digitCount_ >= maxDigits_) {
        Beep();
        return;
    }
    if (digitCount_ == 0)
        digitCount_ = 1;
    if (pointTyped_) {
        Beep();
        return;
    }
    pointTyped_ = true;
    StoreValue(value_);
}

// Digits are appended on the right: to the decimals once a point is typed, else to the
// integer part.
void TNValEdit::TypeDigit(int digit) {
    const int oldDecimals = decimalCount_;
    long double current = value_;
    long double next = 0;
    if (pointTyped_) {
        ++decimalCount_;
        const long double step = digit / PowerOfTen(decimalCount_);
        next = current < 0 || minusTyped_ ? current - step : current + step;
    } else {
        current = current >= 0 ? std::trunc(current + 0.5L) : std::trunc(current - 0.5L);
        // A shown "0" is replaced, not extended.
        if (current == 0 && digitCount_ == 1)
            digitCount_ = 0;
        next = current < 0 || minusTyped_ ? current * 10 - digit : current * 10 + digit;
    }
    const int oldDigits = digitCount_;
    // The zero before the point counts as a digit.
    digitCount_ = decimalCount_ == 1 && current == 0 ? 2 : digitCount_ + 1;
    if (!DigitFits(oldDigits, oldDecimals))
        return;
    StoreValue(Rounded(next, decimalCount_));
}

// Whether the counts after a typed digit fit the field's digits and decimals; if not, they
// are put back and the digit is refused with a beep.
bool TNValEdit::DigitFits(int oldDigits, int oldDecimals) {
    if (digitCount_ > maxDigits_) {
        digitCount_ = maxDigits_;
        if (pointTyped_)
            decimalCount_ = oldDecimals;
    } else if (fixDecimal_ >= 0 && !pointTyped_ && digitCount_ > maxDigits_ - fixDecimal_) {
        digitCount_ = maxDigits_ - fixDecimal_;
    } else if (fixDecimal_ >= 0 && pointTyped_ && decimalCount_ > fixDecimal_) {
        decimalCount_ = fixDecimal_;
        digitCount_ = oldDigits;
    } else {
        return true;
    }
    Beep();
    return false;
}

// Removes the last digit shown; removing an integer digit also forgets a typed point, and the
// sign once no digit is left: a number still negative keeps its minus, so that the text and the
// value agree (a minus typed next makes it positive).
void TNValEdit::Backspace() {
    if (hasSelectedText())
        SetValue(0);
    if (digitCount_ <= 0) {
        SetValue(0);
        return;
    }
    std::string shown = FormatFixed(value_, decimalCount_);
    shown.pop_back();
    --digitCount_;
    const long double remaining = ReadNumber(shown).value_or(0);
    if (decimalCount_ <= 0) {
        decimalCount_ = 0;
        pointTyped_ = false;
        minusTyped_ = remaining < 0;
    } else {
        --decimalCount_;
    }
    StoreValue(remaining);
}

void TNValEdit::Copy() {
    if (hasSelectedText())
        Clipboard().SetAsText(selectedText().toStdString());
}

void TNValEdit::Cut() {
    if (hasSelectedText()) {
        Copy();
        const TOwnText own(*this);
        del();
    }
    SetValue(0);
}

void TNValEdit::Clear() {
    if (hasSelectedText()) {
        const TOwnText own(*this);
        del();
    }
    SetValue(0);
}

// The clipboard's text replaces the value whatever is selected.
void TNValEdit::Paste() {
    SetValue(Clipboard().HasFormat(CF_TEXT)
                 ? ParseText(QString::fromStdString(Clipboard().AsText()))
                 : 0);
}

void TNValEdit::Undo() {
    {
        const TOwnText own(*this);
        undo();
    }
    SetValue(ParseText(text()));
}

// Text written by anyone but the field itself is read back into the value.
void TNValEdit::TextChanged() {
    setModified(true);
    if (OnChange)
        OnChange(this);
    if (ownText_ && parentWidget() != nullptr) {
        SetValue(ParseText(text()));
        setCursorPosition(static_cast<int>(text().size()));
    }
}

void TNValEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // An opened menu takes the focus only for a moment.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    savedValue_ = value_;
    // Digits must arrive as plain characters, not through an input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    const bool mouseActivated = event->reason() == Qt::MouseFocusReason;
    if (AutoSelect && !mouseActivated)
        selectAll();
    else if (!mouseActivated)
        deselect();
}

void TNValEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    savedValue_ = value_;
    SetValue(value_);
    // Only a move to another control is an exit; a window losing activation is not.
    if (event->reason() != Qt::ActiveWindowFocusReason && OnExit)
        OnExit(this);
}

void TNValEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    doubleClicked_ = true;
}

// After a click the caret goes to the end, unless the whole text is selected.
void TNValEdit::mouseReleaseEvent(QMouseEvent* event) {
    // A middle click would paste the selection behind the field's back.
    if (event->button() == Qt::MiddleButton)
        return;
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (!doubleClicked_) {
        const bool whole = selectionStart() <= 0 && selectedText().size() == text().size();
        if (whole)
            selectAll();
        else
            setCursorPosition(static_cast<int>(text().size()));
    }
    doubleClicked_ = false;
}

void TNValEdit::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu = CreateEditMenu();
    menu->exec(event->globalPos());
}

std::unique_ptr<QMenu> TNValEdit::CreateEditMenu() {
    auto menu = std::make_unique<QMenu>();
    const bool editable = !isReadOnly();
    const bool selected = hasSelectedText();
    const auto add = [&](const QString& caption, QKeySequence::StandardKey shortcut, bool enabled,
                         void (TNValEdit::*command)()) {
        const QString keys = QKeySequence(shortcut).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(keys.isEmpty() ? caption : caption + '\t' + keys);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, command);
    };
    add(QLineEdit::tr("&Undo"), QKeySequence::Undo, editable && isUndoAvailable(),
        &TNValEdit::Undo);
    menu->addSeparator();
    add(QLineEdit::tr("Cu&t"), QKeySequence::Cut, editable && selected, &TNValEdit::Cut);
    add(QLineEdit::tr("&Copy"), QKeySequence::Copy, selected, &TNValEdit::Copy);
    add(QLineEdit::tr("&Paste"), QKeySequence::Paste, editable && Clipboard().HasFormat(CF_TEXT),
        &TNValEdit::Paste);
    add(QLineEdit::tr("Delete"), QKeySequence::UnknownKey, editable && selected, &TNValEdit::Clear);
    menu->addSeparator();
    add(QLineEdit::tr("Select All"), QKeySequence::SelectAll,
        !text().isEmpty() && selectedText() != text(), &TNValEdit::selectAll);
    return menu;
}
