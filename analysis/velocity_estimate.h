#pragma once

#include <optional>

#include "analysis/line_statistics.h"

namespace znt {

struct Interval {
  double low;
  double high;
};

// The flow velocity of a line, VPOT = B / A (where the line crosses zero at −VPOT), with
// its standard uncertainty and 95 % intervals. Undefined parts are nullopt.
struct VelocityEstimate {
  std::optional<double> value;  // B / A; undefined when A = 0
  // Delta method: u² = (Var B − 2·VPOT·Cov(A,B) + VPOT²·Var A) / A².
  std::optional<double> u;
  std::optional<double> t;           // 0.975 quantile of Student's t with ν degrees of freedom
  std::optional<Interval> delta_95;  // VPOT ± t·u
  // All θ with (B − θA)² ≤ t²(Var B − 2θ·Cov + θ²·Var A); nullopt when unbounded.
  std::optional<Interval> fieller_95;
  // False when the slope is not distinguishable from zero at 95 % (or the scatter is
  // unknown): the Fieller set is then not a finite interval.
  bool fieller_bounded = false;
};

VelocityEstimate EstimateVelocity(const LineStatistics& stats);

// The 0.975 quantile of Student's t with `dof` degrees of freedom (nullopt for dof < 1).
std::optional<double> StudentT975(int dof);
// P(T > t) for Student's t with `dof` degrees of freedom.
double StudentUpperTail(int dof, double t);
// The t with P(T > t) = tail, for 0 < tail < 1.
double StudentUpperQuantile(int dof, double tail);

}  // namespace znt
