#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/branch_fit.h"
#include "analysis/flow_rate.h"
#include "analysis/line_statistics.h"
#include "analysis/measured_points.h"
#include "analysis/point_diagnostics.h"
#include "analysis/velocity_estimate.h"
#include "errors/operator_error.h"

namespace znt {

// The table cannot be analysed (fewer than three points, all at one speed).
class AnalysisError : public OperatorError {
 public:
  using OperatorError::OperatorError;
};

// Which velocity turns into the flow rate.
enum class VelocitySource { kVpot, kBranches };

struct AnalysisOptions {
  std::optional<PipeInputs> pipe;  // the flow rate only when given
  VelocitySource source = VelocitySource::kVpot;
};

// Everything the analysis says about one table.
struct TableAnalysis {
  MeasuredTable table;
  LineStatistics fit;
  VelocityEstimate vpot;
  std::vector<PointDiagnostics> diagnostics;
  BranchFit branches;
  VelocitySource source = VelocitySource::kVpot;
  std::optional<PipeInputs> pipe;  // the rate's input, when given
  std::optional<FlowRate> rate;

  // The velocity of the chosen source and its uncertainty.
  std::optional<double> Velocity() const;
  std::optional<double> VelocityU() const;
};

// Throws AnalysisError for fewer than three fit points or all of them at one speed, and
// std::invalid_argument for pipe inputs that are not positive numbers.
TableAnalysis AnalyzeTable(MeasuredTable table, const AnalysisOptions& options);

}  // namespace znt
