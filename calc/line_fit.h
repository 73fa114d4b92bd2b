#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace znt {

// The sums over the points of one fitting stage, as the calculation accumulates them.
struct LineSums {
  std::int32_t n = 0;
  double x = 0.0;
  double xx = 0.0;
  double y = 0.0;
  double xy = 0.0;
  double min_x = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity();

  void Add(double point_x, double point_y) {
    ++n;
    x += point_x;
    xx += point_x * point_x;
    y += point_y;
    xy += point_x * point_y;
    if (point_x < min_x) min_x = point_x;
    if (point_x > max_x) max_x = point_x;
  }
};

// The calculation's least-squares line from raw sums:
// A = (nΣxy − ΣxΣy) / Den, B = (ΣyΣx² − ΣxΣxy) / Den, Den = nΣx² − ΣxΣx.
// `one_speed` when every point has the same X (then nothing else is computed). A and B are
// computed only when Den is finite and positive, otherwise they are NaN: points at distinct
// speeds give Den > 0 in exact arithmetic, so Den <= 0 means rounding ate their differences.
struct RawSumLine {
  bool one_speed = false;
  double den = std::numeric_limits<double>::quiet_NaN();
  double a = std::numeric_limits<double>::quiet_NaN();  // slope, value units per m/h
  double b = std::numeric_limits<double>::quiet_NaN();  // intercept, value units
};
RawSumLine FitRawSums(const LineSums& sums);

// A point of a line fit: speed X (m/h) and value Y.
struct LinePoint {
  double x;
  double y;
};

// The least-squares line from two-pass centred sums, the numerically stable form:
// x̄, ȳ, Sxx = Σ(x − x̄)², Sxy = Σ(x − x̄)(y − ȳ), Syy = Σ(y − ȳ)², A = Sxy / Sxx, B = ȳ − A·x̄.
struct CentredLine {
  std::size_t n = 0;
  double mean_x = 0.0;
  double mean_y = 0.0;
  double sxx = 0.0;
  double sxy = 0.0;
  double syy = 0.0;
  double a = 0.0;
  double b = 0.0;
};
// nullopt for fewer than two points or when all of them share one speed.
std::optional<CentredLine> FitCentred(const std::vector<LinePoint>& points);

}  // namespace znt
