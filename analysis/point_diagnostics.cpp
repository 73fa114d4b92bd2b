#include "analysis/point_diagnostics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/velocity_estimate.h"

namespace znt {
namespace {

constexpr double kFlagP = 0.05;

// How many fit points stand at each speed matters only as "alone at its speed while all
// the others share one": then the point has leverage exactly 1.
struct SpeedLayout {
  double first = 0.0;          // the speed of the first fit point
  double other = 0.0;          // a speed different from `first`, if any
  std::size_t at_first = 0;    // fit points at `first`
  std::size_t at_other = 0;    // fit points at `other`
  bool more_than_two = false;  // a third distinct speed exists
};

SpeedLayout LayoutOf(const std::vector<MeasuredPoint>& points) {
  SpeedLayout layout;
  bool seen_first = false;
  bool seen_other = false;
  for (const MeasuredPoint& point : points) {
    if (!point.in_fit) continue;
    if (!seen_first) {
      seen_first = true;
      layout.first = point.x;
    }
    if (point.x == layout.first) {
      ++layout.at_first;
    } else if (!seen_other || point.x == layout.other) {
      seen_other = true;
      layout.other = point.x;
      ++layout.at_other;
    } else {
      layout.more_than_two = true;
    }
  }
  return layout;
}

// Leverage 1: the other fit points all share one speed.
bool OthersShareOneSpeed(const SpeedLayout& layout, double x) {
  if (layout.more_than_two) return false;
  return (x == layout.first && layout.at_first == 1) || (x == layout.other && layout.at_other == 1);
}

// B/A of the fit without one point, by removing it from the centred sums.
std::optional<double> VelocityWithout(const LineStatistics& stats, const LinePoint& point) {
  const CentredLine& line = stats.line;
  const auto n = static_cast<double>(line.n);
  const double m = n - 1.0;
  const double dx = point.x - line.mean_x;
  const double dy = point.y - line.mean_y;
  const double sxx = line.sxx - n / m * dx * dx;
  const double sxy = line.sxy - n / m * dx * dy;
  if (!(sxx > 0.0)) return std::nullopt;
  const double a = sxy / sxx;
  const double b = (line.mean_y - dy / m) - a * (line.mean_x - dx / m);
  if (a == 0.0 || !std::isfinite(a)) return std::nullopt;
  return b / a;
}

// Below this |t| the Bonferroni p-value is exactly 1 (2n·P(T > |t|) ≥ 1), so the t
// distribution is evaluated only for the points beyond it: one quantile instead of one
// tail probability per point.
double BonferroniOneBelow(const LineStatistics& stats) {
  if (stats.dof < 2) return 0.0;
  const double tail = 1.0 / (2.0 * static_cast<double>(stats.N()));
  return tail < 1.0 ? StudentUpperQuantile(stats.dof - 1, tail) : 0.0;
}

void DiagnoseFitPoint(PointDiagnostics& d, const LineStatistics& stats, bool leverage_one,
                      double p_one_below) {
  const LinePoint xy{d.point.x, d.point.y};
  const double e = stats.Residual(xy);
  const auto n = static_cast<double>(stats.N());
  const int dof = stats.dof;
  d.residual = e;
  d.flagged = false;
  d.leverage = leverage_one ? 1.0 : std::min(stats.Leverage(xy.x), 1.0);
  if (stats.N() - 1 >= 3 && !leverage_one) d.vpot_without = VelocityWithout(stats, xy);
  const double h = *d.leverage;
  if (h >= 1.0 || !stats.residual_sd || stats.on_line) return;

  const double r = e / (*stats.residual_sd * std::sqrt(1.0 - h));
  d.studentized = r;
  d.cooks_distance = r * r * h / (2.0 * (1.0 - h));
  // The scatter of the others: zero (ν − r² = 0 up to rounding) or without a degree of
  // freedom (ν = 1) leaves the external form undefined.
  const double rest = dof - r * r;
  if (dof >= 2 && rest > 8.0 * std::numeric_limits<double>::epsilon() * dof) {
    const double t = r * std::sqrt((dof - 1.0) / rest);
    d.external_studentized = t;
    d.bonferroni_p = std::fabs(t) <= p_one_below
                         ? 1.0
                         : std::min(1.0, 2.0 * n * StudentUpperTail(dof - 1, std::fabs(t)));
  }
  d.flagged = (d.bonferroni_p && *d.bonferroni_p < kFlagP) || *d.cooks_distance > 4.0 / n;
}

void DiagnoseRejectedPoint(PointDiagnostics& d, const LineStatistics& stats) {
  const LinePoint xy{d.point.x, d.point.y};
  d.residual = stats.Residual(xy);
  if (!stats.residual_sd || stats.on_line) return;
  d.prediction_studentized =
      *d.residual / (*stats.residual_sd * std::sqrt(1.0 + stats.Leverage(xy.x)));
}

}  // namespace

std::vector<PointDiagnostics> DiagnosePoints(const std::vector<MeasuredPoint>& points,
                                             const LineStatistics& stats) {
  const SpeedLayout layout = LayoutOf(points);
  const double p_one_below = BonferroniOneBelow(stats);
  std::vector<PointDiagnostics> result;
  result.reserve(points.size());
  for (const MeasuredPoint& point : points) {
    PointDiagnostics d;
    d.point = point;
    if (point.in_fit) {
      DiagnoseFitPoint(d, stats, OthersShareOneSpeed(layout, point.x), p_one_below);
    } else {
      DiagnoseRejectedPoint(d, stats);
    }
    result.push_back(d);
  }
  return result;
}

}  // namespace znt
