#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/branch_fit.h"
#include "analysis/flow_rate.h"
#include "analysis/line_statistics.h"
#include "analysis/measured_points.h"
#include "analysis/point_diagnostics.h"
#include "analysis/velocity_estimate.h"

namespace znt {

// The table cannot be analysed (fewer than three points, all at one speed). Both texts
// are UTF-8 and say the same: what() English for zntcli, Russian() for the window.
class AnalysisError : public std::runtime_error {
 public:
  AnalysisError(const std::string& english, std::string russian)
      : std::runtime_error(english), russian_(std::move(russian)) {}
  const std::string& Russian() const { return russian_; }

 private:
  std::string russian_;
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
