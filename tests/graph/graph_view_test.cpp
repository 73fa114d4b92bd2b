/*
 * Pins the arithmetic that turns graph values into pixels: RoundEven alone, then PixelX and
 * PixelY, which scale a value, round it and add or subtract margin and shift. The expected numbers
 * fix both the tie rule and the point at which results are clamped to 32 bits.
 */
#include "graph/graph_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace znt {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(RoundEven, RoundsToNearestWithTiesToEvenAndClampsTo32Bits) {
  const struct {
    double r;
    std::int32_t expected;
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {0.5, 0},
      {-0.5, 0},
      {1.5, 2},
      {2.4999999999999996, 2},
      {-3.5, -4},
      {227.27272727272725, 227},
      {2147483646.5, 2147483646},
      {2147483647.0, kMax},
      {2147483647.5, kMax},
      {1e300, kMax},
      {std::numeric_limits<double>::infinity(), kMax},
      {-2147483648.0, kMin},
      {-2147483648.5, kMin},
      {-1e300, kMin},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::nan(""), 0},
  };
  // Ties go to the even neighbour, so 2.5 and 1.5 both give 2. Infinities clamp like large
  // numbers, and NaN gives 0.
  for (const auto& c : cases) EXPECT_EQ(RoundEven(c.r), c.expected) << c.r;
}

TEST(PixelMapping, MapsThroughScaleMarginAndShift) {
  GraphView view;
  view.ScaleX = 2.5;
  view.ScaleY = 0.5;
  view.ShiftX = 10;
  view.ShiftY = 7;
  // The origin is at 25 + 10 = 35 across and 200 - 25 - 7 = 168 down. Larger values move right and
  // up, so PixelY subtracts the scaled value.
  EXPECT_EQ(PixelX(view, 0), 35);
  EXPECT_EQ(PixelX(view, 3), 43);  // 7.5 -> 8
  EXPECT_EQ(PixelX(view, 1), 37);  // 2.5 -> 2
  EXPECT_EQ(PixelX(view, -4), 25);
  EXPECT_EQ(PixelY(view, 0, 200), 168);
  EXPECT_EQ(PixelY(view, 5, 200), 166);  // 2.5 -> 2
  EXPECT_EQ(PixelY(view, -14, 200), 175);
  EXPECT_EQ(PixelY(view, 0, 0), -32);
}

TEST(PixelMapping, PositionsBeyondThe32BitRangeAreClampedNotWrapped) {
  GraphView view;
  view.ScaleX = 1e303;
  view.ScaleY = 1e303;
  EXPECT_EQ(PixelX(view, 1), kMax);
  EXPECT_EQ(PixelX(view, -1), kMin);
  EXPECT_EQ(PixelY(view, 1, 300), kMin);
  EXPECT_EQ(PixelY(view, -1, 300), kMax);
  EXPECT_EQ(PixelX(view, 0), 25);

  // Just past the limit before the margins are added: the sum is exact, then clamped.
  view.ScaleX = 1;
  view.ScaleY = 1;
  view.MarginX = 25;
  // Clamping the product before adding the margin would give -2147483623 here.
  EXPECT_EQ(PixelX(view, -2147483658.0), -2147483633);  // -2^31 - 10 + 25
  EXPECT_EQ(PixelX(view, 2147483647.0 - 25), kMax);
  EXPECT_EQ(PixelX(view, 2147483647.0 - 24), kMax);
  view.ShiftX = kMax;
  EXPECT_EQ(PixelX(view, 1e9), kMax);
  view.ShiftY = kMin;
  // The height and the shift are both at their limits, so the sum needs more than 32 bits before
  // it is clamped.
  EXPECT_EQ(PixelY(view, 0, kMax), kMax);
  view.ShiftY = kMax;
  EXPECT_EQ(PixelY(view, 0, kMin), kMin);
}

}  // namespace
}  // namespace znt
