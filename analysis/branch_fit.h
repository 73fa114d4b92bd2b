#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "calc/line_fit.h"

namespace znt {

// One response line of the spinner, y = a·x + b, fitted without rejection.
struct BranchLine {
  std::size_t n = 0;
  double a = 0.0;
  double b = 0.0;
  std::optional<double> v0;    // zero crossing −b/a; undefined when a = 0
  std::optional<double> u_v0;  // its delta-method uncertainty; needs three points
};

// The positive (Y > 0) and negative (Y < 0) branches; points with Y = 0 are in the dead
// zone. A branch needs points at two distinct speeds.
struct BranchFit {
  std::optional<BranchLine> positive;
  std::optional<BranchLine> negative;
  // Both branches: v = −(V0⁺ + V0⁻)/2, threshold |V0⁺ − V0⁻|/2, u = ½√(u⁺² + u⁻²).
  // One branch: v = −V0, threshold unknown.
  std::optional<double> velocity;
  std::optional<double> u;
  std::optional<double> threshold;
};

BranchFit FitBranches(const std::vector<LinePoint>& points);

}  // namespace znt
