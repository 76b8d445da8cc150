#pragma once
// FormatGeneral(2.5, "pt-BR") == "2,5";  FormatGeneral(1234.5, "pt-BR") == "1234,5"
//
// A number in a culture's general form: up to 15 significant digits, no grouping, the
// culture's decimal separator, and an exponent ("1E-05") only for very large or small values.
#include <string>
#include <string_view>

namespace engine {

std::string FormatGeneral(double value, std::string_view locale);

}  // namespace engine
