/*
 * Checks the rejection threshold against a table: 0 below four points, rising values from 4 to 16
 * points, and a constant 2.4 above that.
 */
#include "calc/gamma_criterion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace znt {
namespace {

TEST(GammaCriterionTest, ThresholdForEveryNumberOfPoints) {
  struct Case {
    std::int32_t n;
    double gamma;
  };
  // Both ends of the int32 range are included, so a negative or huge count must still get a
  // defined threshold.
  const Case cases[] = {{std::numeric_limits<std::int32_t>::min(), 0.0},
                        {-1, 0.0},
                        {0, 0.0},
                        {3, 0.0},
                        {4, 1.15},
                        {5, 1.46},
                        {6, 1.67},
                        {7, 1.82},
                        {8, 1.94},
                        {9, 2.03},
                        {10, 2.11},
                        {11, 2.18},
                        {12, 2.23},
                        {13, 2.29},
                        {14, 2.33},
                        {15, 2.37},
                        {16, 2.4},
                        {17, 2.4},
                        {1000000, 2.4},
                        {std::numeric_limits<std::int32_t>::max(), 2.4}};
  // Equality is exact: GammaCriterion must return the very double that the literal gives.
  for (const Case& c : cases) EXPECT_EQ(GammaCriterion(c.n), c.gamma) << "n = " << c.n;
}

}  // namespace
}  // namespace znt
