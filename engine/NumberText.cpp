/*
 * Writes a double in general form, with the decimal separator that ICU gives for the locale and no
 * grouping of digits.
 */
#include "engine/NumberText.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace engine {
namespace {

std::string DecimalSeparator(std::string_view locale) {
    std::string tag(locale);
    for (char& c : tag)
        if (c == '-') c = '_';
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale::createFromName(tag.c_str()), status);
    // An ICU error falls back to a dot, so formatting still yields a number.
    if (U_FAILURE(status)) return ".";
    std::string out;
    symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(out);
    return out.empty() ? "." : out;
}

}  // namespace

std::string FormatGeneral(double value, std::string_view locale) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "∞" : "-∞";
    char buffer[64];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as 0.3.
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text = buffer;
    // Two exponent digits at least, as the general form writes them: 1E-05, 1E+15.
    if (auto e = text.find('E'); e != std::string::npos) {
        std::string mantissa = text.substr(0, e), exponent = text.substr(e + 1);
        // The exponent is printed with a sign, so 1E-05 splits into "1", '-' and "05"; three-digit
        // exponents such as 100 stay whole.
        const char sign = exponent[0];
        std::string digits = exponent.substr(1);
        while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
        while (digits.size() < 2) digits.insert(0, "0");
        text = mantissa + "E" + sign + digits;
    }
    // Negative zero, which prints as "-0", loses its sign.
    if (text == "-0") text = "0";
    // Whole numbers skip the locale lookup; 1.5 for "de-DE" becomes "1,5".
    if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, DecimalSeparator(locale));
    return text;
}

}  // namespace engine
