#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/measured_points.h"
#include "analysis/table_analysis.h"

namespace znt {

// What a point of the plot is: in the fit, rejected by the calculation (BRAK > 0), or
// left out by the operator (METKA <= 0).
enum class PlotPointState { kInFit, kRejected, kLeftOut };

struct PlotPoint {
  int record = 0;             // the grid's row (NUM order over all records)
  std::optional<double> num;  // the point number, when NUM is filled
  double x = 0.0;             // speed V, m/h
  double y = 0.0;             // value
  PlotPointState state = PlotPointState::kInFit;
  // Studentized residual: external t for a point of the fit, the prediction form for a
  // rejected one; nullopt when undefined or left out.
  std::optional<double> residual;
  bool beyond_bonferroni = false;  // its Bonferroni outlier p-value is below 0.05
};

struct PlotSegment {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
};

struct PlotSpan {
  double low = 0.0;
  double high = 0.0;
};

// The content of the engineer's plot, as plain data: what the upper part (value against
// speed) and the lower part (residuals against speed) show. Texts are UTF-8.
struct CalibrationSeries {
  std::vector<PlotPoint> points;               // every record, in NUM order
  std::optional<PlotSegment> fit_line;         // the final fit across the speed range
  std::optional<PlotSegment> positive_branch;  // two branches: where each line has its sign
  std::optional<PlotSegment> negative_branch;
  std::optional<PlotSpan> dead_zone;  // [V0⁻, V0⁺]: ±v_th around −v, where the spinner stops
  std::optional<double> vpot_speed;   // the speed −VPOT, where the line crosses zero
  std::optional<PlotSpan> vpot_band;  // its 95 % interval on the speed axis
  bool vpot_band_is_delta = false;    // the Fieller set is unbounded: the delta interval
  std::string vpot_label;             // "Vпот = 16,26 ± 0,60 м/ч"
  std::string message;                // why there is no line (too few points), else empty
  std::string speed_caption = "V, м/ч";
  std::string value_caption = "Значение";
  std::string residual_caption = "Стьюд. остаток";
  double residual_limit = 2.0;  // the lines at ±2
  // The whole of the data (points, −VPOT and its band), what a reset of the view shows.
  PlotSpan speed_range{0.0, 1.0};
  PlotSpan value_range{0.0, 1.0};
  PlotSpan residual_range{-3.0, 3.0};
};

struct SeriesOptions {
  bool two_branches = false;
  std::string value_unit;  // the station's unit of the value, e.g. "об/с"; empty = none
  char decimal_separator = ',';
};

// The plot of an analysed table.
CalibrationSeries BuildCalibrationSeries(const TableAnalysis& analysis,
                                         const SeriesOptions& options);
// The points alone, for a table the analysis refuses (`message` says why).
CalibrationSeries PointsOnlySeries(const MeasuredTable& table, const SeriesOptions& options,
                                   std::string message);

// The index in `series.points` of the point of `record`, if it is shown.
std::optional<std::size_t> PlotPointOfRecord(const CalibrationSeries& series, int record);

}  // namespace znt
