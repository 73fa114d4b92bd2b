#include "core/text_routines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <utility>

namespace znt {
namespace {

constexpr char kBlank = ' ';
constexpr std::int32_t kMaxPadWidth = 255;
// Callers pass at most 8 decimals; the texts are meant to stay within 255 characters.
constexpr std::int32_t kMaxDecimals = 255;

// Decimal text of a non-negative finite double with `precision` digits after the point
// (none and no point for 0), correctly rounded, ties to even.
std::string FixedDigits(double magnitude, int precision) {
  std::array<char, 400> buffer;  // the largest double has 309 integer digits
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::fixed, precision);
  return {buffer.data(), result.ptr};
}

// The exact-enough decimal expansion that FormatFixed rounds from: 17 decimals below 10,
// otherwise 18 significant digits (all integer digits from 10^18 on).
std::string WorkingExpansion(double magnitude) {
  if (magnitude < 10.0) return FixedDigits(magnitude, 17);
  const std::size_t integer_digits = FixedDigits(std::floor(magnitude), 0).size();
  const int decimals = integer_digits >= 18 ? 0 : static_cast<int>(18 - integer_digits);
  return FixedDigits(magnitude, decimals);
}

// Adds one unit in the last place of a string of decimal digits, with carries.
void IncrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Rounds "iii[.fff]" to `decimals` decimals half away from zero and lays it out.
std::string RoundExpansion(const std::string& expansion, std::size_t decimals) {
  const std::size_t point = expansion.find('.');
  std::string integer = expansion.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : expansion.substr(point + 1);
  if (fraction.size() > decimals) {
    const bool round_up = fraction[decimals] >= '5';
    fraction.resize(decimals);
    if (round_up) {
      std::string kept = integer + fraction;
      IncrementDigits(kept);
      integer = kept.substr(0, kept.size() - decimals);
      fraction = kept.substr(kept.size() - decimals);
    }
  } else {
    fraction.append(decimals - fraction.size(), '0');
  }
  return decimals == 0 ? integer : integer + "." + fraction;
}

// d.ddddddddddddddddd, "E", the exponent's sign and four digits. The 17 significant digits
// of a correct rounding identify every double; the 18th digit is written as 0, so that 10^40
// reads 1.00000000000000000E+0040 and not with the binary error of the stored value.
std::string ExponentForm(double magnitude) {
  std::array<char, 64> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::scientific, 16);
  const std::string text(buffer.data(), result.ptr);  // e.g. "1.0000000000000000e+40"
  const std::size_t e = text.find('e');
  const char exponent_sign = text[e + 1];
  std::string exponent = text.substr(e + 2);
  if (exponent.size() < 4) exponent.insert(0, 4 - exponent.size(), '0');
  return text.substr(0, e) + "0E" + exponent_sign + exponent;
}

}  // namespace

void TrimSpaces(std::string& utf8) {
  const std::size_t last = utf8.find_last_not_of(kBlank);
  utf8.erase(last == std::string::npos ? 0 : last + 1);
  utf8.erase(0, std::min(utf8.find_first_not_of(kBlank), utf8.size()));
}

void TrimRightSpaces(Cp1251Text& text) {
  std::string& bytes = text.MutableBytes();
  const std::size_t last = bytes.find_last_not_of(kBlank);
  bytes.erase(last == std::string::npos ? 0 : last + 1);
}

void TrimLeftSpaces(Cp1251Text& text) {
  std::string& bytes = text.MutableBytes();
  bytes.erase(0, std::min(bytes.find_first_not_of(kBlank), bytes.size()));
}

void TrimSpaces(Cp1251Text& text) {
  TrimRightSpaces(text);
  TrimLeftSpaces(text);
}

void AssignTrimmed(const Cp1251Text& source, Cp1251Text& destination) {
  destination = source;
  TrimSpaces(destination);
}

Cp1251Text FormatFixed(double value, std::int32_t decimals) {
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  std::string text = negative ? "-" : "";
  if (std::isnan(value)) {
    text += "NAN";
  } else if (std::isinf(value)) {
    text += "INF";
  } else if (magnitude >= std::ldexp(1.0, 120)) {
    text += ExponentForm(magnitude);
  } else {
    const auto places = static_cast<std::size_t>(std::clamp(decimals, 0, kMaxDecimals));
    text += RoundExpansion(WorkingExpansion(magnitude), places);
  }
  return Cp1251Text::FromBytes(std::move(text));
}

void UpCaseRusChar(char& character) {
  const auto byte = static_cast<unsigned char>(character);
  unsigned char upper = byte;
  if (byte >= 224 || (byte >= 'a' && byte <= 'z')) {  // а..я and a..z
    upper = static_cast<unsigned char>(byte - 32);
  } else if (byte == 184) {  // ё
    upper = 168;
  }
  character = static_cast<char>(upper);
}

void UpperCaseRus(Cp1251Text& text) {
  for (char& character : text.MutableBytes()) UpCaseRusChar(character);
}

void PadText(Cp1251Text& text, char pad, std::int32_t width, bool at_end) {
  if (width > kMaxPadWidth) return;
  const auto length = static_cast<std::int64_t>(text.size());
  if (length >= width) return;
  const auto count = static_cast<std::size_t>(width - length);
  if (at_end) {
    text.MutableBytes().append(count, pad);
  } else {
    text.MutableBytes().insert(0, count, pad);
  }
}

void AlignText(Cp1251Text& text, std::int32_t width, std::uint8_t mode) {
  if (width > kMaxPadWidth) return;
  if (mode == kAlignLeft) {
    PadText(text, kBlank, width, true);
  } else if (mode == kAlignCentre) {
    const auto length = static_cast<std::int64_t>(text.size());
    if (length < width) {
      text.MutableBytes().insert(0, static_cast<std::size_t>((width - length) / 2), kBlank);
      PadText(text, kBlank, width, true);
    }
  } else {
    PadText(text, kBlank, width, false);
  }
}

void AssignAligned(const Cp1251Text& source, std::int32_t width, std::uint8_t mode,
                   Cp1251Text& destination) {
  destination = source;
  AlignText(destination, width, mode);
}

bool IsNumericText(const Cp1251Text& text) {
  std::string numeral = text.Bytes();
  TrimSpaces(numeral);
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto is_sign = [](char c) { return c == '+' || c == '-'; };
  std::size_t pos = 0;
  const std::size_t end = numeral.size();
  if (pos < end && is_sign(numeral[pos])) ++pos;
  if (pos == end) return false;  // empty, or a sign alone
  while (pos < end && is_digit(numeral[pos])) ++pos;
  if (pos < end && numeral[pos] == '.') {
    ++pos;
    while (pos < end && is_digit(numeral[pos])) ++pos;
  }
  if (pos < end && (numeral[pos] == 'E' || numeral[pos] == 'e')) {
    ++pos;
    if (pos < end && is_sign(numeral[pos])) ++pos;
    const std::size_t exponent_start = pos;
    while (pos < end && is_digit(numeral[pos])) ++pos;
    if (pos == exponent_start) return false;
  }
  return pos == end;
}

}  // namespace znt
