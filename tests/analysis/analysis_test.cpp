// The analysis on reference data: the worked example, NIST's Norris data set, an unbounded
// Fieller interval, leverage 1, two exact branches, the flow-rate arithmetic and a profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_text.h"
#include "analysis/branch_fit.h"
#include "analysis/flow_rate.h"
#include "analysis/measured_points.h"
#include "analysis/station_profile.h"
#include "analysis/table_analysis.h"
#include "core/measurement_table.h"
#include "core/table_error.h"
#include "support/test_support.h"

namespace znt {
namespace {

// Checks that `got` rounds to `expected` at `digits` significant digits.
void ExpectDigits(std::optional<double> got, double expected, int digits, const char* what) {
  ASSERT_TRUE(got.has_value()) << what;
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(expected))) - (digits - 1));
  EXPECT_NEAR(*got, expected, 0.5 * unit * 1.000001) << what;
}

MeasuredTable PointsTable(const std::vector<LinePoint>& points) {
  MeasuredTable table;
  double num = 1;
  for (const LinePoint& p : points) table.points.push_back({num++, p.x, p.y, true});
  return table;
}

// The delivered table after a calculation: point 4 (40, 75) rejected.
MeasuredTable WorkedExampleAfterCalculation() {
  MeasuredTable table = PointsTable({{10, 25}, {20, 44}, {30, 66}, {40, 75}, {50, 105}, {60, 124}});
  table.points[3].in_fit = false;
  return table;
}

TEST(LineAnalysis, WorkedExampleToSixDigits) {
  const TableAnalysis analysis = AnalyzeTable(WorkedExampleAfterCalculation(), {});
  const LineStatistics& fit = analysis.fit;
  EXPECT_EQ(fit.N(), 5u);
  EXPECT_EQ(fit.dof, 3);
  const struct {
    std::optional<double> got;
    double expected;
    const char* what;
  } cases[] = {
      {fit.A(), 1.99069767, "A"},
      {fit.B(), 5.11627907, "B"},
      {fit.residual_sd, 0.940064, "s"},
      {fit.se_a, 0.0226670, "SE(A)"},
      {fit.se_b, 0.877888, "SE(B)"},
      {fit.r_squared, 0.999611, "R2"},
      {analysis.vpot.value, 2.5700935, "VPOT"},
      {analysis.vpot.u, 0.466896, "u"},
      {analysis.vpot.t, 3.182446, "t"},
      {analysis.vpot.delta_95->low, 1.08422, "delta low"},
      {analysis.vpot.delta_95->high, 4.05596, "delta high"},
      {analysis.vpot.fieller_95->low, 1.13055, "Fieller low"},
      {analysis.vpot.fieller_95->high, 4.10580, "Fieller high"},
  };
  for (const auto& c : cases) ExpectDigits(c.got, c.expected, 6, c.what);
  EXPECT_TRUE(analysis.vpot.fieller_bounded);
  EXPECT_EQ(VelocitySentence(analysis.vpot, ','), "Vпот = 2,57 ± 0,47 (95 %: 1,13 … 4,11)");
}

// The rejected point gets prediction diagnostics only; they equal the externally
// studentized residual it had in the six-point fit (−9.380858236, computed by hand).
TEST(LineAnalysis, RejectedPointGetsPredictionDiagnostics) {
  const TableAnalysis analysis = AnalyzeTable(WorkedExampleAfterCalculation(), {});
  ASSERT_EQ(analysis.diagnostics.size(), 6u);
  const PointDiagnostics& rejected = analysis.diagnostics[3];
  EXPECT_FALSE(rejected.point.in_fit);
  ExpectDigits(rejected.residual, -9.744186047, 10, "residual");
  ExpectDigits(rejected.prediction_studentized, -9.380858236, 10, "prediction studentized");
  EXPECT_FALSE(rejected.leverage || rejected.studentized || rejected.cooks_distance ||
               rejected.bonferroni_p || rejected.vpot_without || rejected.flagged);
  EXPECT_FALSE(analysis.diagnostics[0].prediction_studentized);
}

// All six points of the delivered table, before a calculation. Expected values computed
// independently from the definitions (exact refits, the closed form of Student's t with
// three degrees of freedom).
TEST(LineAnalysis, DiagnosticsOfTheSixPoints) {
  const TableAnalysis analysis =
      AnalyzeTable(PointsTable({{10, 25}, {20, 44}, {30, 66}, {40, 75}, {50, 105}, {60, 124}}), {});
  const struct {
    double residual, leverage, r, t, cook, p, vpot_without;
    bool flagged;
  } expected[] = {
      {0.9047619048, 0.5238095238, 0.2924115255, 0.2559865898, 0.04702747513, 1, 1.608040201,
       false},
      {0.2761904762, 0.2952380952, 0.07337329481, 0.06358594215, 0.001127654406, 1, 2.178694158,
       false},
      {2.647619048, 0.180952381, 0.6524563371, 0.597745804, 0.04702491956, 1, 1.827830189, false},
      {-7.980952381, 0.180952381, -1.966756872, -9.380858236, 0.4272937168, 0.0153959739,
       2.570093458, true},
      {2.39047619, 0.2952380952, 0.6350585171, 0.5799922946, 0.0844748576, 1, 2.543675751, false},
      {1.761904762, 0.5238095238, 0.5694329707, 0.514434972, 0.1783396495, 1, 2.984293194, false},
  };
  ASSERT_EQ(analysis.diagnostics.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    const PointDiagnostics& d = analysis.diagnostics[i];
    ExpectDigits(d.residual, expected[i].residual, 9, "residual");
    ExpectDigits(d.leverage, expected[i].leverage, 9, "leverage");
    ExpectDigits(d.studentized, expected[i].r, 9, "r");
    ExpectDigits(d.external_studentized, expected[i].t, 9, "t");
    ExpectDigits(d.cooks_distance, expected[i].cook, 9, "Cook");
    ExpectDigits(d.bonferroni_p, expected[i].p, 9, "p");
    ExpectDigits(d.vpot_without, expected[i].vpot_without, 9, "VPOT without");
    EXPECT_EQ(d.flagged, std::optional<bool>(expected[i].flagged));
  }
}

// Cook's distance alone flags a point when it exceeds 4/n: here n = 8 (threshold 0.5), the
// last point's D = 0.7175 flags it although its Bonferroni p is 1, and points 3 and 6 with
// D = 0.3039 stay unflagged. Distances computed independently from the definition.
TEST(LineAnalysis, CooksDistanceAboveFourOverNFlagsAPoint) {
  const TableAnalysis analysis = AnalyzeTable(
      PointsTable(
          {{10, 25}, {20, 45}, {30, 61}, {40, 85}, {50, 105}, {60, 128}, {70, 145}, {80, 162}}),
      {});
  const double cook[] = {0.0286989795918,  0.0121691077667, 0.303934310019,  0.00406384875211,
                         0.00406384875211, 0.303934310019,  0.0121691077667, 0.717474489796};
  ASSERT_EQ(analysis.diagnostics.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i + 1);
    const PointDiagnostics& d = analysis.diagnostics[i];
    ExpectDigits(d.cooks_distance, cook[i], 9, "Cook");
    EXPECT_EQ(d.flagged, std::optional<bool>(i == 7));
  }
  ExpectDigits(analysis.diagnostics[7].bonferroni_p, 1.0, 9, "p");
}

// NIST StRD "Norris" (public domain): x, y, and the certified values.
TEST(LineAnalysis, NorrisCertifiedValuesToTwelveDigits) {
  const double data[36][2] = {{0.2, 0.1},     {337.4, 338.8}, {118.2, 118.1}, {884.6, 888.0},
                              {10.1, 9.2},    {226.5, 228.1}, {666.3, 668.5}, {996.3, 998.5},
                              {448.6, 449.1}, {777.0, 778.9}, {558.2, 559.2}, {0.4, 0.3},
                              {0.6, 0.1},     {775.5, 778.1}, {666.9, 668.8}, {338.0, 339.3},
                              {447.5, 448.9}, {11.6, 10.8},   {556.0, 557.7}, {228.1, 228.3},
                              {995.8, 998.0}, {887.6, 888.8}, {120.2, 119.6}, {0.3, 0.3},
                              {0.3, 0.6},     {556.8, 557.6}, {339.1, 339.3}, {887.2, 888.0},
                              {999.0, 998.5}, {779.0, 778.9}, {11.1, 10.2},   {118.3, 117.6},
                              {229.2, 228.9}, {669.1, 668.4}, {448.9, 449.2}, {0.5, 0.2}};
  std::vector<LinePoint> points;
  for (const auto& row : data) points.push_back({row[0], row[1]});
  const std::optional<LineStatistics> fit = FitLineStatistics(points);
  ASSERT_TRUE(fit);
  ExpectDigits(fit->B(), -0.262323073774029, 12, "B0");
  ExpectDigits(fit->se_b, 0.232818234301152, 12, "SD B0");
  ExpectDigits(fit->A(), 1.00211681802045, 12, "B1");
  ExpectDigits(fit->se_a, 0.429796848199937E-03, 12, "SD B1");
  ExpectDigits(fit->residual_sd, 0.884796396144373, 12, "residual SD");
  ExpectDigits(fit->r_squared, 0.999993745883712, 12, "R2");
}

// A slope not distinguishable from zero: VPOT and its delta interval exist, the Fieller
// set is unbounded and said so in words.
TEST(LineAnalysis, UnboundedFiellerInterval) {
  const TableAnalysis analysis = AnalyzeTable(PointsTable({{1, 1}, {2, 3}, {3, 0}, {4, 3}}), {});
  ExpectDigits(analysis.fit.A(), 0.3, 12, "A");
  EXPECT_TRUE(analysis.vpot.value && analysis.vpot.delta_95);
  EXPECT_FALSE(analysis.vpot.fieller_bounded);
  EXPECT_FALSE(analysis.vpot.fieller_95);
  EXPECT_NE(VelocitySentence(analysis.vpot, ',').find("не ограничен"), std::string::npos);
  PipeInputs pipe;
  pipe.id_mm = 150;
  const TableAnalysis with_rate =
      AnalyzeTable(PointsTable({{1, 1}, {2, 3}, {3, 0}, {4, 3}}), {pipe, VelocitySource::kVpot});
  EXPECT_EQ(with_rate.rate->warnings, std::vector<RateWarning>{RateWarning::kUnboundedInterval});
}

// A point alone at its speed, the others sharing one: leverage 1, its residual 0, and the
// quantities dividing by 1 − h undefined; the other points keep theirs.
TEST(LineAnalysis, LeverageOneLeavesDividingQuantitiesUndefined) {
  const TableAnalysis analysis = AnalyzeTable(PointsTable({
                                                  {10, 1},
                                                  {10, 2},
                                                  {10, 3},
                                                  {20, 9},
                                              }),
                                              {});
  const PointDiagnostics& alone = analysis.diagnostics[3];
  EXPECT_EQ(alone.leverage, std::optional<double>(1.0));
  ExpectDigits(alone.residual.value() + 1.0, 1.0, 12, "residual");
  EXPECT_FALSE(alone.studentized || alone.external_studentized || alone.cooks_distance ||
               alone.bonferroni_p || alone.vpot_without);
  EXPECT_EQ(alone.flagged, std::optional<bool>(false));
  const PointDiagnostics& other = analysis.diagnostics[0];
  ExpectDigits(other.leverage, 1.0 / 3.0, 12, "leverage of the others");
  EXPECT_TRUE(other.studentized && other.cooks_distance && other.vpot_without);
}

// Points on a line up to rounding (3x + 0.1 at tenths): no scatter to divide by, so the
// studentized quantities are undefined rather than huge numbers made of rounding noise.
TEST(LineAnalysis, NoScatterLeavesStudentizedQuantitiesUndefined) {
  std::vector<LinePoint> points;
  for (const double x : {0.1, 0.2, 0.3, 0.7, 1.1}) points.push_back({x, 3.0 * x + 0.1});
  MeasuredTable table = PointsTable(points);
  table.points.push_back({6.0, 0.5, 9.0, false});
  const TableAnalysis analysis = AnalyzeTable(table, {});
  EXPECT_TRUE(analysis.fit.on_line);
  EXPECT_GT(analysis.fit.ssr, 0.0);  // the residuals are rounding noise, not exact zeros
  ExpectDigits(analysis.vpot.value, 0.1 / 3.0, 12, "VPOT");
  for (const PointDiagnostics& d : analysis.diagnostics) {
    EXPECT_TRUE(d.residual && !d.studentized && !d.cooks_distance && !d.bonferroni_p &&
                !d.prediction_studentized);
  }
}

TEST(LineAnalysis, TooFewPointsOrOneSpeedIsAnError) {
  const MeasuredTable cases[] = {PointsTable({{10, 1}, {20, 2}}),
                                 PointsTable({{10, 1}, {10, 2}, {10, 3}})};
  for (const MeasuredTable& table : cases) {
    try {
      AnalyzeTable(table, {});
      ADD_FAILURE() << "no error";
    } catch (const AnalysisError& error) {
      EXPECT_FALSE(error.Russian().empty());
    }
  }
}

// Points from two exact lines: y = 2(x + 3) above zero, y = 1.8(x + 7) below, a dead zone
// between; fluid velocity 5 m/h, threshold 2 m/h.
TEST(Branches, TwoExactLinesGiveTheirThreshold) {
  const std::vector<LinePoint> positive = {{0, 6}, {10, 26}, {20, 46}, {30, 66}};
  const std::vector<LinePoint> negative = {{-20, -23.4}, {-30, -41.4}, {-40, -59.4}};
  std::vector<LinePoint> all = positive;
  all.insert(all.end(), negative.begin(), negative.end());
  all.push_back({-5, 0});  // dead zone: in neither branch
  const BranchFit both = FitBranches(all);
  ASSERT_TRUE(both.positive && both.negative);
  EXPECT_EQ(both.positive->n, 4u);
  EXPECT_EQ(both.negative->n, 3u);
  ExpectDigits(both.positive->v0, -3, 12, "V0+");
  ExpectDigits(both.negative->v0, -7, 12, "V0-");
  ExpectDigits(both.velocity, 5, 12, "v");
  ExpectDigits(both.threshold, 2, 12, "threshold");
  EXPECT_LT(both.u.value(), 1e-9);

  const BranchFit one = FitBranches(positive);
  EXPECT_FALSE(one.negative);
  ExpectDigits(one.velocity, 3, 12, "v of one branch");
  EXPECT_FALSE(one.threshold);
  // A branch of two points has a line but no uncertainty.
  const BranchFit two = FitBranches({{0, 6}, {10, 26}});
  ASSERT_TRUE(two.positive);
  EXPECT_FALSE(two.positive->u_v0);
  EXPECT_FALSE(FitBranches({{0, 6}, {0, 7}}).positive);
}

TEST(FlowRate, ArithmeticWithUnits) {
  PipeInputs pipe;
  pipe.id_mm = 150;
  pipe.vpcf = 0.83;
  const FlowRate rate = ComputeFlowRate(pipe, 100.0, 10.0);
  ExpectDigits(rate.area_m2, 0.0176714586764426, 12, "area");
  ExpectDigits(rate.mean_velocity_m_h, 83, 12, "mean velocity");
  ExpectDigits(rate.q_m3_h, 1.46673, 6, "Q per hour");
  ExpectDigits(rate.q_m3_day, 35.2015, 6, "Q per day");
  ExpectDigits(rate.u_q_m3_day, 3.52015, 6, "u(Q)");
  ExpectDigits(rate.u_q_m3_h, 0.146673, 6, "u(Q) per hour");
  EXPECT_FALSE(rate.reynolds || rate.regime);
  EXPECT_TRUE(rate.warnings.empty());

  // Re = ρ·(|v_m|/3600)·ID/μ: 1000 kg/m³, 83 m/h, 0.15 m, 1 mPa·s → 3458.33.
  const struct {
    double viscosity;
    double reynolds;
    FlowRegime regime;
    bool warned;
  } regimes[] = {{1.0, 3458.333333, FlowRegime::kTransitional, true},
                 {2.0, 1729.166667, FlowRegime::kLaminar, true},
                 {0.5, 6916.666667, FlowRegime::kTurbulent, false}};
  for (const auto& c : regimes) {
    pipe.density_kg_m3 = 1000;
    pipe.viscosity_mpa_s = c.viscosity;
    const FlowRate with_fluid = ComputeFlowRate(pipe, -100.0, std::nullopt);
    ExpectDigits(with_fluid.reynolds, c.reynolds, 10, "Re");
    EXPECT_EQ(with_fluid.regime, std::optional<FlowRegime>(c.regime));
    EXPECT_EQ(!with_fluid.warnings.empty(), c.warned);
    ExpectDigits(with_fluid.q_m3_day, -35.2015, 6, "Q keeps the sign");
    EXPECT_FALSE(with_fluid.u_q_m3_day);
  }
  pipe.id_mm = 0;
  EXPECT_THROW(ComputeFlowRate(pipe, 100.0, 1.0), std::invalid_argument);
}

TEST(StationProfile, ThreeStationsSortedWithTheirIntervals) {
  const std::vector<Station> profile = BuildProfile({
      {1200, "b", 1, 0.1, 50, 3, {}, {}},
      {1100, "a", 1, 0.1, 80, 4, {}, {}},
      {1300, "c", 1, 0.1, 20, 2, {}, {}},
  });
  ASSERT_EQ(profile.size(), 3u);
  EXPECT_EQ(profile[0].folder, "a");
  EXPECT_EQ(profile[2].folder, "c");
  ExpectDigits(profile[0].dq_m3_day, 30, 12, "upper interval");
  ExpectDigits(profile[0].u_dq_m3_day, 5, 12, "its u");
  ExpectDigits(profile[1].dq_m3_day, 30, 12, "lower interval");
  ExpectDigits(profile[1].u_dq_m3_day, std::sqrt(13.0), 12, "its u");
  EXPECT_FALSE(profile[2].dq_m3_day || profile[2].u_dq_m3_day);
}

// The table is read through the engine without a change to the file, and only records
// with METKA > 0 become points.
// The points' table of the report, right-aligned by characters, not bytes ("—" and the
// Cyrillic titles are UTF-8), with the marks after the last column: the worked example with
// its outlier marked, and after the calculation with that point rejected.
TEST(AnalysisText, PointTableAlignsItsColumns) {
  MeasuredTable before = WorkedExampleAfterCalculation();
  before.points[3].in_fit = true;
  const struct {
    MeasuredTable table;
    std::vector<std::string> expected;
  } cases[] = {
      {before,
       {
           "  N V, м/час Значение Остаток      h       r       t   D Кука p (Бонф.) Vпот без  "
           "Отметка",
           "  1       10       25  0,9048 0,5238  0,2924   0,256  0,04703         1  1,60804",
           "  2       20       44  0,2762 0,2952 0,07337 0,06359 0,001128         1  2,17869",
           "  3       30       66   2,648  0,181  0,6525  0,5977  0,04702         1  1,82783",
           "  4       40       75  -7,981  0,181  -1,967  -9,381   0,4273    0,0154  2,57009  ! "
           "выделяется",
           "  5       50      105    2,39 0,2952  0,6351    0,58  0,08447         1  2,54368",
           "  6       60      124   1,762 0,5238  0,5694  0,5144   0,1783         1  2,98429",
       }},
      {WorkedExampleAfterCalculation(),
       {
           "  N V, м/час Значение  Остаток      h        r        t    D Кука p (Бонф.) Vпот без  "
           "Отметка",
           "  1       10       25 -0,02326 0,5349 -0,03627 -0,02962 0,0007566         1  2,58794",
           "  2       20       44  -0,9302  0,314   -1,195   -1,347    0,3266         1  2,91096",
           "  3       30       66    1,163 0,2093    1,391    1,906    0,2561    0,9844  2,35988",
           "  4       40       75   -9,744      —        —        —         —         —        —  "
           "отбракована, r пред. = -9,381",
           "  5       50      105   0,3488 0,3488   0,4599   0,3894   0,05664         1  2,60791",
           "  6       60      124  -0,5581  0,593  -0,9307   -0,901    0,6311         1  2,32955",
       }},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = AnalysisReportLines(AnalyzeTable(c.table, {}), ',');
    const auto header = std::find(lines.begin(), lines.end(), c.expected.front());
    ASSERT_GE(lines.end() - header, static_cast<std::ptrdiff_t>(c.expected.size()));
    EXPECT_EQ(std::vector<std::string>(header, header + c.expected.size()), c.expected);
  }
}

// The report as one text, in pieces, is the report's lines each ended by a line break: with
// the flow rate and ',' as the separator, without and with rejected points, and a table
// long enough to be handed over in several pieces.
TEST(AnalysisText, WrittenReportIsItsLines) {
  AnalysisOptions with_rate;
  PipeInputs pipe;
  pipe.id_mm = 150;
  pipe.density_kg_m3 = 850;
  pipe.viscosity_mpa_s = 5;
  with_rate.pipe = pipe;
  std::vector<LinePoint> many;
  for (int i = 0; i < 30000; ++i) {
    const double x = -60.0 + 10.0 * (i % 13);
    many.push_back({x, 1.9 * x + 5.0 + 0.001 * ((i * 7919) % 1000) - (i % 997 == 0 ? 60 : 0)});
  }
  MeasuredTable long_table = PointsTable(many);
  long_table.points[5].in_fit = false;
  const struct {
    MeasuredTable table;
    AnalysisOptions options;
    char sep;
  } cases[] = {{WorkedExampleAfterCalculation(), with_rate, ','},
               {PointsTable({{10, 25}, {20, 44}, {30, 66}}), {}, '.'},
               {long_table, with_rate, ','}};
  for (const auto& c : cases) {
    const TableAnalysis analysis = AnalyzeTable(c.table, c.options);
    std::string expected;
    for (const std::string& line : AnalysisReportLines(analysis, c.sep)) expected += line + '\n';
    std::string written;
    int pieces = 0;
    WriteAnalysisReport(analysis, c.sep, [&](std::string_view piece) {
      written += piece;
      ++pieces;
    });
    EXPECT_EQ(written, expected);
    EXPECT_GE(pieces, static_cast<int>(expected.size() >> 20));  // about a megabyte each
  }
}

TEST(MeasuredTable, ReadsTheTableWithoutChangingIt) {
  testing::TempDir dir;
  std::vector<MeasurementRecord> records = testing::WorkedExample();
  records.push_back(testing::Point(7, 70, 500, 0));
  const auto file = testing::WriteTable(dir.Path(), records);
  const std::string before = testing::ReadFileBytes(file);
  const MeasuredTable table = ReadMeasuredTable(file);
  EXPECT_EQ(table.points.size(), 6u);
  EXPECT_FALSE(table.stored_a);
  EXPECT_EQ(testing::ReadFileBytes(file), before);
  EXPECT_THROW(ReadMeasuredTable(dir.Path() / "missing.DBF"), TableError);
  // A table opened read-only refuses writes.
  auto read_only = MeasurementTable::Open(file, TableAccess::kReadOnly);
  EXPECT_THROW(read_only->DeleteRecord(0), TableError);
  EXPECT_EQ(testing::ReadFileBytes(file), before);
}

}  // namespace
}  // namespace znt
