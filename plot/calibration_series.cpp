/*
 * Turns a measured table, with or without its analysis, into the points, bands, line segments,
 * texts and axis ranges that a plot can draw directly. Both builders add the points first and then
 * derive the ranges from what the series holds. With an analysis the order matters: marker and
 * dead zone must be set before the ranges, and the lines are cut to the finished speed range.
 * Points are left sorted by record, which the lookup by record depends on.
 */
#include "plot/calibration_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/analysis_text.h"

namespace znt {
namespace {

constexpr double kBonferroniLevel = 0.05;

// Collects the smallest and largest finite value. It starts inverted, so it counts as empty until
// the first finite value arrives; NaN and infinities are skipped and cannot spoil an axis range.
struct Extent {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void Add(double value) {
    if (!std::isfinite(value)) return;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  bool Empty() const { return !(low <= high); }
};

// The extent with a margin of 6 % each side, so that no point sits on the frame; an
// empty or single-valued extent gets a unit around it.
PlotSpan Padded(const Extent& extent, PlotSpan fallback, double share = 0.06) {
  if (extent.Empty()) return fallback;
  double margin = (extent.high - extent.low) * share;
  // 0 to 100 gets a margin of 6 and becomes -6 to 106. A single value has no width: 0 becomes -1
  // to 1, and 50 gets a tenth of itself, 45 to 55.
  if (!(margin > 0.0)) margin = extent.low == 0.0 ? 1.0 : std::abs(extent.low) * 0.1;
  return {extent.low - margin, extent.high + margin};
}

std::string ValueCaption(const std::string& unit) {
  return unit.empty() ? std::string("Значение") : "Значение, " + unit;
}

// The part of [x_low, x_high] where the line a·x + b has the sign `sign` (or is zero).
std::optional<PlotSegment> BranchSegment(const BranchLine& line, double sign, double x_low,
                                         double x_high) {
  // For a = 2, b = -4, v0 = 2 and the range -10 to 10, sign +1 gives the segment from (2, 0) to
  // (10, 16) and sign -1 the one from (-10, -24) to (2, 0).
  double low = x_low;
  double high = x_high;
  if (line.v0) {
    // The line changes sign at v0: keep the side where sign·(a·x + b) ≥ 0.
    if (line.a * sign > 0.0) {
      low = std::max(low, *line.v0);
    } else {
      high = std::min(high, *line.v0);
    }
  } else if (line.b * sign < 0.0) {
    return std::nullopt;
  }
  // Nothing is left when the wanted side lies wholly outside the range.
  if (!(low < high)) return std::nullopt;
  return PlotSegment{low, line.a * low + line.b, high, line.a * high + line.b};
}

// `diagnostics` may be null, and then no point has a residual. Otherwise it must run parallel to
// table.points, as entry i is read for point i; left_out has no entries there.
void AddPoints(CalibrationSeries& series, const MeasuredTable& table,
               const std::vector<PointDiagnostics>* diagnostics) {
  series.points.reserve(table.points.size() + table.left_out.size());
  for (std::size_t i = 0; i < table.points.size(); ++i) {
    const MeasuredPoint& measured = table.points[i];
    PlotPoint point;
    point.record = measured.record;
    point.num = measured.num;
    point.x = measured.x;
    point.y = measured.y;
    point.state = measured.in_fit ? PlotPointState::kInFit : PlotPointState::kRejected;
    if (diagnostics != nullptr) {
      const PointDiagnostics& d = (*diagnostics)[i];
      // A rejected point took no part in the fit, so its residual is the one for a prediction; a
      // fitted point uses the external one.
      point.residual = measured.in_fit ? d.external_studentized : d.prediction_studentized;
      // A missing p-value leaves the point unringed.
      point.beyond_bonferroni = d.bonferroni_p && *d.bonferroni_p < kBonferroniLevel;
    }
    series.points.push_back(point);
  }
  for (const MeasuredPoint& measured : table.left_out) {
    PlotPoint point;
    point.record = measured.record;
    point.num = measured.num;
    point.x = measured.x;
    point.y = measured.y;
    point.state = PlotPointState::kLeftOut;
    series.points.push_back(point);
  }
  // The left-out points were appended at the end; sorting puts them back among the others.
  std::sort(series.points.begin(), series.points.end(),
            [](const PlotPoint& a, const PlotPoint& b) { return a.record < b.record; });
}

// Reads the points, marker, band and dead zone, so these must be set before the call. A range
// without finite values keeps the one already in the series.
void SetRanges(CalibrationSeries& series) {
  Extent speed;
  Extent value;
  Extent residual;
  for (const PlotPoint& point : series.points) {
    speed.Add(point.x);
    value.Add(point.y);
    if (point.residual) residual.Add(*point.residual);
  }
  if (series.vpot_speed) speed.Add(*series.vpot_speed);
  if (series.vpot_band) {
    speed.Add(series.vpot_band->low);
    speed.Add(series.vpot_band->high);
  }
  if (series.dead_zone) {
    speed.Add(series.dead_zone->low);
    speed.Add(series.dead_zone->high);
  }
  value.Add(0.0);  // the zero line that −VPOT lies on stays in sight
  residual.Add(-series.residual_limit);
  residual.Add(series.residual_limit);
  series.speed_range = Padded(speed, series.speed_range);
  series.value_range = Padded(value, series.value_range);
  // With limits of -2 and 2 and no residual beyond them, the margin is 0.4 and the range -2.4 to
  // 2.4.
  series.residual_range = Padded(residual, series.residual_range, 0.1);
}

}  // namespace

CalibrationSeries PointsOnlySeries(const MeasuredTable& table, const SeriesOptions& options,
                                   std::string message) {
  CalibrationSeries series;
  series.value_caption = ValueCaption(options.value_unit);
  series.message = std::move(message);
  AddPoints(series, table, nullptr);
  SetRanges(series);
  return series;
}

CalibrationSeries BuildCalibrationSeries(const TableAnalysis& analysis,
                                         const SeriesOptions& options) {
  CalibrationSeries series;
  series.value_caption = ValueCaption(options.value_unit);
  AddPoints(series, analysis.table, &analysis.diagnostics);

  const VelocityEstimate& vpot = analysis.vpot;
  if (vpot.value) {
    // The marker is where the speed cancels the estimate: a value of 4 with an interval of 3 to 6
    // gives a marker at -4 and a band from -6 to -3.
    series.vpot_speed = -*vpot.value;
    // On the speed axis the interval of VPOT is mirrored: −high … −low.
    const std::optional<Interval> interval = vpot.fieller_95 ? vpot.fieller_95 : vpot.delta_95;
    if (interval) {
      series.vpot_band = PlotSpan{-interval->high, -interval->low};
      series.vpot_band_is_delta = !vpot.fieller_95;
    }
    series.vpot_label =
        "Vпот = " + ValueWithUncertaintyText(vpot.value, vpot.u, options.decimal_separator) +
        " м/ч";
  }
  const BranchFit& branches = analysis.branches;
  if (options.two_branches && branches.positive && branches.negative && branches.positive->v0 &&
      branches.negative->v0) {
    // Either branch may cross zero first, so the two speeds are put in order: 5 and -3 give -3 to
    // 5.
    series.dead_zone = PlotSpan{std::min(*branches.positive->v0, *branches.negative->v0),
                                std::max(*branches.positive->v0, *branches.negative->v0)};
  }
  SetRanges(series);

  // Lines span the speed range the reset view shows, so they reach −VPOT and beyond.
  const double x_low = series.speed_range.low;
  const double x_high = series.speed_range.high;
  const double a = analysis.fit.A();
  const double b = analysis.fit.B();
  series.fit_line = PlotSegment{x_low, a * x_low + b, x_high, a * x_high + b};
  if (options.two_branches) {
    if (branches.positive) {
      // Each branch is drawn only on its own side of zero, the positive one above and the negative
      // one below.
      series.positive_branch = BranchSegment(*branches.positive, 1.0, x_low, x_high);
    }
    if (branches.negative) {
      series.negative_branch = BranchSegment(*branches.negative, -1.0, x_low, x_high);
    }
  }
  return series;
}

// A binary search that needs the points sorted by record. If several share the record, the first
// is returned; an unknown record gives no index.
std::optional<std::size_t> PlotPointOfRecord(const CalibrationSeries& series, int record) {
  const auto found =
      std::lower_bound(series.points.begin(), series.points.end(), record,
                       [](const PlotPoint& point, int wanted) { return point.record < wanted; });
  if (found == series.points.end() || found->record != record) return std::nullopt;
  return static_cast<std::size_t>(found - series.points.begin());
}

}  // namespace znt
