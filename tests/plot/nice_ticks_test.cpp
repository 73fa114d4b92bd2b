// The ticks a person would choose (1, 2 or 5 × 10^k) for a table of ranges, and their labels.
#include "plot/nice_ticks.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <vector>

#include "plot/nice_axis_ticker.h"

namespace znt {
namespace {

// ChooseNiceTicks turns a range and a wanted number of ticks into a step, its decimals and the
// tick values; TickLabelText then writes a value with those decimals in a locale. The tests go
// from fixed ranges with known answers to a sweep over many sizes, then to input that must give no
// ticks, and end with the labels.
TEST(NiceTicks, ATableOfRanges) {
  const struct {
    double low, high;
    double step;
    int decimals;
    std::vector<double> values;
  } cases[] = {
      {0.0, 1.0, 0.2, 1, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}},
      {0.0, 7.0, 2.0, 0, {0.0, 2.0, 4.0, 6.0}},
      {-0.3, 0.3, 0.1, 1, {-0.3, -0.2, -0.1, 0.0, 0.1, 0.2, 0.3}},
      {0.0, 1000.0, 200.0, 0, {0.0, 200.0, 400.0, 600.0, 800.0, 1000.0}},
      {1e5,
       1e5 + 3,
       0.5,
       1,
       {100000.0, 100000.5, 100001.0, 100001.5, 100002.0, 100002.5, 100003.0}},
      // Reversed and single-valued ranges still give ticks around them.
      {7.0, 0.0, 2.0, 0, {0.0, 2.0, 4.0, 6.0}},
      {5.0, 5.0, 0.2, 1, {4.6, 4.8, 5.0, 5.2, 5.4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " … " << c.high);
    // Six is a wish, not a promise: 0 to 7 gives four ticks and -0.3 to 0.3 gives seven.
    const NiceTicks ticks = ChooseNiceTicks(c.low, c.high, 6);
    EXPECT_DOUBLE_EQ(ticks.step, c.step);
    EXPECT_EQ(ticks.decimals, c.decimals);
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(ticks.values.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      // The tolerance grows with the value: near 100000 it is about 1e-4, near zero 1e-9.
      EXPECT_NEAR(ticks.values[i], c.values[i], 1e-9 * (1.0 + std::abs(c.values[i])));
    }
  }
}

TEST(NiceTicks, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
  // Multiplying by 1.37 runs through fifteen powers of ten while landing on different leading
  // digits.
  for (double span = 1e-6; span < 1e9; span *= 1.37) {
    const NiceTicks ticks = ChooseNiceTicks(0.0, span, 6);
    // The small addition keeps a logarithm that falls just below a whole number from being rounded
    // down, which would turn a mantissa of 1 into 10.
    const double mantissa = ticks.step / std::pow(10.0, std::floor(std::log10(ticks.step) + 1e-12));
    EXPECT_TRUE(std::abs(mantissa - 1.0) < 1e-9 || std::abs(mantissa - 2.0) < 1e-9 ||
                std::abs(mantissa - 5.0) < 1e-9)
        << span << " gives " << ticks.step;
    EXPECT_GE(ticks.values.size(), 3u) << span;
    EXPECT_LE(ticks.values.size(), 13u) << span;
  }
}

TEST(NiceTicks, NothingForARangeThatIsNotFinite) {
  EXPECT_TRUE(ChooseNiceTicks(0.0, std::numeric_limits<double>::infinity()).values.empty());
  EXPECT_TRUE(ChooseNiceTicks(std::nan(""), 1.0).values.empty());
  // A step of zero would never advance through the range, so it must give an empty list.
  EXPECT_TRUE(MultiplesOfStep(0.0, 1.0, 0.0).empty());
}

TEST(NiceTicks, LabelsInTheLocaleWithTheStepsDecimals) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  // The sum is 0.30000000000000004 in binary; the step's single decimal hides the excess.
  EXPECT_EQ(TickLabelText(0.1 + 0.2, 1, russian), QStringLiteral("0,3"));
  // A tick meant as zero can come out as a tiny negative number, and its label must not show a
  // minus sign.
  EXPECT_EQ(TickLabelText(-1e-17, 1, russian), QStringLiteral("0,0"));
  // Russian groups thousands with a no-break space, written here as an escape because it looks
  // like a plain one.
  EXPECT_EQ(TickLabelText(100000.5, 1, russian), QString::fromUtf8("100\u00a0000,5"));
  EXPECT_EQ(TickLabelText(100000.5, 1, english), QStringLiteral("100,000.5"));
  EXPECT_EQ(TickLabelText(-200, 0, english), QStringLiteral("-200"));
}

}  // namespace
}  // namespace znt
