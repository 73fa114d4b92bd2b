#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/cp1251_text.h"

namespace znt {

// The text form of a real field ("Read as text"): rounded to 15 significant digits, no
// trailing zeros, fixed notation for 1e-4 <= |v| < 1e15, otherwise d[.ddd]E[-]x
// (1E-5, 1,5E-5, 1E15); zero gives "0".
Cp1251Text FormatGeneral15(double value, char decimal_separator);

// Shortest text that reads back to the same double, with a full stop: plain decimal
// notation when that is at most `max_width` characters long, otherwise the shortest
// exponent form (e.g. "1e+300"). Requires a finite value.
std::string ShortestRealText(double value, std::size_t max_width);

// The text of a value for a numeric field `width` characters wide: ShortestRealText when
// it fits, otherwise the value rounded to as many significant digits as fit (a narrow
// field of a foreign table keeps fewer digits); nullopt when not even one digit fits.
std::optional<std::string> RealTextForWidth(double value, std::size_t width);

// Reads a decimal numeral with a full stop ("-2.5", "+7", "1e20", ".5"); nullopt when the
// whole text is not such a numeral or its value is not a finite double.
std::optional<double> ParseRealText(std::string_view text);

}  // namespace znt
