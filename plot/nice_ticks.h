#pragma once

#include <vector>

namespace znt {

// Tick marks a person would choose for an axis: a step of 1, 2 or 5 × 10^k and the
// multiples of it that lie in the range.
struct NiceTicks {
  double step = 1.0;
  int decimals = 0;            // decimal places that show every tick exactly (0 for step ≥ 1)
  int sub_ticks = 4;           // minor ticks between two major ones
  std::vector<double> values;  // ascending, each k·step for a whole k
};

// The ticks of [low, high] with about `wanted` marks (at least two when the range is not
// empty). An empty or reversed range is widened around its middle; a range that is not
// finite gives no ticks.
NiceTicks ChooseNiceTicks(double low, double high, int wanted = 6);

// The whole multiples of `step` (> 0) in [low, high], ascending.
std::vector<double> MultiplesOfStep(double low, double high, double step);

}  // namespace znt
