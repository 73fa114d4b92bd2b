// The calculation zones of a flow profile and the contributions of the intervals between
// them.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/number_text.h"
#include "errors/operator_error.h"
#include "flow_profile/flow_profile.h"

namespace znt {
namespace {

constexpr std::size_t kNumberWidth = 400;

// Infinities also come out as "not a number"; only finite values reach ShortestRealText.
std::string Number(double value) {
  return std::isfinite(value) ? ShortestRealText(value, kNumberWidth) : std::string("not a number");
}

// A zone with top equal to base passes; a NaN or infinite bound throws.
void RequireZone(const DepthInterval& zone) {
  if (std::isfinite(zone.top) && std::isfinite(zone.base) && zone.top <= zone.base) return;
  const std::string text = Number(zone.top) + ":" + Number(zone.base);
  throw OperatorError("the zone " + text + " has its top below its base (TOP <= BASE)",
                      "у зоны " + text + " кровля ниже подошвы (кровля <= подошва)");
}

// The inverse-variance weighted mean of the zone's bins (depth in [top, base], flag ok,
// u > 0): w = 1/u², v = Σw·VPOT / Σw, u = 1/√Σw.
FlowZone WeighZone(const std::vector<FlowBin>& bins, const DepthInterval& interval,
                   const std::optional<PipeInputs>& pipe) {
  FlowZone zone;
  zone.top = interval.top;
  zone.base = interval.base;
  // The binary search needs the bins in ascending depth, and so does the loop below, which stops
  // at the first bin deeper than the base.
  const auto first =
      std::lower_bound(bins.begin(), bins.end(), interval.top,
                       [](const FlowBin& bin, double top) { return bin.depth < top; });
  double weights = 0.0;
  double weighted = 0.0;
  for (auto bin = first; bin != bins.end() && bin->depth <= interval.base; ++bin) {
    // Written as !(u > 0) so that a NaN u is skipped along with zero and negative ones. A bin that
    // passes must have vpot set, since it is dereferenced below.
    if (bin->flag != BinFlag::kOk || !bin->u || !(*bin->u > 0.0)) continue;
    // Bins of VPOT 10 with u 0.1 and VPOT 12 with u 0.2 weigh 100 and 25, giving v = 1300 / 125 =
    // 10.4 and u = 1/√125 ≈ 0.089.
    const double w = 1.0 / (*bin->u * *bin->u);
    weights += w;
    weighted += w * *bin->vpot;
    ++zone.bins;
  }
  // Returning here avoids 0/0; the zone stays in the list without a flow rate.
  if (zone.bins == 0) return zone;
  zone.vpot = weighted / weights;
  zone.u = 1.0 / std::sqrt(weights);
  if (pipe) {
    const FlowRate rate = ComputeFlowRate(*pipe, zone.vpot, zone.u);
    zone.q = rate.q_m3_day;
    zone.u_q = rate.u_q_m3_day;
  }
  return zone;
}

}  // namespace

void ComputeFlowZones(FlowProfile& profile, const std::vector<DepthInterval>& zones,
                      const std::optional<PipeInputs>& pipe) {
  // All zones are checked before anything changes, so a throw leaves the profile as it was, and no
  // NaN top reaches the sort's comparison.
  for (const DepthInterval& zone : zones) RequireZone(zone);
  std::vector<DepthInterval> sorted = zones;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const DepthInterval& a, const DepthInterval& b) { return a.top < b.top; });
  profile.zones.clear();
  profile.contributions.clear();
  for (const DepthInterval& zone : sorted)
    profile.zones.push_back(WeighZone(profile.bins, zone, pipe));

  // ΔQ = Q(i) − Q(i+1), u = √(u²(Q(i)) + u²(Q(i+1))), share = ΔQ / Q(first zone).
  const std::optional<double> first_q =
      profile.zones.empty() ? std::nullopt : profile.zones.front().q;
  // Writing i + 1 < size() rather than subtracting from the unsigned size keeps an empty list from
  // wrapping around.
  for (std::size_t i = 0; i + 1 < profile.zones.size(); ++i) {
    const FlowZone& upper = profile.zones[i];
    const FlowZone& lower = profile.zones[i + 1];
    FlowContribution contribution;
    contribution.top = upper.base;
    contribution.base = lower.top;
    // WeighZone sets q and u_q together, so testing q covers both. Without both rates the interval
    // is still listed, with no dq.
    if (upper.q && lower.q) {
      contribution.dq = *upper.q - *lower.q;
      contribution.u = std::sqrt(*upper.u_q * *upper.u_q + *lower.u_q * *lower.u_q);
      // With 50 in the first zone, a drop from 30 to 20 is a share of 0.2.
      if (first_q && *first_q != 0.0) contribution.share = *contribution.dq / *first_q;
    }
    profile.contributions.push_back(contribution);
  }
}

}  // namespace znt
