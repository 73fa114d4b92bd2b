/*
 * Fits one line to the points with positive values and another to those with negative values, then
 * combines their zero crossings into a velocity and a threshold. FitBranch picks the points by
 * sign and takes the crossing from EstimateVelocity with its sign reversed. FitBranches merges the
 * two results, or uses the only branch there is.
 */
#include "analysis/branch_fit.h"

#include <cmath>

#include "analysis/line_statistics.h"
#include "analysis/velocity_estimate.h"

namespace znt {
namespace {

std::optional<BranchLine> FitBranch(const std::vector<LinePoint>& points, bool positive) {
  std::vector<LinePoint> branch;
  for (const LinePoint& point : points) {
    if (positive ? point.y > 0.0 : point.y < 0.0) branch.push_back(point);
  }
  const std::optional<LineStatistics> stats = FitLineStatistics(branch);
  if (!stats) return std::nullopt;
  BranchLine line;
  line.n = stats->N();
  line.a = stats->A();
  line.b = stats->B();
  // V0 = −b/a is −VPOT of the branch's line; its uncertainty is that of b/a.
  const VelocityEstimate estimate = EstimateVelocity(*stats);
  if (estimate.value) line.v0 = -*estimate.value;
  line.u_v0 = estimate.u;
  return line;
}

}  // namespace

BranchFit FitBranches(const std::vector<LinePoint>& points) {
  BranchFit fit;
  fit.positive = FitBranch(points, true);
  fit.negative = FitBranch(points, false);
  const BranchLine* plus = fit.positive ? &*fit.positive : nullptr;
  const BranchLine* minus = fit.negative ? &*fit.negative : nullptr;
  if (plus && minus) {
    // If either crossing is undefined the velocity stays empty; the other branch is not used
    // alone.
    if (plus->v0 && minus->v0) {
      // Crossings at -2 and -4 give velocity 3 and threshold 1.
      fit.velocity = -(*plus->v0 + *minus->v0) / 2.0;
      fit.threshold = std::fabs(*plus->v0 - *minus->v0) / 2.0;
      if (plus->u_v0 && minus->u_v0) {
        fit.u = 0.5 * std::sqrt(*plus->u_v0 * *plus->u_v0 + *minus->u_v0 * *minus->u_v0);
      }
    }
  } else if (plus || minus) {
    const BranchLine& only = plus ? *plus : *minus;
    if (only.v0) fit.velocity = -*only.v0;
    fit.u = only.u_v0;
  }
  return fit;
}

}  // namespace znt
