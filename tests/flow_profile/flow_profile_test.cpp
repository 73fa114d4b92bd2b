// The flow profile over depth: bins, the station method per bin, zones and contributions.
#include "flow_profile/flow_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "errors/operator_error.h"

namespace znt {
namespace {

// NaN stands for an absent reading in the passes. It survives the multiplication in MakePass, so a
// NULL speed stays NULL after conversion.
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

struct Sample {
  double depth;
  double speed;  // m/min, as the worked example's LSPD
  double value;
};

FlowPass MakePass(const std::string& name, const std::vector<Sample>& samples,
                  double to_m_h = 60.0) {
  FlowPass pass;
  pass.file = name;
  for (const Sample& s : samples) {
    pass.depth.push_back(s.depth);
    pass.speed.push_back(s.speed * to_m_h);
    pass.value.push_back(s.value);
  }
  return pass;
}

// Four passes at about -30, -10, 10 and 30 m/min, sampled every 0.25 m, so a 0.5 m bin gets two
// samples per pass. The missing last speed of p4 leaves that pass one sample in the lower bin.
std::vector<FlowPass> WorkedExamplePasses() {
  return {
      MakePass(
          "p1.las",
          {{1000, -30, -0.70}, {1000.25, -29, -0.66}, {1000.5, -31, -0.71}, {1000.75, -30, -0.69}}),
      MakePass("p2.las",
               {{1000, -10, 0.12}, {1000.25, -11, 0.09}, {1000.5, -10, 0.10}, {1000.75, -9, 0.14}}),
      MakePass("p3.las",
               {{1000, 10, 0.93}, {1000.25, 10, 0.95}, {1000.5, 11, 0.96}, {1000.75, 10, 0.93}}),
      MakePass("p4.las",
               {{1000, 30, 1.72}, {1000.25, 31, 1.77}, {1000.5, 30, 1.71}, {1000.75, kNull, 1.74}}),
  };
}

// Cuts 1000 to 1001 into two bins of 0.5 m. Each zone covers exactly one bin, which lets zone
// results be compared directly with bin results.
FlowProfileSettings WorkedExampleSettings() {
  FlowProfileSettings settings;
  settings.step = 0.5;
  settings.top = 1000.0;
  settings.base = 1001.0;
  settings.pipe = PipeInputs{62.0, 0.83, std::nullopt, std::nullopt};
  settings.zones = {{1000.5, 1001.0}, {1000.0, 1000.5}};  // sorted by top in the result
  return settings;
}

// Equal to the worked example's figure as printed: within half a unit of its last digit.
void ExpectNear(std::optional<double> actual, const std::string& printed, const char* what) {
  // A fatal assertion leaves only this helper, so it guards the dereference below while the
  // calling test goes on to its next check.
  ASSERT_TRUE(actual.has_value()) << what;
  const std::size_t exponent_at = printed.find('e');
  const std::string mantissa = printed.substr(0, exponent_at);
  const int exponent =
      exponent_at == std::string::npos ? 0 : std::stoi(printed.substr(exponent_at + 1));
  // Digits after the point set the tolerance: 6.740335e-4 has six decimals and exponent -4, so the
  // allowed error is 0.5e-10; 0.5224447 has seven and no exponent, giving 0.5e-7.
  const std::size_t point = mantissa.find('.');
  const int decimals =
      point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  EXPECT_NEAR(*actual, std::stod(printed), 0.5 * std::pow(10.0, exponent - decimals)) << what;
}

TEST(FlowProfileTest, WorkedExample) {
  const FlowProfile profile = ComputeFlowProfile(WorkedExamplePasses(), WorkedExampleSettings());
  ASSERT_EQ(profile.bins.size(), 2u);
  const FlowBin& upper = profile.bins[0];
  EXPECT_EQ(upper.top, 1000.0);
  EXPECT_EQ(upper.base, 1000.5);
  EXPECT_EQ(upper.depth, 1000.25);
  // n counts the passes with a point in the bin, not the samples, of which eight lie here.
  EXPECT_EQ(upper.n, 4u);
  EXPECT_EQ(upper.flag, BinFlag::kOk);
  // The line is fitted to one mean point per pass, in m/h: (-1770, -0.68), (-630, 0.105), (600,
  // 0.94) and (1830, 1.745). Least squares gives A = 4878.975 / 7238475 = 6.740335e-4, and B =
  // 0.5275 - 7.5 · A = 0.5224447.
  ExpectNear(upper.a, "6.740335e-4", "A");
  ExpectNear(upper.b, "0.5224447", "B");
  // VPOT is B / A, so the fitted line crosses zero at a speed of -775.1020 m/h.
  ExpectNear(upper.vpot, "775.1020", "VPOT");
  ExpectNear(upper.u, "12.61529", "u");
  ExpectNear(upper.r2, "0.9998686", "R2");
  // Q is proportional to VPOT: 46.61454 / 775.1020 is 0.06014, the same ratio as in the lower bin.
  // Here u(Q) is u times that ratio, 12.61529 · 0.06014 = 0.7587.
  ExpectNear(upper.q, "46.61454", "Q");
  ExpectNear(upper.u_q, "0.758682", "u(Q)");

  const FlowBin& lower = profile.bins[1];
  EXPECT_EQ(lower.top, 1000.5);
  EXPECT_EQ(lower.base, 1001.0);
  EXPECT_EQ(lower.n, 4u);
  EXPECT_EQ(lower.flag, BinFlag::kOk);
  ExpectNear(lower.a, "6.662204e-4", "A");
  ExpectNear(lower.b, "0.5137533", "B");
  ExpectNear(lower.vpot, "771.1462", "VPOT");
  ExpectNear(lower.u, "11.73690", "u");
  ExpectNear(lower.r2, "0.9998868", "R2");
  ExpectNear(lower.q, "46.37665", "Q");
  ExpectNear(lower.u_q, "0.705856", "u(Q)");
  // Pass 4's point in the lower bin is its sample at 1000.5 alone.
  const std::vector<PassBinPoint> points = PointsOfBin(profile, 1);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[3].pass, 3u);
  EXPECT_EQ(points[3].point.samples, 1u);
  EXPECT_EQ(points[3].point.speed, 1800.0);
  EXPECT_EQ(points[3].point.value, 1.71);

  ASSERT_EQ(profile.zones.size(), 2u);
  EXPECT_EQ(profile.zones[0].top, 1000.0);
  EXPECT_EQ(profile.zones[0].bins, 1u);
  // With one bin the weighted mean is that bin's VPOT, and 1 / sqrt(1 / u²) is u again up to
  // rounding, hence the comparison to a few units in the last place.
  EXPECT_DOUBLE_EQ(*profile.zones[0].vpot, *upper.vpot);
  EXPECT_DOUBLE_EQ(*profile.zones[0].u, *upper.u);
  ASSERT_EQ(profile.contributions.size(), 1u);
  const FlowContribution& contribution = profile.contributions[0];
  // The zones meet at 1000.5, so the stretch from the upper zone's base to the lower zone's top
  // has no length.
  EXPECT_EQ(contribution.top, 1000.5);
  EXPECT_EQ(contribution.base, 1000.5);
  // dQ is the upper zone's Q less the lower's, 46.61454 - 46.37665. Its uncertainty joins both in
  // quadrature, sqrt(0.758682² + 0.705856²) = 1.036258, and the share here is dQ over the upper Q,
  // 0.2379 / 46.61454 = 0.0051.
  ExpectNear(contribution.dq, "0.237899", "dQ");
  ExpectNear(contribution.u, "1.036258", "u(dQ)");
  ExpectNear(contribution.share, "0.00510353", "share");

  ASSERT_EQ(profile.passes.size(), 4u);
  EXPECT_EQ(profile.passes[3].samples, 3u);
  EXPECT_DOUBLE_EQ(*profile.passes[3].speed, (30.0 + 31.0 + 30.0) / 3.0 * 60.0);
}

TEST(FlowProfileTest, WithoutPipeInputsNoFlowRates) {
  FlowProfileSettings settings = WorkedExampleSettings();
  settings.pipe.reset();
  const FlowProfile profile = ComputeFlowProfile(WorkedExamplePasses(), settings);
  EXPECT_TRUE(profile.bins[0].vpot.has_value());
  EXPECT_FALSE(profile.bins[0].q.has_value());
  EXPECT_TRUE(profile.zones[0].vpot.has_value());
  EXPECT_FALSE(profile.zones[0].q.has_value());
  EXPECT_FALSE(profile.contributions[0].dq.has_value());
  EXPECT_FALSE(profile.contributions[0].share.has_value());
}

// Three passes on the line y = 0.001·x + 0.5 (VPOT 500 m/h) at 0.5 m steps from 1000 m;
// each case changes one thing.
struct BinCase {
  const char* name;
  std::vector<FlowPass> passes;
  FlowProfileSettings settings;
  std::size_t bin;
  std::size_t n;
  BinFlag flag;
  bool vpot_defined;
  // Covers A and B. The line can exist without a VPOT, as when A is 0.
  bool a_defined;
};

// The noise is one constant added to each value, not a random term: it moves the whole pass off
// the line, which gives the fit a residual while the results stay repeatable.
FlowPass LinePass(const std::string& name, double speed_m_h, std::vector<double> depths,
                  double noise = 0.0) {
  FlowPass pass;
  pass.file = name;
  for (const double z : depths) {
    pass.depth.push_back(z);
    pass.speed.push_back(speed_m_h);
    pass.value.push_back(0.001 * speed_m_h + 0.5 + noise);
  }
  return pass;
}

FlowProfileSettings Step(double step, double top, double base) {
  FlowProfileSettings settings;
  settings.step = step;
  settings.top = top;
  settings.base = base;
  return settings;
}

TEST(FlowProfileTest, BinCases) {
  const std::vector<double> depths{1000.0, 1000.25, 1000.5, 1000.75};
  const FlowProfileSettings two_bins = Step(0.5, 1000.0, 1001.0);
  // Loses its two samples in the lower bin for different reasons, so a missing speed and a missing
  // value each have to drop a sample. In the upper bin it still has a point.
  FlowPass with_nulls = LinePass("c", 300.0, depths, 0.01);
  with_nulls.speed[2] = kNull;  // 1000.5: speed absent
  with_nulls.value[3] = kNull;  // 1000.75: value absent
  FlowPass at_base = LinePass("c", 300.0, {1001.0}, 0.01);
  FlowProfileSettings poor = two_bins;
  // The 0.01 offset brings R2 to about 0.99992, so this limit turns a bin that is otherwise ok
  // into a poor one.
  poor.min_r2 = 0.9999999;
  // The two flat cases differ: at one speed there is no spread in x and no line can be fitted, so
  // A is absent; with values of 1.0 at -600, 0 and 600 m/h the line is A = 0, B = 1, and only the
  // division B / A fails. Edge samples go to the deeper bin except at the base, which has no
  // deeper bin.
  const std::vector<BinCase> cases{
      {"two passes are too few",
       {LinePass("a", -600, depths), LinePass("b", 600, depths)},
       two_bins,
       0,
       2,
       BinFlag::kFew,
       false,
       false},
      {"three passes at one speed are flat",
       {LinePass("a", 300, depths), LinePass("b", 300, depths, 0.1), LinePass("c", 300, depths)},
       two_bins,
       0,
       3,
       BinFlag::kFlat,
       false,
       false},
      {"the same value at every speed: A = 0",
       {MakePass("a", {{1000, -10, 1.0}}), MakePass("b", {{1000, 0, 1.0}}),
        MakePass("c", {{1000, 10, 1.0}})},
       two_bins,
       0,
       3,
       BinFlag::kFlat,
       false,
       true},
      {"noise on one pass: ok",
       {LinePass("a", -600, depths), LinePass("b", 600, depths), LinePass("c", 300, depths, 0.01)},
       two_bins,
       0,
       3,
       BinFlag::kOk,
       true,
       true},
      {"R2 below the minimum: poor, VPOT still given",
       {LinePass("a", -600, depths), LinePass("b", 600, depths), LinePass("c", 300, depths, 0.01)},
       poor,
       0,
       3,
       BinFlag::kPoor,
       true,
       true},
      {"NULL speed or value: the pass's only sample in the lower bin is gone",
       {LinePass("a", -600, depths), LinePass("b", 600, depths), with_nulls},
       two_bins,
       1,
       2,
       BinFlag::kFew,
       false,
       false},
      {"a sample at base belongs to the last bin",
       {LinePass("a", -600, depths), LinePass("b", 600, depths), at_base},
       two_bins,
       1,
       3,
       BinFlag::kOk,
       true,
       true},
      {"a sample on a bin edge belongs to the deeper bin",
       {LinePass("a", -600, depths), LinePass("b", 600, depths),
        LinePass("c", 300, {1000.5}, 0.01)},
       two_bins,
       1,
       3,
       BinFlag::kOk,
       true,
       true},
      {"... and not to the shallower one",
       {LinePass("a", -600, depths), LinePass("b", 600, depths),
        LinePass("c", 300, {1000.5}, 0.01)},
       two_bins,
       0,
       2,
       BinFlag::kFew,
       false,
       false},
      {"a pass covering the upper half only",
       {LinePass("a", -600, depths), LinePass("b", 600, depths),
        LinePass("c", 300, {999.0, 1000.0, 1000.25}, 0.01)},
       two_bins,
       1,
       2,
       BinFlag::kFew,
       false,
       false},
      {"samples outside [top, base] are not used",
       {LinePass("a", -600, depths), LinePass("b", 600, depths),
        LinePass("c", 300, {999.99, 1001.01}, 0.01)},
       two_bins,
       1,
       2,
       BinFlag::kFew,
       false,
       false},
      {"an FT index: bins in feet, one bin [3280, 3281.5]",
       {LinePass("a", -600, {3280.0, 3281.0}), LinePass("b", 600, {3280.5}),
        LinePass("c", 300, {3281.5}, 0.01)},
       Step(2.0, 3280.0, 3281.5),
       0,
       3,
       BinFlag::kOk,
       true,
       true},
  };
  for (const BinCase& c : cases) {
    const FlowProfile profile = ComputeFlowProfile(c.passes, c.settings);
    ASSERT_LT(c.bin, profile.bins.size()) << c.name;
    const FlowBin& bin = profile.bins[c.bin];
    EXPECT_EQ(bin.n, c.n) << c.name;
    EXPECT_EQ(bin.flag, c.flag) << c.name;
    EXPECT_EQ(bin.vpot.has_value(), c.vpot_defined) << c.name;
    EXPECT_EQ(bin.u.has_value(), c.vpot_defined) << c.name;
    EXPECT_EQ(bin.a.has_value(), c.a_defined) << c.name;
    EXPECT_EQ(bin.b.has_value(), c.a_defined) << c.name;
    // Points (-600, -0.1), (600, 1.1) and (300, 0.81) give A = 0.00100256 and B = 0.50308, so VPOT
    // is about 501.8.
    if (c.flag == BinFlag::kOk) {
      // The noise of 0.01 on one value moves VPOT away from 500 but not its sign or scale.
      EXPECT_GT(*bin.vpot, 400.0) << c.name;
      EXPECT_LT(*bin.vpot, 600.0) << c.name;
    }
  }
}

TEST(FlowProfileTest, BinGeometry) {
  const std::vector<FlowPass> passes{LinePass("a", 300, {10.0, 12.2})};
  // The last bin is cut at base; its depth is its middle.
  FlowProfile profile = ComputeFlowProfile(passes, Step(1.0, 10.0, 12.2));
  ASSERT_EQ(profile.bins.size(), 3u);
  EXPECT_EQ(profile.bins[2].top, 12.0);
  EXPECT_EQ(profile.bins[2].base, 12.2);
  EXPECT_DOUBLE_EQ(profile.bins[2].depth, 12.1);
  // The interval defaults to the passes' index range; top = base is one bin.
  FlowProfileSettings settings;
  // Top and base stay unset; 10.0 to 12.2 at a step of 0.5 is four whole bins and one of 0.2.
  settings.step = 0.5;
  profile = ComputeFlowProfile(passes, settings);
  EXPECT_EQ(profile.top, 10.0);
  EXPECT_EQ(profile.base, 12.2);
  EXPECT_EQ(profile.bins.size(), 5u);
  profile = ComputeFlowProfile(passes, Step(0.5, 12.2, 12.2));
  // An interval of no length would give zero bins by division alone; one is kept, and it takes the
  // sample lying on it.
  ASSERT_EQ(profile.bins.size(), 1u);
  EXPECT_EQ(profile.bins[0].n, 1u);
  // Samples out of index order give the same bins as in order.
  FlowPass shuffled = LinePass("s", 300, {10.9, 10.1, 11.5, 10.5, 10.2});
  // 10.1 and 10.2 fall in bin 0, 10.5 and 10.9 in bin 1, 11.5 in bin 3. Bin 2 gets no point at
  // all, so a position in points[0] is not a bin number.
  const FlowProfile out_of_order = ComputeFlowProfile({shuffled}, Step(0.5, 10.0, 12.0));
  EXPECT_EQ(out_of_order.bins[0].n, 1u);
  EXPECT_EQ(out_of_order.points[0].size(), 3u);
  EXPECT_EQ(out_of_order.points[0][0].samples, 2u);
  EXPECT_EQ(out_of_order.points[0][1].samples, 2u);
  EXPECT_EQ(out_of_order.points[0][2].bin, 3u);
}

TEST(FlowProfileTest, RefusesBadSettings) {
  const std::vector<FlowPass> passes{LinePass("a", 300, {10.0, 12.0})};
  // 1.0000001 / 1e-6 is just over a million bins. 1e300 / 1e-300 overflows to infinity, so the
  // limit has to be applied to the quotient before it is converted to an integer count.
  const struct {
    FlowProfileSettings settings;
    const char* message_part;
  } cases[] = {
      {Step(0.0, 10, 12), "step must be a positive number"},
      {Step(-1.0, 10, 12), "step must be a positive number"},
      {Step(std::nan(""), 10, 12), "step must be a positive number"},
      {Step(1e-6, 0, 1.0000001), "more than 1000000"},
      {Step(1e-300, 0, 1e300), "more than 1000000"},
      {Step(1, 12, 10), "below the base"},
  };
  for (const auto& c : cases) {
    try {
      ComputeFlowProfile(passes, c.settings);
      ADD_FAILURE() << c.message_part;
    } catch (const OperatorError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos) << error.what();
    }
  }
  FlowProfileSettings zone = Step(1, 10, 12);
  zone.zones = {{11, 10}};
  EXPECT_THROW(ComputeFlowProfile(passes, zone), OperatorError);
  FlowProfileSettings pipe = Step(1, 10, 12);
  pipe.pipe = PipeInputs{-1.0, 0.83, std::nullopt, std::nullopt};
  EXPECT_THROW(ComputeFlowProfile(passes, pipe), OperatorError);
  EXPECT_THROW(ComputeFlowProfile({}, Step(1, 10, 12)), OperatorError);
  // 10^6 bins exactly is allowed.
  EXPECT_EQ(ComputeFlowProfile(passes, Step(1e-6, 0, 1)).bins.size(), kMaxFlowBins);
}

TEST(FlowProfileTest, ZonesWeighOnlyOkBinsWithUncertainty) {
  // Bins at 1000.25 (ok), 1000.75 (ok), 1001.25 (two passes only: few).
  std::vector<FlowPass> passes;
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 0.005);
  for (const double speed : {-1800.0, -600.0, 600.0, 1800.0}) {
    FlowPass pass;
    pass.file = "p";
    for (double z = 1000.0; z < 1001.5; z += 0.25) {
      // Drops the 600 and 1800 m/h passes from 1001.0 down, leaving the third bin two passes. The
      // depths are multiples of 0.25 and exact in binary, so rounding cannot shift the cut.
      if (z >= 1001.0 && speed > 0) continue;
      pass.depth.push_back(z);
      pass.speed.push_back(speed);
      pass.value.push_back(0.001 * speed + 0.5 + noise(random));
    }
    passes.push_back(pass);
  }
  FlowProfileSettings settings = Step(0.5, 1000.0, 1001.5);
  settings.zones = {{1000.0, 1001.5}, {1001.1, 1001.4}};
  const FlowProfile profile = ComputeFlowProfile(passes, settings);
  ASSERT_EQ(profile.bins[2].flag, BinFlag::kFew);
  const FlowZone& zone = profile.zones[0];
  EXPECT_EQ(zone.bins, 2u);
  // Inverse-variance weights: a bin with twice the u counts a quarter as much.
  const double w0 = 1.0 / (*profile.bins[0].u * *profile.bins[0].u);
  const double w1 = 1.0 / (*profile.bins[1].u * *profile.bins[1].u);
  EXPECT_DOUBLE_EQ(*zone.vpot,
                   (w0 * *profile.bins[0].vpot + w1 * *profile.bins[1].vpot) / (w0 + w1));
  EXPECT_DOUBLE_EQ(*zone.u, 1.0 / std::sqrt(w0 + w1));
  // A zone without such bins has undefined values, and so has its contribution.
  EXPECT_EQ(profile.zones[1].bins, 0u);
  EXPECT_FALSE(profile.zones[1].vpot.has_value());
  EXPECT_FALSE(profile.contributions[0].dq.has_value());
}

// Passes logged through a known velocity profile (500 m/h above 1010 m, 300 m/h below, an
// entry between) with normal noise on the spinner: the recovered VPOT lies within 3u of the
// truth in at least 95 % of the bins.
TEST(FlowProfileTest, RecoversAKnownVelocityProfile) {
  // The velocity falls linearly from 500 at 1010 m to 300 at 1012 m, for example 400 at 1011 m,
  // without a jump at either end.
  const auto truth = [](double z) {
    if (z < 1010.0) return 500.0;
    if (z > 1012.0) return 300.0;
    return 500.0 - 100.0 * (z - 1010.0);
  };
  constexpr double kSlope = 0.002;  // revolutions per second per m/h
  std::mt19937 random(2027);
  std::normal_distribution<double> noise(0.0, 0.02);
  std::vector<FlowPass> passes;
  for (const double speed : {-2400.0, -1800.0, -1200.0, -600.0, 600.0, 1200.0, 1800.0, 2400.0}) {
    FlowPass pass;
    pass.file = "pass";
    // Samples every 0.01 m, half a sample off the bin edges, so that a bin's mean depth is
    // its middle, where a velocity varying linearly in the bin has its mean.
    for (int i = 0; i < 2000; ++i) {
      // Runs from 1000.005 to 1019.995, which puts 50 samples of each pass in a 0.5 m bin and none
      // on an edge.
      const double z = 1000.005 + 0.01 * i;
      pass.depth.push_back(z);
      pass.speed.push_back(speed);
      // The response is zero at a speed of -truth(z), so the fitted B / A is truth(z) itself apart
      // from the noise.
      pass.value.push_back(kSlope * (speed + truth(z)) + noise(random));
    }
    passes.push_back(pass);
  }
  const FlowProfile profile = ComputeFlowProfile(passes, Step(0.5, 1000.0, 1020.0));
  ASSERT_EQ(profile.bins.size(), 40u);
  std::size_t within = 0;
  for (const FlowBin& bin : profile.bins) {
    ASSERT_EQ(bin.n, 8u);
    ASSERT_TRUE(bin.vpot && bin.u);
    if (std::fabs(*bin.vpot - truth(bin.depth)) <= 3.0 * *bin.u) ++within;
  }
  // Of 40 bins 38 have to pass, so two may miss.
  EXPECT_GE(static_cast<double>(within), 0.95 * static_cast<double>(profile.bins.size()));
}

}  // namespace
}  // namespace znt
