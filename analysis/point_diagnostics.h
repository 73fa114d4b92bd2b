#pragma once

#include <optional>
#include <vector>

#include "analysis/line_statistics.h"
#include "analysis/measured_points.h"

namespace znt {

// What the fit says about one point. For points of the fit: residual, leverage,
// studentized residuals, Cook's distance, the Bonferroni outlier p-value, VPOT without the
// point and the flag; for rejected points only the prediction residual and its studentized
// form. A quantity that would divide by zero (leverage 1, no scatter) is nullopt.
struct PointDiagnostics {
  MeasuredPoint point;
  std::optional<double> residual;                // e = y − (A·x + B)
  std::optional<double> leverage;                // h = 1/n + (x − x̄)²/Sxx
  std::optional<double> studentized;             // r = e / (s·√(1 − h))
  std::optional<double> external_studentized;    // t = r·√((ν − 1)/(ν − r²))
  std::optional<double> cooks_distance;          // D = r²·h / (2(1 − h))
  std::optional<double> bonferroni_p;            // min(1, 2n·P(T(ν−1) > |t|))
  std::optional<double> vpot_without;            // B/A of the other n − 1, when n − 1 ≥ 3
  std::optional<double> prediction_studentized;  // rejected: e / (s·√(1 + h))
  std::optional<bool> flagged;                   // p < 0.05 or D > 4/n
};

// One entry per point, in the points' order. `stats` is the fit of the in_fit points.
std::vector<PointDiagnostics> DiagnosePoints(const std::vector<MeasuredPoint>& points,
                                             const LineStatistics& stats);

}  // namespace znt
