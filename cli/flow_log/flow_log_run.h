#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include "cli/flow_log/flow_log_options.h"
#include "cli/flow_log/flow_log_text.h"
#include "flow_profile/flow_profile.h"

namespace znt::cli {

// What a flow log computed, with the passes it was computed from.
struct FlowLogResult {
  std::vector<FlowPass> passes;
  FlowProfileNames names;
  FlowProfile profile;
};

// Draws the picture of a result into `file` in the format of `format_of` (.png, .svg,
// .pdf): the writer is given the temporary that then replaces the plot's target.
using FlowLogPlotWriter =
    std::function<void(const FlowLogResult& result, const std::filesystem::path& file,
                       const std::filesystem::path& format_of)>;

// Reads the passes and computes the profile. Throws OperatorError naming the file for a
// pass that cannot be taken, and for settings the profile refuses.
FlowLogResult ComputeFlowLog(const FlowLogCommandLine& line);

// The whole command: computes, writes --las, --csv and --plot together (all of them or, when
// one fails, none), then the text table or the JSON to `out`. `plot` must be given when the
// command line asks for a plot.
int RunFlowLog(const FlowLogCommandLine& line, std::ostream& out, const FlowLogPlotWriter* plot);

}  // namespace znt::cli
