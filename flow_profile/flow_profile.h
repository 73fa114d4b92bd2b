#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/flow_rate.h"

namespace znt {

// One logged pass: its samples in index order as the file holds them. The three columns
// have one entry per sample; an absent value is a quiet NaN.
struct FlowPass {
  std::string file;           // the file's name (UTF-8), for outputs and errors
  std::vector<double> depth;  // the index, in the index's unit (M or FT)
  std::vector<double> speed;  // the cable speed, m/h, with the file's sign
  std::vector<double> value;  // the spinner reading, in its own unit
};

// A depth interval [top, base] in the index's unit.
struct DepthInterval {
  double top = 0.0;
  double base = 0.0;
};

// The most bins one profile may have.
inline constexpr std::size_t kMaxFlowBins = 1000000;

struct FlowProfileSettings {
  double step = 0.0;                 // Δ, the bin height, index unit
  std::optional<double> top;         // default: the smallest index value of all passes
  std::optional<double> base;        // default: the largest
  double min_r2 = 0.95;              // below it a bin is `poor`
  std::optional<PipeInputs> pipe;    // ID and VPCF: flow rates only with them
  std::vector<DepthInterval> zones;  // calculation zones, intervals of stable flow
};

enum class BinFlag { kOk, kPoor, kFlat, kFew };

// "ok", "poor", "flat", "few".
const char* BinFlagName(BinFlag flag);

// One pass's point in a bin: the means over its counted samples there. Small, so that a
// pass's points never take more memory than its samples.
struct BinPoint {
  std::uint32_t bin = 0;      // the bin's number, from 0 at the top
  std::uint32_t samples = 0;  // counted samples of the pass in the bin
  double speed = 0.0;         // mean speed, m/h
  double value = 0.0;         // mean value
};

// One depth bin [top, base): the station method on its points. Undefined values are nullopt.
struct FlowBin {
  double top = 0.0;
  double base = 0.0;
  double depth = 0.0;  // the middle
  std::size_t n = 0;   // points (passes with a counted sample in the bin)
  BinFlag flag = BinFlag::kFew;
  std::optional<double> a;     // slope, value units per m/h
  std::optional<double> b;     // intercept, value units
  std::optional<double> vpot;  // B / A, m/h
  std::optional<double> u;     // u(VPOT) by the delta method, m/h
  std::optional<double> r2;
  std::optional<double> q;    // m³/day
  std::optional<double> u_q;  // m³/day
};

// A calculation zone: the inverse-variance weighted mean of its `ok` bins with u > 0.
struct FlowZone {
  double top = 0.0;
  double base = 0.0;
  std::size_t bins = 0;  // bins that took part
  std::optional<double> vpot;
  std::optional<double> u;
  std::optional<double> q;
  std::optional<double> u_q;
};

// The interval [base of a zone, top of the next deeper zone] and its contribution.
struct FlowContribution {
  double top = 0.0;
  double base = 0.0;
  std::optional<double> dq;     // Q(shallower) − Q(deeper), m³/day
  std::optional<double> u;      // √(u²(Q₁) + u²(Q₂))
  std::optional<double> share;  // ΔQ / Q(first zone)
};

struct FlowPassSummary {
  std::string file;
  std::size_t samples = 0;      // counted samples in [top, base]
  std::optional<double> speed;  // their mean speed, m/h
};

struct FlowProfile {
  double top = 0.0;
  double base = 0.0;
  double step = 0.0;
  std::vector<FlowBin> bins;
  std::vector<std::vector<BinPoint>> points;  // each pass's points, by ascending bin
  std::vector<FlowZone> zones;                // sorted by top
  std::vector<FlowContribution> contributions;
  std::vector<FlowPassSummary> passes;
};

// The bins of [top, base] with their lines, velocities and flow rates, then the zones and
// contributions. Each pass's samples are gone through once. Throws OperatorError for a step
// that is not a positive number, top below base, more than kMaxFlowBins bins, no passes or
// no index value to take the interval from, an invalid zone, ID or VPCF.
FlowProfile ComputeFlowProfile(const std::vector<FlowPass>& passes,
                               const FlowProfileSettings& settings);

// A pass's point in one bin.
struct PassBinPoint {
  std::size_t pass = 0;
  BinPoint point;
};
// The points of bin `bin`, passes in order.
std::vector<PassBinPoint> PointsOfBin(const FlowProfile& profile, std::size_t bin);

// The zones and contributions of already computed bins (profile.bins), for new zones or
// pipe inputs without binning again. Throws OperatorError for a zone with top below base.
void ComputeFlowZones(FlowProfile& profile, const std::vector<DepthInterval>& zones,
                      const std::optional<PipeInputs>& pipe);

}  // namespace znt
