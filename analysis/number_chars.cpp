#include "analysis/number_chars.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace znt {
namespace {

// The fast way scales |v| by an exact power of ten to s = |v| * 10^k in [10^(P-1), 10^P)
// and rounds s to an integer: the P significant digits. The product is rounded once, to
// hi, and rounding keeps order: a bound or half-way point b that is itself a double (all of
// them are, below 2^52) has hi < b only when s < b, and hi > b only when s > b. So only hi
// exactly on a half-way point is undecided, and it takes the exact routine, as do a power
// of ten beyond the exact ones (10^22) and a value of P digits or more before the point.
// (hi exactly on a range bound gives the same digits whichever side s lies.)
constexpr int kMaxFastDigits = 15;  // s < 10^15 < 2^53: every integer of s is a double
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Room for "-d.dddddddddddddde-308".
constexpr std::size_t kFastBufferSize = 32;

// The decimal digits of a value rounded to P significant ones: `count` digits (trailing
// zeros included) and the decimal exponent of the first.
struct RoundedDigits {
  std::array<char, kMaxFastDigits> digits;
  int count = 0;
  int exponent = 0;
};

// floor(log10 |v|) or one less, from the binary exponent of a normal double.
int DecimalExponentEstimate(double magnitude) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int binary = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  // 78913 / 2^18 is log10(2) to 6 digits: exact floor(binary * log10(2)) for |binary| < 1100.
  return (binary * 78913) >> 18;
}

// False when the fast way cannot decide (see above).
bool RoundToDigits(double magnitude, int digits, RoundedDigits& rounded) {
  int exponent = DecimalExponentEstimate(magnitude);
  const double low = kPowersOfTen[static_cast<std::size_t>(digits - 1)];
  const double high = kPowersOfTen[static_cast<std::size_t>(digits)];
  double hi = 0.0;
  for (int attempt = 0;; ++attempt) {
    const int scale = digits - 1 - exponent;
    if (scale < 0 || scale >= static_cast<int>(kPowersOfTen.size()) || attempt == 2) return false;
    hi = magnitude * kPowersOfTen[static_cast<std::size_t>(scale)];
    if (hi >= high) {
      ++exponent;
    } else if (hi < low) {
      --exponent;
    } else {
      break;
    }
  }
  auto integer = static_cast<std::uint64_t>(hi);  // the whole part: hi is positive
  const double above_half = (hi - static_cast<double>(integer)) - 0.5;  // exact, on hi's grid
  if (above_half == 0.0) return false;  // a half-way case: the exact routine's tie rule
  if (above_half > 0.0) ++integer;
  if (integer == static_cast<std::uint64_t>(high)) {  // 99.96 -> 100.0: one digit more
    integer /= 10;
    ++exponent;
  }
  rounded.count = digits;
  rounded.exponent = exponent;
  for (int i = digits - 1; i >= 0; --i) {
    rounded.digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + integer % 10);
    integer /= 10;
  }
  return true;
}

// printf's %g layout of the rounded digits: plain decimals for exponents -4 .. digits-1,
// else d.ddde±XX; trailing zeros dropped.
char* Layout(char* out, bool negative, const RoundedDigits& rounded, int digits) {
  int count = rounded.count;
  while (count > 1 && rounded.digits[static_cast<std::size_t>(count - 1)] == '0') --count;
  const char* const d = rounded.digits.data();
  const int exponent = rounded.exponent;
  if (negative) *out++ = '-';
  if (exponent >= -4 && exponent < digits) {
    if (exponent < 0) {
      *out++ = '0';
      *out++ = '.';
      for (int i = exponent + 1; i < 0; ++i) *out++ = '0';
      std::memcpy(out, d, static_cast<std::size_t>(count));
      return out + count;
    }
    const int whole = exponent + 1;
    const int from_digits = count < whole ? count : whole;
    std::memcpy(out, d, static_cast<std::size_t>(from_digits));
    out += from_digits;
    for (int i = from_digits; i < whole; ++i) *out++ = '0';
    if (count > whole) {
      *out++ = '.';
      std::memcpy(out, d + whole, static_cast<std::size_t>(count - whole));
      out += count - whole;
    }
    return out;
  }
  *out++ = d[0];
  if (count > 1) {
    *out++ = '.';
    std::memcpy(out, d + 1, static_cast<std::size_t>(count - 1));
    out += count - 1;
  }
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) *out++ = '0';
  return std::to_chars(out, out + 3, magnitude).ptr;
}

// Below 2^53 the doubles next to a whole number w are at most 1 away, so a decimal that
// reads back to w lies within 1/2 of it, while one with fewer significant digits than w
// (its trailing zeros dropped) is at least 1 away: w's own digits are the shortest.
// to_chars writes them plain, or as d.ddde+XX when that is shorter (100000 -> "1e+05"; a
// tie stays plain).
bool WriteWhole(char*& out, double value) {
  constexpr double kExactWholes = 9007199254740992.0;  // 2^53
  const double magnitude = std::fabs(value);
  if (!(magnitude < kExactWholes) || magnitude == 0.0 || std::trunc(magnitude) != magnitude) {
    return false;
  }
  std::array<char, 20> digits;
  const char* const end = std::to_chars(digits.data(), digits.data() + digits.size(),
                                        static_cast<std::uint64_t>(magnitude))
                              .ptr;
  const int count = static_cast<int>(end - digits.data());
  int significant = count;
  while (digits[static_cast<std::size_t>(significant - 1)] == '0') --significant;
  // d[.ddd]e+XX: the exponent count - 1 is at most 15, two digits.
  const int exponent_form = significant + (significant > 1 ? 1 : 0) + 4;
  if (value < 0) *out++ = '-';
  if (count <= exponent_form) {
    std::memcpy(out, digits.data(), static_cast<std::size_t>(count));
    out += count;
    return true;
  }
  *out++ = digits[0];
  if (significant > 1) {
    *out++ = '.';
    std::memcpy(out, digits.data() + 1, static_cast<std::size_t>(significant - 1));
    out += significant - 1;
  }
  const int exponent = count - 1;
  *out++ = 'e';
  *out++ = '+';
  *out++ = static_cast<char>('0' + exponent / 10);
  *out++ = static_cast<char>('0' + exponent % 10);
  return true;
}

}  // namespace

std::to_chars_result SignificantToChars(char* first, char* last, double value, int digits) {
  // Zero, subnormals, infinities and NaN, and precisions the fast way cannot hold, go the
  // exact way.
  RoundedDigits rounded;
  if (digits < 1 || digits > kMaxFastDigits || std::fpclassify(value) != FP_NORMAL ||
      last - first < static_cast<std::ptrdiff_t>(kFastBufferSize) ||
      !RoundToDigits(std::fabs(value), digits, rounded)) {
    return std::to_chars(first, last, value, std::chars_format::general, digits);
  }
  return {Layout(first, std::signbit(value), rounded, digits), std::errc()};
}

std::to_chars_result ShortestToChars(char* first, char* last, double value) {
  char* out = first;
  if (last - first < static_cast<std::ptrdiff_t>(kFastBufferSize) || !WriteWhole(out, value)) {
    return std::to_chars(first, last, value);
  }
  return {out, std::errc()};
}

}  // namespace znt
