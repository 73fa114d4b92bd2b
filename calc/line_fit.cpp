/*
 * Fits a least-squares line in two ways that share no state: from sums already accumulated, or
 * from the points themselves, means first and deviations after. When all points share one speed
 * the first sets a flag and the second returns nothing.
 */
#include "calc/line_fit.h"

#include <cmath>

namespace znt {

RawSumLine FitRawSums(const LineSums& sums) {
  RawSumLine line;
  // With no points the limits are still +inf and -inf, so this test fails; den is then 0 and a and
  // b stay NaN.
  if (sums.min_x == sums.max_x) {
    line.one_speed = true;
    return line;
  }
  const double n = sums.n;
  line.den = n * sums.xx - sums.x * sums.x;
  if (!std::isfinite(line.den) || line.den <= 0.0) return line;
  line.a = (n * sums.xy - sums.x * sums.y) / line.den;
  line.b = (sums.y * sums.xx - sums.x * sums.xy) / line.den;
  return line;
}

std::optional<CentredLine> FitCentred(const std::vector<LinePoint>& points) {
  if (points.size() < 2) return std::nullopt;
  CentredLine line;
  line.n = points.size();
  double sum_x = 0.0;
  double sum_y = 0.0;
  bool one_speed = true;
  for (const LinePoint& point : points) {
    sum_x += point.x;
    sum_y += point.y;
    one_speed = one_speed && point.x == points.front().x;
  }
  if (one_speed) return std::nullopt;
  const auto count = static_cast<double>(line.n);
  line.mean_x = sum_x / count;
  line.mean_y = sum_y / count;
  for (const LinePoint& point : points) {
    const double dx = point.x - line.mean_x;
    const double dy = point.y - line.mean_y;
    line.sxx += dx * dx;
    line.sxy += dx * dy;
    line.syy += dy * dy;
  }
  // Distinct speeds whose squared differences underflow count as one speed.
  if (!(line.sxx > 0.0)) return std::nullopt;
  // Points (0, 1) and (2, 5) have means 1 and 3, sxx 2 and sxy 4, so a = 2 and b = 1.
  line.a = line.sxy / line.sxx;
  line.b = line.mean_y - line.a * line.mean_x;
  return line;
}

}  // namespace znt
