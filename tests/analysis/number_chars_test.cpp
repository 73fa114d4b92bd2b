// The fast number texts against the exact routines they stand in for: every value (and
// precision) must give the same characters.
#include "analysis/number_chars.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace znt {
namespace {

// The reference text: chars_format::general with a precision gives what printf's %g gives in the C
// locale, so 0.0001 stays plain and 0.00001 becomes 1e-05. to_chars writes no terminating zero, so
// the length comes from result.ptr. At 17 digits the longest texts, such as
// -1.2345678901234567e-308, take 24 characters, so 64 are enough.
std::string Exact(double value, int digits) {
  std::array<char, 64> text;
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                    std::chars_format::general, digits);
  return std::string(text.data(), result.ptr);
}

std::string Fast(double value, int digits) {
  std::array<char, 64> text;
  const auto result = SignificantToChars(text.data(), text.data() + text.size(), value, digits);
  // Not fatal: the caller still compares the texts, so a wrong error code and a wrong text are
  // both reported.
  EXPECT_EQ(result.ec, std::errc());
  return std::string(text.data(), result.ptr);
}

// Compares at every precision the report uses and beyond; returns the first difference.
::testing::AssertionResult SameAtEveryPrecision(double value) {
  // 17 significant digits tell any two finite doubles apart; 0.1 shows as 0.10000000000000001
  // there.
  for (int digits = 1; digits <= 17; ++digits) {
    const std::string exact = Exact(value, digits);
    const std::string fast = Fast(value, digits);
    // Characters are compared, not values: 1e+05 and 100000 read back alike but count as a
    // difference.
    if (fast != exact) {
      return ::testing::AssertionFailure() << Exact(value, 17) << " at " << digits << " digits: \""
                                           << fast << "\", exact \"" << exact << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

double FromBits(std::uint64_t bits) {
  double value = 0;
  // Copying the bytes is the defined way to reinterpret them; reading through a cast pointer would
  // break the aliasing rules. Any pattern is accepted, so subnormals, infinities and NaNs of
  // either sign come out too.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Values where a shortcut could go wrong: half-way texts whose doubles lie just above or
// below them, carries into a new power of ten, the %g switch between plain and exponent
// forms, the ends of the double range, zeros, and values that are not numbers.
TEST(SignificantDigits, EdgeValuesMatchTheExactRoutine) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // 0.125 is stored exactly, so two digits meet a true tie, which goes to the even digit: 0.12,
  // while 0.375 gives 0.38. 2.675 is stored slightly below its text, so three digits give 2.67.
  // 99.5 at two digits carries to 100, which no longer fits the plain form and becomes 1e+02.
  const std::vector<double> values = {0.0,
                                      -0.0,
                                      1.0,
                                      -1.0,
                                      0.5,
                                      0.125,
                                      0.375,
                                      2.5,
                                      1.005,
                                      2.675,
                                      0.035,
                                      0.045,
                                      1.0000005,
                                      9.5,
                                      99.5,
                                      999999.5,
                                      9.9999995,
                                      9.99999949999,
                                      0.99999999999999989,
                                      1.0000000000000002,
                                      0.1,
                                      0.2,
                                      0.30000000000000004,
                                      1.0 / 3.0,
                                      2.0 / 3.0,
                                      0.0001,
                                      0.00009999995,
                                      0.00001,
                                      0.000123456789,
                                      123456.0,
                                      1234567.0,
                                      999999.0,
                                      9999995.0,
                                      1e15,
                                      1e15 + 0.5,
                                      1e16,
                                      1e21,
                                      123456789012345678.0,
                                      9007199254740993.0,
                                      4503599627370497.5,
                                      1e-300,
                                      1e300,
                                      1e-5,
                                      5e-324,
                                      2.2250738585072014e-308,
                                      2.2250738585072009e-308,
                                      1.7976931348623157e308,
                                      -2.5700934579439254,
                                      0.0007565789473684211,
                                      -0.023255813953488372,
                                      kInf,
                                      -kInf,
                                      std::numeric_limits<double>::quiet_NaN()};
  for (const double value : values) {
    EXPECT_TRUE(SameAtEveryPrecision(value));
    // The neighbouring doubles fall just to either side of a tie or a carry. For zero they are the
    // smallest subnormals of both signs, above the largest finite double comes infinity, and a NaN
    // stays a NaN.
    EXPECT_TRUE(SameAtEveryPrecision(std::nextafter(value, kInf)));
    EXPECT_TRUE(SameAtEveryPrecision(std::nextafter(value, -kInf)));
  }
}

// Random doubles of every kind, with a fixed seed: any bit pattern; magnitudes spread evenly
// over 10^-22 .. 10^17; short decimal texts (their doubles sit on or next to half-way
// points); the doubles around half-way points of a random precision; and ratios, like the
// report's computed values.
TEST(SignificantDigits, RandomValuesMatchTheExactRoutine) {
  // One generator feeds all the loops in turn, so an extra draw in one loop changes the values of
  // those after it. The standard fixes the engine's sequence but not the distributions'
  // algorithms, so another standard library may test other values.
  std::mt19937_64 random(20261220);
  constexpr int kEach = 20000;
  for (int i = 0; i < kEach; ++i) {
    // The exponent bits are uniform too, so about 1 value in 2048 is an infinity or a NaN, some
    // ten per run. ASSERT stops at the first failure here, where the table above reports each one.
    const double value = FromBits(random());
    ASSERT_TRUE(SameAtEveryPrecision(value));
  }
  std::uniform_real_distribution<double> decades(-22.0, 17.0);
  for (int i = 0; i < kEach; ++i) {
    // Drawing the exponent rather than the value gives each of the 39 decades about 500 samples; a
    // uniform draw of the value would almost never leave the top ones.
    const double magnitude = std::pow(10.0, decades(random));
    ASSERT_TRUE(SameAtEveryPrecision(random() % 2 == 0 ? magnitude : -magnitude));
  }
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_int_distribution<int> length(1, 17);
  for (int i = 0; i < kEach; ++i) {
    std::string text;
    const int n = length(random);
    // Leading zeros are allowed: "007" with exponent -3 reads as 0.007, and a text of zeros only
    // gives 0.
    for (int d = 0; d < n; ++d) text += static_cast<char>('0' + random() % 10);
    text += "e" + std::to_string(exponent(random));
    // A nonzero value lies between 1e-30 and 1e47, well inside the double range, so std::stod has
    // no cause to throw out_of_range.
    ASSERT_TRUE(SameAtEveryPrecision(std::stod(text)));
  }
  for (int i = 0; i < kEach; ++i) {
    const int digits = 1 + static_cast<int>(random() % 15);
    const std::uint64_t grid = random() % 9000000000000000ull;
    // The appended 5 makes the half-way point: digits = 3 and a grid of 1234567 give "1235",
    // midway between 123 and 124 at three digits. A grid shorter than the wanted length is taken
    // whole.
    std::string text = std::to_string(grid).substr(0, static_cast<std::size_t>(digits)) + "5e" +
                       std::to_string(exponent(random));
    double value = std::stod(text);
    // Three steps down, then seven comparisons going up, cover the parsed double and three
    // neighbours on each side. The text ends in 5 before its exponent, so the value is positive
    // and moving towards 0.0 means moving down.
    for (int step = 0; step < 3; ++step) value = std::nextafter(value, 0.0);
    for (int step = 0; step < 7; ++step) {
      ASSERT_TRUE(SameAtEveryPrecision(value));
      value = std::nextafter(value, std::numeric_limits<double>::infinity());
    }
  }
  std::uniform_int_distribution<std::int64_t> integer(-1000000, 1000000);
  for (int i = 0; i < kEach; ++i) {
    // Drawn into a variable because it is both tested and used; a zero is replaced by 7 below,
    // which keeps the ratio finite.
    const auto denominator = static_cast<double>(integer(random));
    ASSERT_TRUE(SameAtEveryPrecision(static_cast<double>(integer(random)) /
                                     (denominator == 0.0 ? 7.0 : denominator)));
  }
}

// Without a format or precision, to_chars gives the fewest characters that read back as the same
// double, and prefers the plain form when both are equally long.
std::string ShortestExact(double value) {
  std::array<char, 64> text;
  return std::string(text.data(), std::to_chars(text.data(), text.data() + text.size(), value).ptr);
}

std::string ShortestFast(double value) {
  std::array<char, 64> text;
  const auto result = ShortestToChars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(result.ec, std::errc());
  return std::string(text.data(), result.ptr);
}

// Whole numbers, where the plain and the exponent form trade places (10000 stays plain,
// 100000 becomes 1e+05), up to and beyond 2^53, and values that are not whole.
TEST(ShortestChars, MatchesTheExactRoutine) {
  // The form depends on length, not on size alone: 120000 has 6 characters against 7 for 1.2e+05
  // and stays plain, while 12000000 has 8 against 7 and becomes 1.2e+07. From 2^53 on,
  // neighbouring doubles are 2 or more apart, so not every whole number can be stored.
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                7.0,
                                10.0,
                                60.0,
                                -60.0,
                                100.0,
                                1e4,
                                1e5,
                                -1e5,
                                1.2e5,
                                1.23e6,
                                1.2e7,
                                120000.0,
                                1e15,
                                1e16,
                                9007199254740991.0,
                                9007199254740992.0,
                                9007199254740994.0,
                                1e22,
                                0.5,
                                25.5,
                                -0.1,
                                1e-7,
                                std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 random(20261221);
  for (int i = 0; i < 20000; ++i) {
    const int zeros = static_cast<int>(random() % 16);
    // Up to five leading digits followed by 0 to 15 zeros, since the number of trailing zeros
    // decides which form is shorter.
    const auto whole = static_cast<double>(random() % 100000) * std::pow(10.0, zeros);
    values.push_back(random() % 2 == 0 ? whole : -whole);
    values.push_back(static_cast<double>(random() >> 11));                  // below 2^53
    // 54 to 56 bits remain, more than a double's 53, so the conversion may round.
    values.push_back(static_cast<double>(random() >> (8 + random() % 3)));  // 2^53 .. 2^56
    values.push_back(FromBits(random()));
  }
  for (const double value : values) {
    // Comparing texts also lets a NaN match itself, which comparing doubles would not.
    ASSERT_EQ(ShortestFast(value), ShortestExact(value)) << Exact(value, 17);
  }
}

// A buffer too small for the text fails as the exact routine does.
TEST(NumberChars, ShortBufferFailsLikeTheExactRoutine) {
  // Both texts are too long for four characters: -1.23457e-100 needs 13 and 123456 needs 6.
  std::array<char, 4> text;
  const auto fast = SignificantToChars(text.data(), text.data() + text.size(), -1.23456789e-100, 6);
  EXPECT_EQ(fast.ec, std::errc::value_too_large);
  // On this error std::to_chars returns the end of the buffer as ptr, and the fast routine must do
  // the same.
  EXPECT_EQ(fast.ptr, text.data() + text.size());
  const auto shortest = ShortestToChars(text.data(), text.data() + text.size(), 123456.0);
  EXPECT_EQ(shortest.ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace znt
