/*
 * Converts between long double values and the numeric field's texts. Formatting asks std::to_chars
 * for a fixed count of significant digits and splits the result into sign, digits and point
 * position. ScaledDigits then rounds those digits at the wanted decimal place, and FixedText lays
 * out the sign, the optionally grouped integer part and the fraction. Reading runs the other way:
 * ParseFieldText folds full-width characters, drops one leading symbol, checks the characters and
 * where the separators stand, removes the separators and hands plain ASCII to ReadNumber.
 * ReadNumber checks the shape before std::from_chars converts. A failure reads as 0 in
 * ParseFieldText and as nullopt in ReadNumber.
 */
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "Exceptions.h"

namespace {

// A finite value as value = 0.Digits × 10^PointPos, rounded to a number of significant digits.
struct TDecimalDigits {
    bool Negative = false;
    // Significant digits with no point or sign, e.g. 123.456 at 5 digits gives "12346" with
    // PointPos 3, that is 0.12346 × 10^3.
    std::string Digits;
    int PointPos = 0;
};

// Scientific notation with precision significant - 1 yields exactly `significant` digits, so
// significant must be at least 1. For example, 1250 at 3 digits prints "1.25e+03", giving digits
// "125" and PointPos 3 + 1 = 4.
TDecimalDigits Decompose(long double value, int significant) {
    ZD_ASSERT(std::isfinite(value), "Only finite numbers have a text");
    char buffer[64];
    const auto end = std::to_chars(buffer, std::end(buffer), value, std::chars_format::scientific,
                                   significant - 1)
                         .ptr;
    std::string_view text(buffer, end);
    TDecimalDigits decimal;
    if (text.front() == '-') {
        decimal.Negative = true;
        text.remove_prefix(1);
    }
    const size_t e = text.find('e');
    for (const char c : text.substr(0, e)) {
        if (c != '.')
            decimal.Digits += c;
    }
    // std::from_chars for int takes a leading '-' but not '+', so the '+' is stripped first; "-03"
    // reads as -3.
    std::string_view exponent = text.substr(e + 1);
    if (exponent.front() == '+')
        exponent.remove_prefix(1);
    int power = 0;
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);
    decimal.PointPos = power + 1;
    return decimal;
}

// Adds one to a decimal digit string with carry; all nines grow by a digit, "999" becomes "1000",
// and an empty string becomes "1".
void Increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The digits of |value| × 10^decimals rounded half away from zero, at least one digit.
std::string ScaledDigits(const TDecimalDigits& decimal, int decimals) {
    // keep is the number of digits left of the cut. Digits "12346", PointPos 3 and 1 decimal give
    // keep 4, so "1234" is kept and the next digit '6' rounds it up to "1235" (123.5). keep 0 with
    // a next digit of 5 or more makes Increment return "1", e.g. 0.06 at 1 decimal gives 0.1.
    const long keep = static_cast<long>(decimal.PointPos) + decimals;
    // A negative keep means the value is below a tenth of the last kept unit, so it rounds to
    // zero.
    if (keep < 0)
        return "0";
    const long available = static_cast<long>(decimal.Digits.size());
    // Digits short of keep are padded with zeros, e.g. "125" with keep 6 gives "125000".
    std::string scaled = decimal.Digits.substr(0, static_cast<size_t>(std::min(keep, available)));
    scaled.append(static_cast<size_t>(std::max(0L, keep - available)), '0');
    if (keep < available && decimal.Digits[static_cast<size_t>(keep)] >= '5')
        Increment(scaled);
    const size_t first = scaled.find_first_not_of('0');
    return first == std::string::npos ? "0" : scaled.substr(first);
}

// A comma goes before each digit whose count of remaining digits is a multiple of three: "1234567"
// gives "1,234,567". Only the digits are passed, never the sign.
std::string GroupThousands(const std::string& integer) {
    std::string grouped;
    for (size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += ',';
        grouped += integer[i];
    }
    return grouped;
}

std::string FixedText(const TDecimalDigits& decimal, int decimals, bool thousands) {
    std::string scaled = ScaledDigits(decimal, decimals);
    const bool zero = scaled.find_first_not_of('0') == std::string::npos;
    const size_t fraction = static_cast<size_t>(decimals);
    // Leading zeros give at least one integer digit: "5" at 2 decimals becomes "005", shown as
    // "0.05".
    if (scaled.size() <= fraction)
        scaled.insert(0, fraction + 1 - scaled.size(), '0');
    const std::string integer = scaled.substr(0, scaled.size() - fraction);
    // A value that rounds to zero shows no sign.
    std::string text = decimal.Negative && !zero ? "-" : "";
    text += thousands ? GroupThousands(integer) : integer;
    if (fraction > 0)
        text.append(".").append(scaled, integer.size());
    return text;
}

char32_t HalfWidth(char32_t c) {
    // The full-width block U+FF01 to U+FF5E maps onto ASCII U+0021 to U+007E at a fixed offset.
    if (c >= U'\uFF01' && c <= U'\uFF5E')
        return c - 0xFEE0;
    if (c == U'\u3000')
        return U' ';
    if (c == U'\uFFE5')
        return U'¥';
    return c;
}

bool IsSign(char32_t c) {
    return c == U'+' || c == U'-';
}

// Only ASCII digits count, so after this check each character fits in a char.
bool IsNumberCharacter(char32_t c) {
    return IsSign(c) || c == U'.' || (c >= U'0' && c <= U'9');
}

// Separators must stand left of the point, never first, at every third digit; and there must
// be exactly as many as the integer digits need.
bool SeparatorsInPlace(const std::u32string& text) {
    // point is the index of '.', or the text length when there is none.
    const size_t point = std::min(text.find(U'.'), text.size());
    size_t separators = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U',')
            continue;
        // Between a comma and the point lie whole ",ddd" or "ddd" runs, so the distance is a
        // multiple of 4: in "1,234,567.5" the commas stand 8 and 4 before the point.
        if (i == 0 || i >= point || (point - i) % 4 != 0)
            return false;
        ++separators;
    }
    if (separators == 0)
        return true;
    const long digits = static_cast<long>(point - separators) - (IsSign(text.front()) ? 1 : 0);
    // n integer digits need (n - 1) / 3 separators. "1234,567" passes the place test but has 7
    // digits, which need 2 separators, so it is refused.
    return digits > 0 && static_cast<size_t>((digits - 1) / 3) == separators;
}

}  // namespace

std::string FormatFixed(long double value, int decimals, bool thousands) {
    // 18 significant digits; a negative decimals counts as 0.
    return FixedText(Decompose(value, 18), std::max(decimals, 0), thousands);
}

std::string FormatShortest(long double value) {
    // Fifteen significant digits are all the field can show; more would print binary noise.
    std::string text = FixedText(Decompose(value, 15), 14, false);
    // With 14 decimals there is always a point, so trimming zeros stops at the point at the
    // latest: "100.00000000000000" becomes "100." and then "100".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::optional<long double> ReadNumber(std::string_view text) {
    // The converter takes a minus sign but no plus sign.
    const bool plus = text.starts_with('+');
    if (plus)
        text.remove_prefix(1);
    // The sign is left out of the check so that a second sign, as in "+-5", fails as a non-digit.
    const std::string_view body = !plus && text.starts_with('-') ? text.substr(1) : text;
    size_t digits = 0;
    size_t points = 0;
    for (const char c : body) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    // This rejects "", "-" and ".".
    if (digits == 0)
        return std::nullopt;
    long double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The end check refuses trailing text, and the error check catches out-of-range values.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

long double ParseFieldText(std::u32string text, char32_t leadingChar) {
    std::transform(text.begin(), text.end(), text.begin(), HalfWidth);
    leadingChar = HalfWidth(leadingChar);
    if (text.empty())
        return 0;
    const char32_t first = text.front();
    const bool currency = first == U'$' || first == U'\\' || first == U'¥';
    // A printable leadingChar is the only symbol dropped; a space or control character drops "$",
    // "\" or "¥" instead. Only one character is removed.
    if (leadingChar > U' ' ? first == leadingChar : currency)
        text.erase(0, 1);
    // A text that held only the symbol reads as 0.
    if (text.empty())
        return 0;
    if (!std::all_of(text.begin(), text.end(),
                     [](char32_t c) { return c == U',' || IsNumberCharacter(c); }) ||
        !SeparatorsInPlace(text))
        return 0;
    std::string plain;
    for (const char32_t c : text) {
        if (c != U',')
            plain += static_cast<char>(c);
    }
    return ReadNumber(plain).value_or(0);
}
