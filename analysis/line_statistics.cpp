#include "analysis/line_statistics.h"

#include <cmath>
#include <limits>

namespace znt {
namespace {

// A residual is rounding noise when it is within a few units in the last place of the
// terms it is computed from: y, A·x and B.
bool IsRoundingNoise(double residual, const LinePoint& point, const CentredLine& line) {
  constexpr double kUlps = 8.0;
  const double scale = std::fabs(point.y) + std::fabs(line.a * point.x) + std::fabs(line.b);
  return std::fabs(residual) <= kUlps * std::numeric_limits<double>::epsilon() * scale;
}

}  // namespace

double LineStatistics::Leverage(double x) const {
  const double dx = x - line.mean_x;
  return 1.0 / static_cast<double>(line.n) + dx * dx / line.sxx;
}

std::optional<LineStatistics> FitLineStatistics(const std::vector<LinePoint>& points) {
  const std::optional<CentredLine> line = FitCentred(points);
  if (!line) return std::nullopt;
  LineStatistics stats;
  stats.line = *line;
  stats.dof = static_cast<int>(line->n) - 2;
  stats.on_line = true;
  for (const LinePoint& point : points) {
    const double e = stats.Residual(point);
    stats.ssr += e * e;
    stats.on_line = stats.on_line && IsRoundingNoise(e, point, *line);
  }
  if (line->syy > 0.0) stats.r_squared = 1.0 - stats.ssr / line->syy;
  if (stats.dof >= 1) {
    const double s2 = stats.ssr / stats.dof;
    const auto n = static_cast<double>(line->n);
    const double s = std::sqrt(s2);
    stats.residual_sd = s;
    stats.se_a = s / std::sqrt(line->sxx);
    stats.se_b = s * std::sqrt(1.0 / n + line->mean_x * line->mean_x / line->sxx);
    stats.cov_ab = -line->mean_x * s2 / line->sxx;
  }
  return stats;
}

}  // namespace znt
