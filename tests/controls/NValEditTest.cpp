/*
 * Tests TNValEdit, a numeric line edit that interprets keys itself and keeps a long double Value
 * alongside its formatted text. The fixture shows a window with a QLineEdit before and after the
 * field, so focus moves from Enter and the arrows can be checked. It also holds a
 * TScriptedDialogScope whose beeps and messages record what the field reports, and it clears the
 * clipboard before each test. Type turns a string with brace-named keys into QTest key clicks.
 * NewField builds a fresh, focused field with one of the setup functions, so table-driven cases
 * share no state.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "Clipboard.h"
#include "NValEdit.h"
#include "ScriptedDialogs.h"

namespace {

// Types characters as they are and named keys in braces: "12{BS}".
void Type(QWidget* target, std::string_view keys) {
    // Only these names are known; any other name in braces makes map::at throw.
    static const std::map<std::string_view, Qt::Key> named = {
        {"BS", Qt::Key_Backspace}, {"DEL", Qt::Key_Delete}, {"ESC", Qt::Key_Escape},
        {"HOME", Qt::Key_Home},    {"LEFT", Qt::Key_Left},  {"RIGHT", Qt::Key_Right},
        {"ENTER", Qt::Key_Return}, {"UP", Qt::Key_Up},      {"DOWN", Qt::Key_Down},
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == '{') {
            // Every '{' in keys must have a matching '}' after it.
            const size_t end = keys.find('}', i);
            QTest::keyClick(target, named.at(keys.substr(i + 1, end - i - 1)));
            // Moving to the closing brace lets the loop's increment continue with the next key
            // after it.
            i = end;
        } else {
            QTest::keyClick(target, keys[i]);
        }
    }
}

// Leaves every property at its default, for cases that need no setup.
void Defaults(TNValEdit&) {}
// The main window's X, Y, W and H fields.
void Position(TNValEdit& field) {
    field.SetMaxDigits(4);
    field.SetPrmtNegative(false);
    field.SetFixDecimal(0);
    // With ZeroDisplay on, an empty value shows 0, and the cases show that a typed digit replaces
    // that zero.
    field.SetZeroDisplay(true);
    field.SetPutAComma(false);
}
void MaxDigits4(TNValEdit& field) {
    field.SetMaxDigits(4);
}
void FixDecimal1(TNValEdit& field) {
    field.SetFixDecimal(1);
}
void FixDecimal2(TNValEdit& field) {
    field.SetFixDecimal(2);
}
void FourDigitsTwoDecimals(TNValEdit& field) {
    field.SetMaxDigits(4);
    field.SetFixDecimal(2);
}
void Dollar(TNValEdit& field) {
    field.SetLeadingChar(U'$');
}
void ZeroShown(TNValEdit& field) {
    field.SetZeroDisplay(true);
}
void NoComma(TNValEdit& field) {
    field.SetPutAComma(false);
}
void ClearOnDelete(TNValEdit& field) {
    field.DelAllClear = true;
}

// A window with a line edit before and after the field, in that tab order.
class NValEditTest : public testing::Test {
  protected:
    void SetUp() override {
        window.resize(300, 40);
        before.setGeometry(5, 10, 90, 20);
        field.setGeometry(105, 10, 90, 20);
        after.setGeometry(205, 10, 90, 20);
        window.show();
        // Key clicks reach only a visible, active window, so both are awaited before any typing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Clears the shared system clipboard so that text left by an earlier test cannot be
        // pasted.
        Clipboard().Clear();
    }

    // A fresh field in the window, set up and focused.
    std::unique_ptr<TNValEdit> NewField(void (*setup)(TNValEdit&)) {
        // The fresh field sits over the fixture's field at the same geometry; the unique_ptr
        // deletes it when each case ends.
        auto fresh = std::make_unique<TNValEdit>(&window);
        setup(*fresh);
        fresh->setGeometry(105, 10, 90, 20);
        fresh->show();
        fresh->setFocus();
        return fresh;
    }

    void Focus(QWidget& widget) {
        widget.setFocus();
        // A focus change that failed here would make later key checks meaningless, so it is
        // checked at once.
        EXPECT_TRUE(widget.hasFocus());
    }

    // Declared first, so it is set up before every widget and torn down after them; its beeps and
    // messages record what the field reports.
    TScriptedDialogScope scripted;
    QWidget window;
    // Children created in this order give the tab order before, field, after, which the
    // focus-moving tests rely on.
    QLineEdit before{&window};
    TNValEdit field{&window};
    QLineEdit after{&window};
};

TEST_F(NValEditTest, StartsEmptyWithTheDocumentedProperties) {
    // By default there are nine digits, negatives are allowed, FixDecimal is -1 with decimals
    // typed freely, the leading character is a space, commas are on and the text is right-aligned.
    EXPECT_EQ(field.MaxDigits(), 9);
    EXPECT_TRUE(field.PrmtNegative());
    EXPECT_EQ(field.FixDecimal(), -1);
    EXPECT_FALSE(field.DelAllClear);
    EXPECT_EQ(field.LeadingChar(), U' ');
    EXPECT_FALSE(field.ZeroDisplay());
    EXPECT_EQ(field.Value(), 0);
    EXPECT_TRUE(field.PutAComma());
    EXPECT_FALSE(field.EnterNext);
    EXPECT_FALSE(field.ArrowNext);
    EXPECT_EQ(field.MinusColor(), clWindowText);
    EXPECT_FALSE(field.ShiftEnterBack);
    EXPECT_EQ(field.text(), "");
    EXPECT_TRUE(field.alignment() & Qt::AlignRight);
}

TEST_F(NValEditTest, TypedKeysAreInterpretedIntoTheValue) {
    struct Case {
        const char* name;
        void (*setup)(TNValEdit&);
        const char* keys;
        const char* text;
        long double value;
        int beeps;
    };
    const Case cases[] = {
        {"digits append", Defaults, "123", "123", 123, 0},
        {"thousands separators", Defaults, "1234567", "1,234,567", 1234567, 0},
        {"nine digits at most", Defaults, "1234567890", "123,456,789", 123456789, 1},
        {"decimals", Defaults, "12.5", "12.5", 12.5L, 0},
        {"a bare point shows", Defaults, "12.", "12.", 12, 0},
        {"zero before the point", Defaults, ".05", "0.05", 0.05L, 0},
        {"second point beeps", Defaults, "1.2.3", "1.23", 1.23L, 1},
        {"minus first", Defaults, "-5", "-5", -5, 0},
        {"minus toggles", Defaults, "12-", "-12", -12, 0},
        {"minus toggles back", Defaults, "12--", "12", 12, 0},
        {"negative decimals", Defaults, "-0.25", "-0.25", -0.25L, 0},
        {"other characters do nothing", Defaults, "1a+ 2", "12", 12, 0},
        {"decimals share MaxDigits", MaxDigits4, "12.345", "12.34", 12.34L, 1},
        {"no point at MaxDigits", MaxDigits4, "1234.", "1,234", 1234, 1},
        {"fixed decimals refuse more", FixDecimal2, "1.234", "1.23", 1.23L, 1},
        {"fixed decimals keep their digits", FourDigitsTwoDecimals, "123", "12", 12, 1},
        {"leading character", Dollar, "12", "$12", 12, 0},
        {"leading character before the sign", Dollar, "-12", "$-12", -12, 0},
        {"ZeroDisplay shows 0", ZeroShown, "", "0", 0, 0},
        {"position field: fifth digit beeps", Position, "12345", "1234", 1234, 1},
        {"position field: point beeps", Position, "12.", "12", 12, 1},
        {"position field: minus beeps", Position, "-7", "7", 7, 1},
        {"position field: zero is replaced", Position, "007", "7", 7, 0},
        {"backspace removes the last decimal", Defaults, "12.5{BS}", "12.", 12, 0},
        {"backspace removes the last digit", Defaults, "123{BS}", "12", 12, 0},
        {"backspace takes the sign with the last digit", Defaults, "-3{BS}5", "5", 5, 0},
        {"backspace on nothing", Defaults, "{BS}", "", 0, 0},
        {"Home selects all, a digit replaces it", Defaults, "123{HOME}4", "4", 4, 0},
        {"Home selects all, minus starts afresh", Defaults, "123{HOME}-", "-", 0, 0},
        {"Home selects all, a point keeps the sign", Defaults, "-12{HOME}.5", "-0.5", -0.5L, 0},
        {"Delete without a selection does nothing", Defaults, "123{DEL}", "123", 123, 0},
        {"Delete with DelAllClear clears", ClearOnDelete, "123{DEL}", "", 0, 0},
        {"Delete clears a selection", Defaults, "123{HOME}{DEL}", "", 0, 0},
        {"Left is ignored", Defaults, "12{LEFT}3", "123", 123, 0},
        {"Escape returns to the value at focus", Defaults, "12{ESC}", "", 0, 0},
        {"Enter leaves the value", Defaults, "12{ENTER}", "12", 12, 0},
    };
    // Each case expects the caret at the end of the text after its keys. MaxDigits counts digits
    // on both sides of the point: with 4, "12.345" stops at "12.34" with one beep.
    for (const Case& c : cases) {
        const auto edit = NewField(c.setup);
        // The beep counter runs across the whole test, so only the increase during this case is
        // compared.
        const int beeps = scripted->beeps;
        Type(edit.get(), c.keys);
        EXPECT_EQ(edit->text(), c.text) << c.name;
        EXPECT_EQ(edit->Value(), c.value) << c.name;
        EXPECT_EQ(scripted->beeps - beeps, c.beeps) << c.name;
        EXPECT_EQ(edit->cursorPosition(), edit->text().size()) << c.name;
    }
}

TEST_F(NValEditTest, SettingTheValueNormalisesIt) {
    struct Case {
        const char* name;
        void (*setup)(TNValEdit&);
        long double value;
        const char* text;
        long double stored;
    };
    const Case cases[] = {
        {"clamped to the largest", MaxDigits4, 12345, "9,999", 9999},
        {"surplus decimals cut, not rounded", MaxDigits4, 1.23456L, "1.234", 1.234L},
        {"tiny value kept but shown as zero", MaxDigits4, 0.00001L, "", 0.00001L},
        {"sign dropped without PrmtNegative", Position, -5, "5", 5},
        {"negative", Defaults, -1234.5L, "-1,234.5", -1234.5L},
        {"fixed decimals shown", FixDecimal2, 5, "5.00", 5},
        {"shown rounded, kept as given", FixDecimal1, 1.25L, "1.3", 1.25L},
        {"no separators", NoComma, 1234567, "1234567", 1234567},
        {"leading character", Dollar, -5, "$-5", -5},
        {"zero with a leading character", ZeroShown, 0, "0", 0},
        {"not a number reads as zero", Defaults, NAN, "", 0},
        {"infinity clamps", Defaults, INFINITY, "999,999,999", 999999999},
        {"minus infinity clamps", Defaults, -INFINITY, "-999,999,999", -999999999},
    };
    // SetValue never beeps. A value is clamped to MaxDigits nines (12345 with 4 gives 9999), and
    // surplus decimals are cut in both text and Value. A FixDecimal display rounds while Value
    // keeps the given number: 1.25 shows 1.3 but stays 1.25. NaN reads as 0 and infinities clamp.
    for (const Case& c : cases) {
        const auto edit = NewField(c.setup);
        edit->SetValue(c.value);
        EXPECT_EQ(edit->text(), c.text) << c.name;
        EXPECT_EQ(edit->Value(), c.stored) << c.name;
    }
    EXPECT_EQ(scripted->beeps, 0);
}

TEST_F(NValEditTest, PropertySettersRefuseOrClampSilently) {
    // Neither setter beeps or shows a message: MaxDigits 0 and 16 are refused, leaving 9, and
    // FixDecimal 20 clamps to 8 and -5 to -1.
    field.SetMaxDigits(0);
    field.SetMaxDigits(16);
    EXPECT_EQ(field.MaxDigits(), 9);
    field.SetFixDecimal(20);
    EXPECT_EQ(field.FixDecimal(), 8);
    field.SetMaxDigits(8);  // not above FixDecimal
    EXPECT_EQ(field.MaxDigits(), 9);
    field.SetFixDecimal(-5);
    EXPECT_EQ(field.FixDecimal(), -1);

    field.SetValue(12345);
    // Lowering MaxDigits re-clamps the stored value, not only the text.
    field.SetMaxDigits(4);
    EXPECT_EQ(field.Value(), 9999);
    EXPECT_EQ(field.text(), "9,999");

    field.SetMaxDigits(9);
    field.SetValue(1.239L);
    // Setting FixDecimal cuts the stored Value too, unlike SetValue with FixDecimal already set,
    // which only rounds the text.
    field.SetFixDecimal(2);
    EXPECT_EQ(field.text(), "1.23");  // cut, not rounded
    EXPECT_EQ(field.Value(), 1.23L);
    field.SetFixDecimal(0);
    EXPECT_EQ(field.text(), "1");
    field.SetValue(-7);
    field.SetFixDecimal(1);
    EXPECT_EQ(field.text(), "-7.0");

    // Forbidding negatives turns the stored -7 into 7.
    field.SetPrmtNegative(false);
    EXPECT_EQ(field.Value(), 7);
    field.SetZeroDisplay(true);
    field.SetValue(0);
    EXPECT_EQ(field.text(), "0");
    field.SetFixDecimal(-1);
    field.SetLeadingChar(U'$');
    EXPECT_EQ(field.text(), "$0");
    // A tab is refused as the leading character and a space is used instead, and the space does
    // not appear in the text.
    field.SetLeadingChar(U'\t');
    EXPECT_EQ(field.LeadingChar(), U' ');
    EXPECT_EQ(field.text(), "0");

    EXPECT_EQ(scripted->beeps, 0);
    EXPECT_TRUE(scripted->messages.empty());
}

TEST_F(NValEditTest, ForbiddingNegativesDropsATypedMinus) {
    Focus(field);
    Type(&field, "-");
    EXPECT_EQ(field.text(), "-");
    // Switching negatives off clears the pending minus, so the next digit gives a positive value.
    field.SetPrmtNegative(false);
    EXPECT_EQ(field.text(), "");
    Type(&field, "5");
    EXPECT_EQ(field.Value(), 5);
}

TEST_F(NValEditTest, BackspaceOnAValueThatWasSet) {
    Focus(field);
    field.SetValue(12.5L);
    // Backspace works on the text of a set value: 12.5 loses the 5 but keeps the point.
    Type(&field, "{BS}");
    EXPECT_EQ(field.text(), "12.");
    EXPECT_EQ(field.Value(), 12);

    field.SetValue(-3);
    // -3 has one digit, so Backspace removes the sign along with it and leaves the field empty.
    Type(&field, "{BS}");
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(field.Value(), 0);
    Type(&field, "5");
    EXPECT_EQ(field.Value(), 5);  // the sign went with the digit

    // With the text selected, as the focus leaves it, Backspace clears.
    Focus(after);
    Focus(field);
    Type(&field, "{BS}");
    EXPECT_EQ(field.Value(), 0);
}

// The number a field's text shows: a lone sign or point is zero.
long double Shown(const QString& text) {
    QString number = text;
    number.remove(',');
    if (number.isEmpty() || number == "-")
        return 0;
    bool ok = false;
    const long double value = number.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return value;
}

// After every key the text shows the value the field holds, also while a negative number of
// several digits is edited; a typed minus stays while the number is negative.
TEST_F(NValEditTest, TextAndValueAgreeWhileANegativeNumberIsEdited) {
    struct Case {
        const char* keys;
        const char* text;
        long double value;
    };
    // A minus toggles the sign of what remains: "-12{BS}" shows -1, another minus gives 1, and a
    // following 3 gives 13. A Backspace that removes the last digit also drops the sign, so
    // "-123{BS}{BS}{BS}5" gives 5.
    const Case cases[] = {
        {"-12{BS}", "-1", -1},         {"-12{BS}-", "1", 1},        {"-12{BS}--", "-1", -1},
        {"-12{BS}-3", "13", 13},       {"-12{BS}3", "-13", -13},    {"12-{BS}-", "1", 1},
        {"-123{BS}{BS}-", "1", 1},     {"-123{BS}{BS}{BS}", "", 0}, {"-123{BS}{BS}{BS}5", "5", 5},
        {"-12.5{BS}{BS}-", "1", 1},    {"-1.5{BS}-", "1.", 1},      {"-10{BS}-{BS}", "", 0},
        {"-1,234{BS}{BS}-", "12", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto edit = NewField(Defaults);
        const std::string_view keys = c.keys;
        for (size_t i = 0; i < keys.size(); ++i) {
            // For '{', end is one past the closing brace; otherwise it is the single character.
            // Setting i to end - 1 lets the loop's ++i start the next key, so the text and Value
            // are compared after every key.
            const size_t end = keys[i] == '{' ? keys.find('}', i) + 1 : i + 1;
            Type(edit.get(), keys.substr(i, end - i));
            EXPECT_EQ(Shown(edit->text()), edit->Value())
                << "after " << keys.substr(0, end) << ": " << edit->text().toStdString();
            i = end - 1;
        }
        EXPECT_EQ(edit->text().toStdString(), c.text);
        EXPECT_EQ(edit->Value(), c.value);
    }
}

TEST_F(NValEditTest, EscapeReturnsToTheValueAtTheLastFocusChange) {
    field.SetValue(42);
    Focus(field);
    Type(&field, "7");  // replaces the text the focus selected
    EXPECT_EQ(field.text(), "7");
    // Escape restores the value from when the field last gained focus, 42, not the empty text
    // before the typing.
    Type(&field, "{ESC}");
    EXPECT_EQ(field.text(), "42");
    EXPECT_EQ(field.Value(), 42);

    // The focus selection is gone now, so a digit appends: 42 becomes 429.
    Type(&field, "9");
    EXPECT_EQ(field.text(), "429");
    // Leaving and re-entering makes 429 the value that Escape returns to.
    Focus(after);
    Focus(field);
    Type(&field, "1{ESC}");
    EXPECT_EQ(field.Value(), 429);
}

TEST_F(NValEditTest, PasteReadsTheClipboardTextIntoTheValue) {
    struct Case {
        const char* clipboard;
        const char* text;
        long double value;
    };
    const Case cases[] = {
        {"1,234", "1,234", 1234},
        {"12,34", "", 0},
        {"-123,456", "-123,456", -123456},
        {"￥１，２３４", "1,234", 1234},
        {"12.5", "12.5", 12.5L},
        {"abc", "", 0},
        {"12345678901", "999,999,999", 999999999},
    };
    Focus(field);
    // Each paste replaces the 77 just typed, so a rejected text, such as a misplaced separator in
    // "12,34" or "abc", leaves an empty field with Value 0. Full-width digits and separators are
    // read like ASCII ones, the leading currency sign is ignored, and eleven digits clamp to nine
    // nines.
    for (const Case& c : cases) {
        Type(&field, "77");
        Clipboard().SetAsText(c.clipboard);
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field.text(), c.text) << c.clipboard;
        EXPECT_EQ(field.Value(), c.value) << c.clipboard;
    }
    Clipboard().SetAsText("5");
    // Shift+Insert pastes as well, and an empty clipboard pastes as 0.
    QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(field.Value(), 5);
    Clipboard().Clear();
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.Value(), 0);

    // Read-only blocks both paste and typing, so Value stays at the 0 left by the empty paste.
    field.setReadOnly(true);
    Clipboard().SetAsText("8");
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    Type(&field, "9{BS}");
    EXPECT_EQ(field.Value(), 0);
}

TEST_F(NValEditTest, CopyAndCutPutTheSelectionOnTheClipboard) {
    Focus(field);
    // Home selects all, so Copy takes the formatted text with its separator and leaves Value
    // unchanged.
    Type(&field, "1234{HOME}");
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().AsText(), "1,234");
    EXPECT_EQ(field.Value(), 1234);

    Clipboard().Clear();
    // Cut copies the same text and then clears the field to 0.
    QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().AsText(), "1,234");
    EXPECT_EQ(field.Value(), 0);
    EXPECT_EQ(field.text(), "");
}

// Matches by caption prefix and skips separators; a missing caption records a failure and returns
// null.
QAction* ActionNamed(QMenu& menu, const QString& caption) {
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->text().startsWith(caption))
            return action;
    }
    ADD_FAILURE() << caption.toStdString();
    return nullptr;
}

TEST_F(NValEditTest, TheEditMenuGoesThroughTheFieldsCommands) {
    Focus(field);
    Type(&field, "12{HOME}");
    Clipboard().SetAsText("3,456");
    {
        // Each menu is built for the field's current state and destroyed at the closing brace, so
        // enabled states are read afresh each time.
        const auto menu = field.CreateEditMenu();
        EXPECT_TRUE(ActionNamed(*menu, "Cu&t")->isEnabled());
        ActionNamed(*menu, "Delete")->trigger();
    }
    EXPECT_EQ(field.Value(), 0);
    {
        const auto menu = field.CreateEditMenu();
        // With the selection deleted, Delete is disabled, while Paste still puts 3,456 from the
        // clipboard into the value.
        EXPECT_FALSE(ActionNamed(*menu, "Delete")->isEnabled());
        ActionNamed(*menu, "&Paste")->trigger();
    }
    EXPECT_EQ(field.Value(), 3456);

    field.setReadOnly(true);
    field.selectAll();
    const auto menu = field.CreateEditMenu();
    // In a read-only field only Copy stays enabled for the selection.
    EXPECT_FALSE(ActionNamed(*menu, "&Paste")->isEnabled());
    EXPECT_FALSE(ActionNamed(*menu, "Cu&t")->isEnabled());
    EXPECT_TRUE(ActionNamed(*menu, "&Copy")->isEnabled());
}

TEST_F(NValEditTest, TextSetFromOutsideIsReadBack) {
    int changes = 0;
    field.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &field);
        ++changes;
    };
    // Text set from outside is parsed like a paste and fires OnChange with the field as sender; a
    // misplaced separator clears it.
    field.setText("1,234");
    EXPECT_EQ(field.Value(), 1234);
    EXPECT_EQ(field.text(), "1,234");
    EXPECT_GT(changes, 0);
    field.setText("12,34");
    EXPECT_EQ(field.Value(), 0);
    EXPECT_EQ(field.text(), "");
}

TEST_F(NValEditTest, EnterGoesToTheOwnerOrMovesTheFocus) {
    std::vector<uint16_t> keys;
    // OnKeyDown sees only the keys the field does not use for moving the focus, which the final
    // count checks.
    field.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { keys.push_back(key); };
    Focus(field);
    Type(&field, "{ENTER}");
    EXPECT_EQ(keys, std::vector<uint16_t>{VK_RETURN});
    EXPECT_TRUE(field.hasFocus());

    // With EnterNext on, both Enter and Shift+Enter move forward. Once ShiftEnterBack is set,
    // Shift+Enter moves back to the previous control.
    field.EnterNext = true;
    Type(&field, "{ENTER}");
    EXPECT_TRUE(after.hasFocus());
    Focus(field);
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(after.hasFocus());
    field.ShiftEnterBack = true;
    Focus(field);
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(before.hasFocus());
    // Only the first Enter, pressed before EnterNext was set, reaches OnKeyDown.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), VK_RETURN), 1);
}

TEST_F(NValEditTest, ArrowsMoveTheFocusWithArrowNext) {
    std::vector<uint16_t> keys;
    field.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { keys.push_back(key); };
    Focus(field);
    Type(&field, "{UP}{DOWN}");
    EXPECT_TRUE(field.hasFocus());
    EXPECT_EQ(keys, (std::vector<uint16_t>{VK_UP, VK_DOWN}));

    // With ArrowNext on, Down moves to the next control and Up to the previous one.
    field.ArrowNext = true;
    Type(&field, "{DOWN}");
    EXPECT_TRUE(after.hasFocus());
    Focus(field);
    Type(&field, "{UP}");
    EXPECT_TRUE(before.hasFocus());
    EXPECT_EQ(keys.size(), 2u);  // only those without ArrowNext
}

TEST_F(NValEditTest, OnKeyPressComesFirstAndMayChangeTheKey) {
    // OnKeyPress runs before the field interprets the key and gets it by reference, so the handler
    // can replace it; here a comma becomes a decimal point.
    field.OnKeyPress = [](TObject*, char32_t& key) {
        if (key == U',')
            key = U'.';
    };
    Focus(field);
    Type(&field, "1,5");
    EXPECT_EQ(field.text(), "1.5");
}

TEST_F(NValEditTest, ReadOnlyIgnoresEditingKeys) {
    field.SetValue(12);
    field.setReadOnly(true);
    int pressed = 0;
    field.OnKeyPress = [&](TObject*, char32_t&) { ++pressed; };
    Focus(field);
    // Value and beep count must stay as they were through all seven keys.
    Type(&field, "3-.{BS}{ESC}{HOME}{DEL}");
    EXPECT_EQ(field.Value(), 12);
    EXPECT_EQ(pressed, 5);  // the typed characters, Backspace and Escape
    EXPECT_EQ(scripted->beeps, 0);
}

TEST_F(NValEditTest, LeavingTheFieldNormalisesBeforeOnExit) {
    field.SetFixDecimal(2);
    std::vector<QString> exits;
    // The text is captured inside OnExit, so the check shows the two fixed decimals were applied
    // before the handler ran.
    field.OnExit = [&](TObject*) { exits.push_back(field.text()); };
    Focus(field);
    Type(&field, "5");
    EXPECT_EQ(field.text(), "5");
    Focus(after);
    EXPECT_EQ(field.text(), "5.00");
    EXPECT_EQ(exits, std::vector<QString>{"5.00"});
}

TEST_F(NValEditTest, KeyboardFocusSelectsAllUnlessAutoSelectIsOff) {
    field.SetValue(1234);
    Focus(before);
    // Tab gives keyboard focus, which selects the whole formatted text; with AutoSelect off no
    // text is selected.
    QTest::keyClick(&before, Qt::Key_Tab);
    ASSERT_TRUE(field.hasFocus());
    EXPECT_EQ(field.selectedText(), "1,234");

    field.AutoSelect = false;
    Focus(before);
    QTest::keyClick(&before, Qt::Key_Tab);
    ASSERT_TRUE(field.hasFocus());
    EXPECT_FALSE(field.hasSelectedText());
}

TEST_F(NValEditTest, AClickPutsTheCaretAtTheEndAndADoubleClickKeepsItsSelection) {
    field.SetValue(1234);
    Focus(before);
    // A click at x = 80 in the 90-pixel-wide field gives focus without selecting and puts the
    // caret after the five characters of "1,234".
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      field.mapTo(&window, QPoint(80, 10)));
    ASSERT_TRUE(field.hasFocus());
    EXPECT_FALSE(field.hasSelectedText());
    EXPECT_EQ(field.cursorPosition(), 5);

    // A double click selects part of the text, fewer than all five characters, and keeps that
    // selection.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {},
                       field.mapTo(&window, QPoint(80, 10)));
    EXPECT_TRUE(field.hasSelectedText());
    EXPECT_LT(field.selectedText().size(), 5);
}

TEST_F(NValEditTest, NegativeValuesShowInMinusColor) {
    // clRed must reach the palette's Text role as pure red, so the colour actually shows on the
    // widget.
    field.SetMinusColor(clRed);
    field.SetValue(-5);
    EXPECT_EQ(field.FontColor(), clRed);
    EXPECT_EQ(field.palette().color(QPalette::Text), QColor(255, 0, 0));
    field.SetValue(5);
    EXPECT_EQ(field.FontColor(), clWindowText);
    Focus(field);
    // A lone typed minus already counts as negative for the colour.
    Type(&field, "-");
    EXPECT_EQ(field.FontColor(), clRed);

    // A font colour set while negative becomes the colour for non-negative values.
    field.SetFontColor(clBlue);
    EXPECT_EQ(field.FontColor(), clRed);
    field.SetValue(5);
    EXPECT_EQ(field.FontColor(), clBlue);
}

TEST_F(NValEditTest, AFontColourChangeCarriesAnUnsetMinusColorAlong) {
    // While MinusColor is at its default it follows the font colour, so a negative value shows
    // blue too.
    field.SetFontColor(clBlue);
    EXPECT_EQ(field.MinusColor(), clBlue);
    field.SetValue(-1);
    EXPECT_EQ(field.FontColor(), clBlue);
}

}  // namespace
