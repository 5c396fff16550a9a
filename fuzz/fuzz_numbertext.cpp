// The numeric field's text reading: any bytes as text pasted into the field (UTF-8, as the
// clipboard gives it), with the leading characters the field may have, and as a plain number
// text. Whatever value comes out, the texts the field then shows for it must read back as the
// value they show.
#include <QString>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "FuzzSupport.h"
#include "NumberText.h"

namespace {

// The largest magnitude the field shows (15 digits).
constexpr long double kLargestShown = 999999999999999.0L;

// The texts SetValue and its helpers make of a value, with and without thousands separators.
void CheckShownTexts(long double value) {
    const long double shown = std::clamp(value, -kLargestShown, kLargestShown);
    FUZZ_CHECK(ReadNumber(FormatShortest(std::fabs(shown))).has_value());
    for (const int decimals : {0, 2, 14}) {
        const std::string plain = FormatFixed(shown, decimals);
        const std::optional<long double> read = ReadNumber(plain);
        FUZZ_CHECK(read.has_value());
        const QString grouped = QString::fromStdString(FormatFixed(shown, decimals, true));
        FUZZ_CHECK(ParseFieldText(grouped.toStdU32String(), U' ') == *read);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadNumber(bytes);
    const std::u32string pasted =
        QString::fromUtf8(bytes.data(), static_cast<qsizetype>(size)).toStdU32String();
    for (const char32_t leading : {U' ', U'$', U'\uFFE5', U'#'}) {
        const long double value = ParseFieldText(pasted, leading);
        FUZZ_CHECK(std::isfinite(value));
        CheckShownTexts(value);
    }
    return 0;
}
