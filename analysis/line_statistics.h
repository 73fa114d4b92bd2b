#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "calc/line_fit.h"

namespace znt {

// The least-squares line through points and its regression statistics (two-pass centred
// sums). Quantities that need a residual degree of freedom or a scatter are nullopt where
// they are undefined.
struct LineStatistics {
  CentredLine line;                   // n, x̄, ȳ, Sxx, Sxy, Syy, A, B
  int dof = 0;                        // ν = n − 2
  double ssr = 0.0;                   // Σ eᵢ²
  std::optional<double> residual_sd;  // s = √(SSR / ν), ν ≥ 1
  std::optional<double> se_a;         // s / √Sxx
  std::optional<double> se_b;         // s·√(1/n + x̄²/Sxx)
  std::optional<double> cov_ab;       // −x̄·s² / Sxx
  std::optional<double> r_squared;    // 1 − SSR / Syy, Syy > 0
  // Every residual lies within the rounding of its own terms: the points are on the line,
  // s counts as zero and nothing may be divided by it.
  bool on_line = false;

  double A() const { return line.a; }
  double B() const { return line.b; }
  std::size_t N() const { return line.n; }
  // The leverage of a point at speed x: 1/n + (x − x̄)²/Sxx.
  double Leverage(double x) const;
  // The residual y − (A·x + B).
  double Residual(const LinePoint& point) const { return point.y - (line.a * point.x + line.b); }
};

// nullopt for fewer than two points or when they all share one speed.
std::optional<LineStatistics> FitLineStatistics(const std::vector<LinePoint>& points);

}  // namespace znt
