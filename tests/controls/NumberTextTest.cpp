/*
 * Checks the number text helpers through table-driven cases. The cases cover fixed-point
 * formatting with rounding and thousands grouping, shortest formatting, strict reading of plain
 * decimals, and lenient reading of field text with separators, full-width characters and a
 * currency mark. Each row's expected text goes into the failure message, so a failing row can be
 * found.
 */
#include <gtest/gtest.h>

#include <QString>

#include "NumberText.h"

// Rounding goes half away from zero, so 2.5 gives 3 and -2.5 gives -3. A carry can add an integer
// digit: 99.999 at two decimals becomes "100.00", and 999.5 with grouping becomes "1,000".
TEST(FormatFixed, RoundsHalfAwayFromZeroAndGroupsThousands) {
    struct Case {
        long double value;
        int decimals;
        bool thousands;
        const char* text;
    };
    const Case cases[] = {
        {2.5L, 0, false, "3"},
        {-2.5L, 0, false, "-3"},
        {1.25L, 1, false, "1.3"},
        {0.4L, 0, false, "0"},
        {-0.4L, 0, false, "0"},  // rounds to zero: no sign
        {0, 2, false, "0.00"},
        {0.05L, 2, false, "0.05"},
        {99.999L, 2, false, "100.00"},
        {12345678.9, 1, false, "12345678.9"},  // a double's binary noise stays out of sight
        {123, 0, true, "123"},
        {999.5L, 0, true, "1,000"},
        {-123456, 0, true, "-123,456"},
        {1234567.891L, 2, true, "1,234,567.89"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals, c.thousands), c.text) << c.text;
}

// The cut is at fourteen decimals and rounds there: 4e-15 gives "0" while 5e-15 rounds up to
// "0.00000000000001". Trailing zeros and a bare point are dropped, so 100 stays "100".
TEST(FormatShortest, KeepsAtLeastOneIntegerDigitAndAtMostFourteenDecimals) {
    struct Case {
        long double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {100, "100"},
        {1.5L, "1.5"},
        {-2.25L, "-2.25"},
        {1.23456L, "1.23456"},
        {0.1, "0.1"},
        {12345678.9, "12345678.9"},
        {999999999999999.0L, "999999999999999"},
        {0.00000000000001L, "0.00000000000001"},
        {0.000000000000004L, "0"},
        {0.000000000000005L, "0.00000000000001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatShortest(c.value), c.text) << c.text;
}

// Only an optional sign, digits and at most one point are accepted. A lone sign or point, spaces,
// group separators, inner signs and exponents all give std::nullopt, while "12." and ".5" are
// read.
TEST(ReadNumber, AcceptsOnlyPlainDecimalNumbers) {
    EXPECT_EQ(ReadNumber("12"), 12);
    EXPECT_EQ(ReadNumber("-12.5"), -12.5L);
    EXPECT_EQ(ReadNumber("+3"), 3);
    EXPECT_EQ(ReadNumber("12."), 12);
    EXPECT_EQ(ReadNumber(".5"), 0.5L);
    for (const char* text :
         {"", "-", ".", "+-1", "--1", "1-2", "1.2.3", "1,234", " 1", "1 ", "1e5"})
        EXPECT_EQ(ReadNumber(text), std::nullopt) << '"' << text << '"';
}

// Refused text reads as 0, the same as the empty string, so a 0 in the table means either.
// Separators must fall every three digits left of the point. Without a leading character set, both
// the half-width and the full-width currency marks and the minus are taken.
TEST(ParseFieldText, ReadsSeparatedFullWidthAndCurrencyText) {
    struct Case {
        const char32_t* text;
        char32_t leadingChar;
        long double value;
    };
    const Case cases[] = {
        {U"", U' ', 0},
        {U"1,234", U' ', 1234},
        {U"12,34", U' ', 0},
        {U"1,234,567.5", U' ', 1234567.5L},
        {U"1234,567", U' ', 0},   // a separator missing
        {U",123", U' ', 0},       // never first
        {U"123,", U' ', 0},       // not at a group boundary
        {U"1,234.5,6", U' ', 0},  // not right of the point
        {U"-1,234", U' ', -1234},
        {U"-123,456", U' ', -123456},
        {U"$1,234", U' ', 1234},
        {U"\\12", U' ', 12},
        {U"¥12", U' ', 12},
        {U"＄１，２３４．５", U' ', 1234.5L},
        {U"￥１２", U' ', 12},
        {U"－１２", U' ', -12},
        {U"$", U' ', 0},
        {U"12a", U' ', 0},
        {U"1 2", U' ', 0},
        {U"1e5", U' ', 0},
        {U"漢", U' ', 0},
        {U"$12", U'$', 12},
        {U"＄12", U'$', 12},
        {U"¥12", U'$', 0},  // only the leading character is dropped when one is set
        {U"#5", U'#', 5},
    };
    for (const Case& c : cases) {
        // The text is built once so that the same string feeds the call and, through QString, the
        // failure message.
        const std::u32string text(c.text);
        EXPECT_EQ(ParseFieldText(text, c.leadingChar), c.value)
            << QString::fromStdU32String(text).toStdString();
    }
}
