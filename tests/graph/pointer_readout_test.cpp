/*
 * Checks the text shown for a pointer position, which is the pixel mapping run backwards: margin
 * and shift are taken off and the rest is divided by the scale. A scale of 0 stands for an axis
 * that is not set, and its number is then left out.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "graph/graph_view.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::Cp;
using testing::CpText;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

GraphView View(double scale_x, double scale_y, std::int32_t shift_x, std::int32_t shift_y) {
  GraphView view;
  view.ScaleX = scale_x;
  view.ScaleY = scale_y;
  view.ShiftX = shift_x;
  view.ShiftY = shift_y;
  return view;
}

TEST(PointerReadout, ShowsSpeedAndValueOnlyForTheScalesThatAreSet) {
  const struct {
    const char* name;
    GraphView view;
    std::int32_t x, y, h;
    const char* expected;  // UTF-8
  } cases[] = {
      {"before any drawing", GraphView{}, 100, 100, 300, "..."},
      {"empty table drawn", View(1, 1, 0, 0), 100, 100, 300, "V=75.0  Знач.=175.000"},
      {"origin pixel", View(2.5, 4, 10, 20), 35, 155, 200, "V=0.0  Знач.=0.000"},
      {"left of and below the origin", View(2.5, 4, 10, 20), 30, 165, 200, "V=-2.0  Знач.=-2.500"},
      {"picture 50 pixels wide", View(0, 4, 0, 20), 10, 100, 200, "...  Знач.=13.750"},
      {"picture 50 pixels high", View(2.5, 0, 10, 0), 60, 0, 200, "V=10.0"},
      {"height setting not a number", View(1, 1, 0, 0), 100, 100, 0, "V=75.0  Знач.=-125.000"},
      {"fractional scale", View(227.27272727272725, 136.36363636363635, 0, 0), 26, 174, 200,
       "V=0.0  Знач.=0.007"},
      {"extreme pixel positions", View(1, 1, kMax, kMax), kMin, kMax, kMin,
       "V=-4294967320.0  Знач.=-6442450967.000"},
  };
  // For the pixel (30, 165) the speed is (30 - 25 - 10) / 2.5 = -2.0 and the value (200 - 25 - 20
  // - 165) / 4 = -2.5. Speed has one decimal, value three. In the extreme case the differences
  // pass 32 bits, so they must be formed in a wider type.
  for (const auto& c : cases) {
    EXPECT_EQ(PointerReadout(c.x, c.y, c.view, c.h).Bytes(), Cp(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace znt
