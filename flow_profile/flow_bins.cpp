// The bins of a flow profile: each pass's counted samples summed per bin in one walk, then
// the station method (the analysis's line statistics and velocity) on every bin's points.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "analysis/line_statistics.h"
#include "analysis/velocity_estimate.h"
#include "core/number_text.h"
#include "errors/operator_error.h"
#include "flow_profile/flow_profile.h"

namespace znt {
namespace {

constexpr std::size_t kNumberWidth = 400;

// Settings can bring NaN or an infinity into an error message; both are shown as words, and only
// finite values reach ShortestRealText.
std::string Number(double value) {
  return std::isfinite(value) ? ShortestRealText(value, kNumberWidth) : std::string("not a number");
}

// The bins' positions: J = max(1, ⌈(base − top) / Δ⌉), bin j = [top + jΔ, top + (j+1)Δ),
// the last one closed at base.
struct BinGrid {
  double top = 0.0;
  double base = 0.0;
  double step = 0.0;
  std::size_t count = 1;

  // ⌊(z − top) / Δ⌋ for z in [top, base], the last bin for z = base.
  std::uint32_t BinOf(double z) const {
    const double k = std::floor((z - top) / step);
    // Clamping as a double comes before the cast, so the cast value is in range. With top 100,
    // base 101 and step 0.25 there are 4 bins: z = 100.6 gives floor(2.4) = 2, while z = 101 gives
    // 4, which is not below 3 and so falls into bin 3.
    if (!(k < static_cast<double>(count - 1))) return static_cast<std::uint32_t>(count - 1);
    return static_cast<std::uint32_t>(std::max(k, 0.0));
  }
  // Edges are multiplied out from the top, not added up step by step, so rounding errors do not
  // pile up over many bins. Base(j) is the very same number as Top(j + 1), which leaves no gap
  // between neighbours.
  double Top(std::size_t j) const { return top + static_cast<double>(j) * step; }
  double Base(std::size_t j) const { return j + 1 == count ? base : Top(j + 1); }
};

// The smallest and largest index value of all passes.
DepthInterval IndexRange(const std::vector<FlowPass>& passes) {
  // Starts inverted, so that any number replaces both ends. NaN fails both comparisons and is
  // passed over; if nothing is found, top stays above base, which MakeGrid takes as the sign of no
  // data.
  DepthInterval range{std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity()};
  for (const FlowPass& pass : passes) {
    for (const double z : pass.depth) {
      if (z < range.top) range.top = z;
      if (z > range.base) range.base = z;
    }
  }
  return range;
}

BinGrid MakeGrid(const std::vector<FlowPass>& passes, const FlowProfileSettings& settings) {
  if (passes.empty()) throw OperatorError("no passes", "нет ни одного прохода");
  if (!(std::isfinite(settings.step) && settings.step > 0.0)) {
    throw OperatorError("the step must be a positive number, not " + Number(settings.step),
                        "шаг должен быть положительным числом, а не " + Number(settings.step));
  }
  BinGrid grid;
  grid.step = settings.step;
  // The passes are scanned only when a limit is missing, and a limit that was given still wins
  // over the scanned one. With both given, passes without any index value are accepted and simply
  // leave the bins without points.
  if (!settings.top || !settings.base) {
    const DepthInterval range = IndexRange(passes);
    if (!(range.top <= range.base)) {
      throw OperatorError("the passes hold no index value to take the interval from",
                          "в проходах нет ни одного значения индекса, чтобы взять интервал");
    }
    grid.top = settings.top.value_or(range.top);
    grid.base = settings.base.value_or(range.base);
  } else {
    grid.top = *settings.top;
    grid.base = *settings.base;
  }
  // Also catches one given limit that lies outside the data: top 2000 with a deepest sample at
  // 1500 is refused here.
  if (!(std::isfinite(grid.top) && std::isfinite(grid.base) && grid.top <= grid.base)) {
    throw OperatorError("the top " + Number(grid.top) + " lies below the base " +
                            Number(grid.base) + " (top <= base)",
                        "кровля " + Number(grid.top) + " ниже подошвы " + Number(grid.base) +
                            " (кровля <= подошва)");
  }
  // An interval of zero height gives ceil(0) = 0, raised to one bin. The limit is checked while
  // the count is still a double, because a tiny step can make it infinite or too large to convert
  // to an integer.
  const double bins = std::max(1.0, std::ceil((grid.base - grid.top) / grid.step));
  if (!(bins <= static_cast<double>(kMaxFlowBins))) {
    const std::string count = std::isfinite(bins) ? Number(bins) : std::string("too many");
    throw OperatorError(
        "the step " + Number(grid.step) + " gives " + count + " bins over [" + Number(grid.top) +
            ", " + Number(grid.base) + "], more than " + std::to_string(kMaxFlowBins),
        "шаг " + Number(grid.step) + " даёт " + count + " интервалов на [" + Number(grid.top) +
            ", " + Number(grid.base) + "], больше " + std::to_string(kMaxFlowBins));
  }
  grid.count = static_cast<std::size_t>(bins);
  return grid;
}

// One walk over the pass's samples: the sums of its counted samples, then their means, bin
// by bin in ascending order. Samples in index order give each bin's sums in one run; others
// are put in order afterwards, each bin's runs added in the order of the samples.
std::vector<BinPoint> SumPass(const FlowPass& pass, const BinGrid& grid, FlowPassSummary& summary) {
  std::vector<BinPoint> sums;
  bool in_order = true;
  double speed_total = 0.0;
  const std::size_t size = std::min({pass.depth.size(), pass.speed.size(), pass.value.size()});
  for (std::size_t i = 0; i < size; ++i) {
    const double z = pass.depth[i];
    const double v = pass.speed[i];
    const double y = pass.value[i];
    // A sample counts only with all three values present. A NaN depth needs no test of its own: it
    // fails the range comparison.
    if (!(z >= grid.top && z <= grid.base) || std::isnan(v) || std::isnan(y)) continue;
    const std::uint32_t bin = grid.BinOf(z);
    if (sums.empty() || sums.back().bin != bin) {
      // Must look at the previous run before the new one is pushed. Bins 0, 0, 1, 1, 0 make the
      // runs 0, 1, 0, and the last one clears the flag for good; a pass logged upwards clears it
      // at its second bin.
      in_order = in_order && (sums.empty() || sums.back().bin < bin);
      sums.push_back({bin, 0, 0.0, 0.0});
    }
    BinPoint& last = sums.back();
    ++last.samples;
    last.speed += v;
    last.value += y;
    ++summary.samples;
    speed_total += v;
  }
  // The mean is over samples, not over bins; a pass with no counted sample keeps an empty speed.
  if (summary.samples > 0) summary.speed = speed_total / static_cast<double>(summary.samples);
  if (!in_order) {
    // Stability keeps runs of one bin in sample order, so the floating-point sums do not depend on
    // how the sort treats equal keys.
    std::stable_sort(sums.begin(), sums.end(),
                     [](const BinPoint& a, const BinPoint& b) { return a.bin < b.bin; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < sums.size(); ++i) {
      // Merges in place: `kept` never overtakes `i`, so no unread entry is overwritten. Sorted
      // runs 0, 0, 1 end as two entries.
      if (kept > 0 && sums[kept - 1].bin == sums[i].bin) {
        sums[kept - 1].samples += sums[i].samples;
        sums[kept - 1].speed += sums[i].speed;
        sums[kept - 1].value += sums[i].value;
      } else {
        sums[kept++] = sums[i];
      }
    }
    sums.resize(kept);
  }
  sums.shrink_to_fit();
  // Until here speed and value are sums, which is what lets runs be merged by plain addition. Each
  // entry was opened for a counted sample, so the divisor is at least 1.
  for (BinPoint& point : sums) {
    point.speed /= static_cast<double>(point.samples);
    point.value /= static_cast<double>(point.samples);
  }
  return sums;
}

// The line through the bin's points, its velocity, flag and flow rate.
void FitBin(const std::vector<LinePoint>& points, const FlowProfileSettings& settings,
            FlowBin& bin) {
  bin.n = points.size();
  // Each pass gives one point however many samples it has here. Two points always lie exactly on a
  // line and would say nothing about the scatter, so three are needed.
  if (points.size() < 3) {
    bin.flag = BinFlag::kFew;
    return;
  }
  const std::optional<LineStatistics> stats = FitLineStatistics(points);
  if (!stats) {
    bin.flag = BinFlag::kFlat;  // one speed: Sxx = 0
    return;
  }
  bin.a = stats->A();
  bin.b = stats->B();
  bin.r2 = stats->r_squared;
  // VPOT is B / A, so a zero slope must stop here. Such a bin keeps its line and r2, unlike one
  // without statistics.
  if (stats->A() == 0.0) {
    bin.flag = BinFlag::kFlat;
    return;
  }
  const VelocityEstimate velocity = EstimateVelocity(*stats);
  bin.vpot = velocity.value;
  bin.u = velocity.u;
  // A poor bin still gets its velocity and flow rate; only the flag differs. With the default
  // limit 0.95, an r2 of 0.94 is poor, 0.95 is ok, and an absent r2 counts as ok.
  bin.flag = bin.r2 && *bin.r2 < settings.min_r2 ? BinFlag::kPoor : BinFlag::kOk;
  if (settings.pipe) {
    const FlowRate rate = ComputeFlowRate(*settings.pipe, bin.vpot, bin.u);
    bin.q = rate.q_m3_day;
    bin.u_q = rate.u_q_m3_day;
  }
}

}  // namespace

const char* BinFlagName(BinFlag flag) {
  switch (flag) {
    case BinFlag::kOk:
      return "ok";
    case BinFlag::kPoor:
      return "poor";
    case BinFlag::kFlat:
      return "flat";
    case BinFlag::kFew:
      return "few";
  }
  return "";
}

FlowProfile ComputeFlowProfile(const std::vector<FlowPass>& passes,
                               const FlowProfileSettings& settings) {
  const BinGrid grid = MakeGrid(passes, settings);
  if (settings.pipe) {
    try {
      // A trial call without a velocity, made for its checks of the pipe inputs alone: bad ones
      // are reported to the operator before any sample is summed.
      ComputeFlowRate(*settings.pipe, std::nullopt, std::nullopt);
    } catch (const std::invalid_argument& error) {
      throw OperatorError(error.what());
    }
  }
  FlowProfile profile;
  profile.top = grid.top;
  profile.base = grid.base;
  profile.step = grid.step;

  std::vector<std::vector<BinPoint>>& sums = profile.points;
  sums.reserve(passes.size());
  for (const FlowPass& pass : passes) {
    FlowPassSummary summary;
    summary.file = pass.file;
    sums.push_back(SumPass(pass, grid, summary));
    profile.passes.push_back(std::move(summary));
  }

  profile.bins.resize(grid.count);
  // One cursor per pass. Points ascend by bin and every bin number is below the count, so a cursor
  // moves only when the loop reaches its bin, and the work grows with bins times passes, without
  // searching. A pass with points in bins 0 and 2 waits at its second point while j is 1.
  std::vector<std::size_t> next(sums.size(), 0);
  std::vector<LinePoint> line_points;
  for (std::size_t j = 0; j < grid.count; ++j) {
    FlowBin& bin = profile.bins[j];
    bin.top = grid.Top(j);
    bin.base = grid.Base(j);
    bin.depth = (bin.top + bin.base) / 2.0;
    line_points.clear();
    for (std::size_t k = 0; k < sums.size(); ++k) {
      if (next[k] == sums[k].size() || sums[k][next[k]].bin != j) continue;
      const BinPoint& point = sums[k][next[k]++];
      line_points.push_back({point.speed, point.value});
    }
    FitBin(line_points, settings, bin);
  }
  // Comes last because zones are computed from the finished bins.
  ComputeFlowZones(profile, settings.zones, settings.pipe);
  return profile;
}

std::vector<PassBinPoint> PointsOfBin(const FlowProfile& profile, std::size_t bin) {
  std::vector<PassBinPoint> found;
  for (std::size_t k = 0; k < profile.points.size(); ++k) {
    const std::vector<BinPoint>& points = profile.points[k];
    // Relies on the ascending bins that SumPass leaves. A pass without a point in the bin is left
    // out, which is why each result carries its pass index; a bin number past the end gives an
    // empty list.
    const auto at = std::lower_bound(
        points.begin(), points.end(), bin,
        [](const BinPoint& point, std::size_t wanted) { return point.bin < wanted; });
    if (at != points.end() && at->bin == bin) found.push_back({k, *at});
  }
  return found;
}

}  // namespace znt
