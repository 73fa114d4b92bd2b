// The two fits of calc/line_fit: the calculation's raw sums and the centred two-pass form.
#include "calc/line_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace znt {
namespace {

LineSums SumsOf(const std::vector<LinePoint>& points) {
  LineSums sums;
  for (const LinePoint& p : points) sums.Add(p.x, p.y);
  return sums;
}

TEST(LineFit, BothFormsAgreeOnTheWorkedExample) {
  const std::vector<LinePoint> points = {{10, 25}, {20, 44}, {30, 66}, {50, 105}, {60, 124}};
  const RawSumLine raw = FitRawSums(SumsOf(points));
  const auto centred = FitCentred(points);
  ASSERT_TRUE(centred);
  EXPECT_FALSE(raw.one_speed);
  EXPECT_NEAR(raw.a, 428.0 / 215.0, 1e-13);
  EXPECT_NEAR(raw.b, 220.0 / 43.0, 1e-12);
  EXPECT_NEAR(centred->a, 428.0 / 215.0, 1e-13);
  EXPECT_NEAR(centred->b, 220.0 / 43.0, 1e-12);
  EXPECT_DOUBLE_EQ(centred->sxx, 1720.0);
}

// Speeds that differ by little against their size: the raw sums lose them (Den <= 0, no
// line), the centred sums keep them.
TEST(LineFit, RawSumsLoseCloseSpeedsWhereCentredSumsDoNot) {
  const std::vector<LinePoint> points = {{1e8 + 1, 1}, {1e8 + 1, 2}, {1e8 + 1, 3}, {1e8 + 2, 5}};
  const RawSumLine raw = FitRawSums(SumsOf(points));
  EXPECT_FALSE(raw.one_speed);
  EXPECT_LE(raw.den, 0.0);
  EXPECT_TRUE(std::isnan(raw.a) && std::isnan(raw.b));
  const auto centred = FitCentred(points);
  ASSERT_TRUE(centred);
  EXPECT_NEAR(centred->a, 3.0, 1e-6);
}

TEST(LineFit, OneSpeedHasNoLine) {
  const std::vector<LinePoint> points = {{0.1, 1}, {0.1, 2}, {0.1, 4}};
  EXPECT_TRUE(FitRawSums(SumsOf(points)).one_speed);
  EXPECT_FALSE(FitCentred(points));
  EXPECT_FALSE(FitCentred({{1, 1}}));
}

}  // namespace
}  // namespace znt
