/*
 * Takes one table through the whole analysis: the points of the fit give the line, the line gives
 * the velocity and the point diagnostics, and the chosen velocity gives the flow rate. A table
 * that cannot carry a line stops it with an AnalysisError before any result is built.
 */
#include "analysis/table_analysis.h"

#include <algorithm>

namespace znt {

std::optional<double> TableAnalysis::Velocity() const {
  return source == VelocitySource::kBranches ? branches.velocity : vpot.value;
}

std::optional<double> TableAnalysis::VelocityU() const {
  return source == VelocitySource::kBranches ? branches.u : vpot.u;
}

TableAnalysis AnalyzeTable(MeasuredTable table, const AnalysisOptions& options) {
  const std::vector<LinePoint> points = FitPoints(table.points);
  if (points.size() < 3) {
    throw AnalysisError(
        "the analysis needs at least three points of the fit (METKA > 0, "
        "BRAK <= 0); the table has " +
            std::to_string(points.size()),
        "Для анализа нужны хотя бы три точки расчета (1 в столбце "
        "«1-учитывать», не отбракованные); в таблице их " +
            std::to_string(points.size()) + ".");
  }
  std::optional<LineStatistics> fit = FitLineStatistics(points);
  if (!fit) {
    throw AnalysisError(
        "all points of the fit were taken at one speed V; a line needs "
        "points at two different speeds",
        "Все точки расчета сняты при одной скорости V: для прямой нужны "
        "точки хотя бы при двух разных скоростях.");
  }
  TableAnalysis analysis;
  analysis.fit = *fit;
  analysis.vpot = EstimateVelocity(analysis.fit);
  // Diagnostics take the full list, rejected points included, while the branches below see only
  // the points of the fit.
  analysis.diagnostics = DiagnosePoints(table.points, analysis.fit);
  analysis.branches = FitBranches(points);
  analysis.source = options.source;
  // The move must follow the last read of table.points.
  analysis.table = std::move(table);
  analysis.pipe = options.pipe;
  if (options.pipe) {
    // Velocity() and VelocityU() read source, vpot and branches, so these must be set by now.
    analysis.rate = ComputeFlowRate(*options.pipe, analysis.Velocity(), analysis.VelocityU());
    if (analysis.source == VelocitySource::kVpot && analysis.vpot.value &&
        !analysis.vpot.fieller_bounded) {
      // Put at the front, ahead of the warnings ComputeFlowRate gave.
      auto& warnings = analysis.rate->warnings;
      warnings.insert(warnings.begin(), RateWarning::kUnboundedInterval);
    }
  }
  return analysis;
}

}  // namespace znt
