#pragma once

#include <QLineEdit>
#include <memory>
#include <string>

#include "Classes.h"
#include "Colors.h"
#include "ControlEvents.h"
#include "Types.h"

class QMenu;

// A one-line, right-aligned field for a number. The user never edits its text directly: the
// field interprets every key itself, keeps a real Value and rewrites the whole text from it.
// Text that arrives from outside (paste, undo, assignment) is read back into a value.
class TNValEdit : public QLineEdit, public TObject {
    Q_OBJECT

  public:
    explicit TNValEdit(QWidget* parent = nullptr);
    std::string ClassName() const override { return "TNValEdit"; }

    // Digits in all, integer and decimal together: 1 … 15; other values are refused.
    int MaxDigits() const { return maxDigits_; }
    void SetMaxDigits(int digits);
    bool PrmtNegative() const { return prmtNegative_; }
    void SetPrmtNegative(bool permitted);
    // Number of decimals, −1 for free; held within −1 … MaxDigits − 1.
    int FixDecimal() const { return fixDecimal_; }
    void SetFixDecimal(int decimals);
    bool DelAllClear = false;  // Delete without a selection clears the value
    // Shown before the number; a space means none.
    char32_t LeadingChar() const { return leadingChar_; }
    void SetLeadingChar(char32_t c);
    bool ZeroDisplay() const { return zeroDisplay_; }
    void SetZeroDisplay(bool display);
    long double Value() const { return value_; }
    // Normalises the value to the field's limits (sign, digits, decimals) and shows it.
    void SetValue(long double value);
    bool PutAComma() const { return putAComma_; }
    void SetPutAComma(bool put);
    bool EnterNext = false;  // Enter moves the focus on
    bool ArrowNext = false;  // Up and Down move the focus back and on
    TColor MinusColor() const { return minusColor_; }
    void SetMinusColor(TColor color);
    bool ShiftEnterBack = false;  // with EnterNext, Shift+Enter moves the focus back

    bool AutoSelect = true;  // select the whole text when the focus arrives by keyboard
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);

    TNotifyEvent OnChange;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnExit;

    // The field's edit menu (undo, cut, copy, paste, delete, select all), acting on this
    // field through its own handling of those commands.
    std::unique_ptr<QMenu> CreateEditMenu();

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    class TOwnText;

    long double FitDigits(long double magnitude);
    void ShowValue(long double x);
    void StoreValue(long double x);
    long double ParseText(const QString& text) const;
    bool KeyDown(uint16_t key, TShiftState shift);
    bool PlatformKeyDown(QKeyEvent* event, uint16_t key, TShiftState shift);
    void KeyPress(char32_t key);
    void ReplaceSelection(char32_t key);
    void TypeMinus();
    void TypePoint();
    void TypeDigit(int digit);
    bool DigitFits(int oldDigits, int oldDecimals);
    void Backspace();
    void Copy();
    void Cut();
    void Clear();
    void Paste();
    void Undo();
    void TextChanged();
    void SetShownColor(TColor color);
    bool NonNegative() const { return value_ >= 0 && !minusTyped_; }

    int maxDigits_ = 9;
    bool prmtNegative_ = true;
    int fixDecimal_ = -1;
    char32_t leadingChar_ = U' ';
    bool zeroDisplay_ = false;
    long double value_ = 0;
    bool putAComma_ = true;
    TColor minusColor_ = clWindowText;

    int digitCount_ = 0;    // digits the text shows, integer and decimal
    int decimalCount_ = 0;  // decimals the text shows
    bool pointTyped_ = false;
    bool minusTyped_ = false;
    long double savedValue_ = 0;  // the value at the last focus change: Escape returns to it
    bool doubleClicked_ = false;
    bool ownText_ = true;  // false while the field writes its own text
    TColor normalColor_ = clWindowText;
    TColor fontColor_ = clWindowText;
};
