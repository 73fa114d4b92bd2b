// The plot's content as data: the points by state with their residuals, the lines' end
// points, the band of −VPOT and the dead zone of two branches, the captions.
#include "plot/calibration_series.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/table_analysis.h"
#include "plot_fixtures.h"

namespace znt {
namespace {

using testing::PlotTable;
using testing::WorkedExampleWithLeftOut;

TEST(CalibrationSeries, WorkedExamplePointsLineAndVelocity) {
  const TableAnalysis analysis = AnalyzeTable(WorkedExampleWithLeftOut(), {});
  const CalibrationSeries series = BuildCalibrationSeries(analysis, {});

  ASSERT_EQ(series.points.size(), 7u);
  for (int record = 0; record < 7; ++record) {
    const PlotPoint& point = series.points[static_cast<std::size_t>(record)];
    EXPECT_EQ(point.record, record);
    EXPECT_EQ(point.num, record + 1);
    const PlotPointState expected = record == 3   ? PlotPointState::kRejected
                                    : record == 6 ? PlotPointState::kLeftOut
                                                  : PlotPointState::kInFit;
    EXPECT_EQ(point.state, expected) << record;
    // Residuals for the fit's points and the rejected one, none for the left-out one.
    EXPECT_EQ(point.residual.has_value(), record != 6) << record;
    EXPECT_FALSE(point.beyond_bonferroni);
  }
  // The rejected point (40, 75) lies far below the line of the other five.
  EXPECT_LT(*series.points[3].residual, -2.0);

  // The line of the final fit spans the whole speed range of the view.
  ASSERT_TRUE(series.fit_line);
  EXPECT_DOUBLE_EQ(series.fit_line->x0, series.speed_range.low);
  EXPECT_DOUBLE_EQ(series.fit_line->x1, series.speed_range.high);
  EXPECT_NEAR(series.fit_line->y0, 1.99069767 * series.speed_range.low + 5.11627907, 1e-6);
  EXPECT_NEAR(series.fit_line->y1, 1.99069767 * series.speed_range.high + 5.11627907, 1e-6);

  // −VPOT with the Fieller interval [1.13055, 4.10580] mirrored onto the speed axis.
  ASSERT_TRUE(series.vpot_speed);
  EXPECT_NEAR(*series.vpot_speed, -2.5700935, 1e-6);
  ASSERT_TRUE(series.vpot_band);
  EXPECT_NEAR(series.vpot_band->low, -4.10580, 1e-5);
  EXPECT_NEAR(series.vpot_band->high, -1.13055, 1e-5);
  EXPECT_FALSE(series.vpot_band_is_delta);
  EXPECT_EQ(series.vpot_label, "Vпот = 2,57 ± 0,47 м/ч");

  // The view holds every point, −VPOT's band and the zero line, with a margin.
  EXPECT_LT(series.speed_range.low, -4.10580);
  EXPECT_GT(series.speed_range.high, 70.0);
  EXPECT_LT(series.value_range.low, 0.0);
  EXPECT_GT(series.value_range.high, 124.0);
  EXPECT_LT(series.residual_range.low, *series.points[3].residual);
  EXPECT_GE(series.residual_range.high, 2.0);

  EXPECT_FALSE(series.positive_branch);
  EXPECT_FALSE(series.dead_zone);
  EXPECT_EQ(series.speed_caption, "V, м/ч");
  EXPECT_EQ(series.value_caption, "Значение");
}

TEST(CalibrationSeries, TwoBranchesWithTheirDeadZone) {
  // y = 0.1·x − 1 above zero (V0⁺ = 10) and y = 0.1·x + 1 below (V0⁻ = −10).
  const TableAnalysis analysis = AnalyzeTable(
      PlotTable({{-50, -4}, {-40, -3}, {-30, -2}, {-20, -1}, {20, 1}, {30, 2}, {40, 3}, {50, 4}}),
      {});
  SeriesOptions options;
  options.two_branches = true;
  options.value_unit = "об/с";
  const CalibrationSeries series = BuildCalibrationSeries(analysis, options);

  ASSERT_TRUE(series.dead_zone);
  EXPECT_NEAR(series.dead_zone->low, -10.0, 1e-9);
  EXPECT_NEAR(series.dead_zone->high, 10.0, 1e-9);
  // Each branch line runs from its zero crossing outwards to the end of the view.
  ASSERT_TRUE(series.positive_branch);
  EXPECT_NEAR(series.positive_branch->x0, 10.0, 1e-9);
  EXPECT_NEAR(series.positive_branch->y0, 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(series.positive_branch->x1, series.speed_range.high);
  EXPECT_NEAR(series.positive_branch->y1, 0.1 * series.speed_range.high - 1.0, 1e-9);
  ASSERT_TRUE(series.negative_branch);
  EXPECT_DOUBLE_EQ(series.negative_branch->x0, series.speed_range.low);
  EXPECT_NEAR(series.negative_branch->y0, 0.1 * series.speed_range.low + 1.0, 1e-9);
  EXPECT_NEAR(series.negative_branch->x1, -10.0, 1e-9);
  EXPECT_EQ(series.value_caption, "Значение, об/с");

  options.two_branches = false;
  const CalibrationSeries single = BuildCalibrationSeries(analysis, options);
  EXPECT_FALSE(single.dead_zone);
  EXPECT_FALSE(single.positive_branch);
  EXPECT_FALSE(single.negative_branch);
}

TEST(CalibrationSeries, AnOutlierBeyondTheBonferroniLimitIsMarked) {
  std::vector<LinePoint> points;
  for (int i = 0; i < 12; ++i) {
    const double noise = (i % 2 == 0 ? 0.1 : -0.1) * (1 + i % 3);
    points.push_back({double(i), 2.0 * i + 1.0 + noise + (i == 6 ? 5.0 : 0.0)});
  }
  const CalibrationSeries series = BuildCalibrationSeries(AnalyzeTable(PlotTable(points), {}), {});
  for (const PlotPoint& point : series.points) {
    EXPECT_EQ(point.beyond_bonferroni, point.record == 6) << point.record;
  }
  EXPECT_GT(*series.points[6].residual, 2.0);
}

TEST(CalibrationSeries, AnUnboundedFiellerSetGivesTheDeltaBand) {
  // A slope that cannot be told from zero: the Fieller set is not an interval.
  const TableAnalysis analysis =
      AnalyzeTable(PlotTable({{1, 5}, {2, 1}, {3, 6}, {4, 2}, {5, 5.5}}), {});
  ASSERT_FALSE(analysis.vpot.fieller_bounded);
  const CalibrationSeries series = BuildCalibrationSeries(analysis, {});
  ASSERT_TRUE(series.vpot_band);
  EXPECT_TRUE(series.vpot_band_is_delta);
  EXPECT_NEAR(series.vpot_band->low, -analysis.vpot.delta_95->high, 1e-12);
  EXPECT_NEAR(series.vpot_band->high, -analysis.vpot.delta_95->low, 1e-12);
}

TEST(CalibrationSeries, PointsAloneForATableTheAnalysisRefuses) {
  MeasuredTable table = PlotTable({{10, 1}, {20, 2}});
  const CalibrationSeries series = PointsOnlySeries(table, {}, "Мало точек");
  EXPECT_EQ(series.points.size(), 2u);
  EXPECT_FALSE(series.fit_line);
  EXPECT_FALSE(series.vpot_speed);
  EXPECT_EQ(series.message, "Мало точек");
  EXPECT_LT(series.speed_range.low, 10.0);
  EXPECT_GT(series.speed_range.high, 20.0);
  EXPECT_EQ(PlotPointOfRecord(series, 1), 1u);
  EXPECT_EQ(PlotPointOfRecord(series, 5), std::nullopt);
}

}  // namespace
}  // namespace znt
