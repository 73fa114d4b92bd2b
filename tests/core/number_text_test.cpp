/*
 * Checks the conversions between doubles and text: a 15-digit form with a chosen decimal
 * separator, a shortest form that reads back exactly, a form squeezed into a given width, and a
 * strict parser. Nearly all tests loop over a table of inputs and stream the input into the
 * failure message, so a failing row can be found. The round-trip test ties the shortest writer to
 * the parser, so a change to either can break it.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace znt {
namespace {

TEST(FormatGeneral15Test, FifteenDigitsWithTheGivenSeparator) {
  struct Case {
    double value;
    char separator;
    const char* text;
  };
  // Fixed notation applies when the value, once rounded to 15 digits, is at least 10^-4 and below
  // 10^15. Trailing zeros are dropped, the exponent carries no plus sign or padding, and negative
  // zero loses its sign.
  const Case cases[] = {
      {2.5, ',', "2,5"},
      {2.5, '.', "2.5"},
      {0.0001, ',', "0,0001"},
      {0.00001, ',', "1E-5"},
      {0.000015, ',', "1,5E-5"},
      {1e15, ',', "1E15"},
      {0.0, ',', "0"},
      {-0.0, ',', "0"},
      {1.9628571428571428, '.', "1.96285714285714"},
      {-2.5, ',', "-2,5"},
      {100.0, ',', "100"},
      {123456789012345.0, ',', "123456789012345"},  // 15 digits, still fixed
      {1234567890123456.0, ',', "1,23456789012346E15"},
      {999999999999999.9, ',', "1E15"},          // rounds up to 10^15, so the exponent form
      {0.000099999999999999999, ',', "0,0001"},  // rounds up to 10^-4, so fixed
      {0.0000999999999999999, ',', "9,99999999999999E-5"},
      {0.1, ',', "0,1"},
      {0.3, '.', "0.3"},
      {1.0 / 3.0, ',', "0,333333333333333"},
      {-1e-300, ',', "-1E-300"},
      {1e300, '.', "1E300"},
      {4.9e-324, '.', "4.94065645841247E-324"},
      {std::numeric_limits<double>::max(), '.', "1.79769313486232E308"},
      {12.5e-3, ',', "0,0125"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatGeneral15(c.value, c.separator).Bytes(), c.text) << "value " << c.value;
  }
}

TEST(ShortestRealTextTest, FixedWhenShortEnoughElseExponent) {
  struct Case {
    double value;
    std::size_t max_width;
    const char* text;
  };
  // The width chooses the notation and does not cap the length. 1e20 needs 21 characters in fixed
  // form, so width 24 keeps it fixed and width 20 does not. At width 7, 0.000123 becomes 1.23e-04,
  // which is itself 8 characters long.
  const Case cases[] = {
      {2.5, 24, "2.5"},
      {0.1, 24, "0.1"},
      {-0.0, 24, "-0"},
      {-17.0, 24, "-17"},
      {1e300, 24, "1e+300"},
      {1e20, 24, "100000000000000000000"},
      {1e20, 20, "1e+20"},
      {5e-324, 24, "5e-324"},
      {0.000123, 8, "0.000123"},
      {0.000123, 7, "1.23e-04"},
      {1.9628571428571428, 24, "1.9628571428571429"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortestRealText(c.value, c.max_width), c.text) << "value " << c.value;
  }
}

TEST(ShortestRealTextTest, ReadsBackToTheSameDouble) {
  const double values[] = {0.1 + 0.2,
                           1.0 / 3.0,
                           -2.675,
                           1e-310,
                           6.02214076e23,
                           std::numeric_limits<double>::max(),
                           std::nextafter(1.0, 2.0)};
  for (const double value : values) {
    // Width 1 forces the exponent form on these values, while 32 has room for the 24 digits of
    // 6.02214076e23. Either form must restore the exact double, so the comparison has no
    // tolerance.
    for (const std::size_t width : {std::size_t{1}, std::size_t{32}}) {
      const auto back = ParseRealText(ShortestRealText(value, width));
      // ASSERT rather than EXPECT, because dereferencing an empty optional on the next line would
      // be undefined.
      ASSERT_TRUE(back.has_value()) << value;
      EXPECT_EQ(*back, value);
    }
  }
}

TEST(ShortestRealTextTest, RefusesValuesThatAreNotFinite) {
  EXPECT_THROW(ShortestRealText(std::numeric_limits<double>::quiet_NaN(), 24),
               std::invalid_argument);
  EXPECT_THROW(ShortestRealText(-std::numeric_limits<double>::infinity(), 24),
               std::invalid_argument);
}

TEST(RealTextForWidthTest, RoundsToTheDigitsThatFitANarrowField) {
  struct Case {
    double value;
    std::size_t width;
    const char* text;  // nullptr: nothing fits
  };
  // Digits are given up only as far as the width demands: 24.0952381 is exactly 10 characters.
  // 123456 has no result at width 3, since even one digit with an exponent, 1e+05, takes 5.
  const Case cases[] = {
      {24.095238095238095, 24, "24.095238095238095"},  // fits whole
      {24.095238095238095, 10, "24.0952381"},
      {-0.5, 4, "-0.5"},
      {1e20, 10, "1e+20"},
      {123456.0, 3, nullptr},
      {-2.5, 2, "-2"},  // round-half-even of the shortest digits: -2.5 -> "-2"
  };
  for (const Case& c : cases) {
    const auto text = RealTextForWidth(c.value, c.width);
    if (c.text == nullptr) {
      EXPECT_FALSE(text.has_value()) << c.value;
    } else {
      ASSERT_TRUE(text.has_value()) << c.value;
      EXPECT_EQ(*text, c.text) << c.value << " in " << c.width;
      EXPECT_LE(text->size(), c.width);
    }
  }
}

TEST(ParseRealTextTest, ReadsDecimalNumerals) {
  struct Case {
    const char* text;
    double value;
  };
  // One side of the decimal point may be empty, but not both: the next test refuses a lone point.
  const Case cases[] = {
      {"-2.5", -2.5},
      {"+7", 7.0},
      {"1e20", 1e20},
      {".5", 0.5},
      {"5.", 5.0},
      {"0", 0.0},
      {"1E-3", 0.001},
      {"+.25e+1", 2.5},
      {"007", 7.0},
      {"4.9e-324", 4.9e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    const auto value = ParseRealText(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
  // Negative zero compares equal to 0.0, so the table above could not notice a lost sign.
  const auto negative_zero = ParseRealText("-0");
  ASSERT_TRUE(negative_zero.has_value());
  EXPECT_TRUE(std::signbit(*negative_zero));
}

TEST(ParseRealTextTest, RefusesAnythingElse) {
  // The numeral must fill the whole text, so a space at either end is refused. 1e400 and 1e-400
  // are well formed but out of range for a double, and are refused instead of becoming infinity or
  // zero.
  const char* const texts[] = {
      "",     "+",    "-",        ".",      " 1",     "1 ",    "1 0", "nan", "NaN", "inf",
      "-inf", "+inf", "infinity", "0x10",   "0x1p3",  "1e",    "1e+", "12a", "1,5", "+-1",
      "++1",  "--1",  "1e400",    "-1e400", "1e-400", "1.2.3", "\t1", "1\n", "e5",
  };
  for (const char* text : texts) {
    EXPECT_FALSE(ParseRealText(text).has_value()) << "text \"" << text << "\"";
  }
}

}  // namespace
}  // namespace znt
