#pragma once

#include <optional>
#include <string>
#include <string_view>

// Number texts of the numeric field. They do not follow the system locale: "." is always the
// decimal point and "," the thousands separator.

// Fixed notation with `decimals` decimals, rounded half away from zero; with `thousands` the
// integer digits are grouped by three. The value must be finite.
std::string FormatFixed(long double value, int decimals, bool thousands = false);

// The shortest text with at most 14 decimals: at least one integer digit, no trailing zeros,
// no separators.
std::string FormatShortest(long double value);

// Reads "[sign]digits[.digits]" with digits on at least one side of the point; anything else
// (blanks, separators, exponents) is not a number.
std::optional<long double> ReadNumber(std::string_view text);

// Reads text that comes into the field from outside (paste, undo, assignment). Full-width
// characters count as their half-width forms; a first character equal to `leadingChar`, or
// "$" and the yen sign when `leadingChar` is a space, is dropped; thousands separators are
// accepted only where they group the integer digits by three. Anything else reads as 0.
long double ParseFieldText(std::u32string text, char32_t leadingChar);
