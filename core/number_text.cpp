#include "core/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace znt {
namespace {

constexpr int kSignificantDigits = 15;
constexpr int kLowestFixedExponent = -4;   // 1e-4 still has the fixed form
constexpr int kHighestFixedExponent = 14;  // below 1e15

// Decimal digits (trailing zeros dropped, at least one) and decimal exponent of a finite,
// non-zero magnitude rounded to 15 significant digits: magnitude ~ d.ddd x 10^exponent.
struct RoundedDigits {
  std::string digits;
  int exponent;
};

RoundedDigits RoundTo15(double magnitude) {
  std::array<char, 64> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  const std::string text(buffer.data(), result.ptr);  // d.dddddddddddddde[+-]xx
  const std::size_t e = text.find('e');
  RoundedDigits rounded;
  rounded.digits = text.substr(0, 1) + text.substr(2, e - 2);
  rounded.exponent = std::atoi(text.c_str() + e + 1);
  const std::size_t last = rounded.digits.find_last_not_of('0');
  rounded.digits.erase(last + 1);  // the leading digit of a non-zero value is never 0
  return rounded;
}

// FormatGeneral15's text; the separator is a Windows-1251 byte.
std::string GeneralText(double value, char decimal_separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0.0) return "0";  // negative zero too
  std::string text = value < 0 ? "-" : "";
  const RoundedDigits rounded = RoundTo15(std::fabs(value));
  const std::string& digits = rounded.digits;
  const int exponent = rounded.exponent;
  if (exponent >= kLowestFixedExponent && exponent <= kHighestFixedExponent) {
    if (exponent >= 0) {
      const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= integer_digits) {
        text += digits + std::string(integer_digits - digits.size(), '0');
      } else {
        text +=
            digits.substr(0, integer_digits) + decimal_separator + digits.substr(integer_digits);
      }
    } else {
      text += std::string("0") + decimal_separator +
              std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
  } else {
    text += digits[0];
    if (digits.size() > 1) text += decimal_separator + digits.substr(1);
    text += "E" + std::to_string(exponent);
  }
  return text;
}

}  // namespace

Cp1251Text FormatGeneral15(double value, char decimal_separator) {
  return Cp1251Text::FromBytes(GeneralText(value, decimal_separator));
}

std::string ShortestRealText(double value, std::size_t max_width) {
  if (!std::isfinite(value)) {
    throw std::invalid_argument("A value that is not a finite number has no text form");
  }
  std::array<char, 400> buffer;  // the shortest fixed form of the largest double has 309 digits
  char* const begin = buffer.data();
  char* const end = begin + buffer.size();
  auto result = std::to_chars(begin, end, value, std::chars_format::fixed);
  if (result.ec == std::errc() && static_cast<std::size_t>(result.ptr - begin) <= max_width) {
    return {begin, result.ptr};
  }
  result = std::to_chars(begin, end, value, std::chars_format::scientific);
  return {begin, result.ptr};
}

std::optional<std::string> RealTextForWidth(double value, std::size_t width) {
  std::string text = ShortestRealText(value, width);
  if (text.size() <= width) return text;
  std::array<char, 64> buffer;
  for (int digits = 16; digits >= 1; --digits) {
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, digits);
    if (static_cast<std::size_t>(result.ptr - buffer.data()) <= width) {
      return std::string(buffer.data(), result.ptr);
    }
  }
  return std::nullopt;
}

std::optional<double> ParseRealText(std::string_view text) {
  // from_chars takes a minus sign but no plus sign; a plus must not be followed by a sign.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* const end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
  // Out of range (overflow, or a non-zero value below the smallest double) is refused.
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace znt
