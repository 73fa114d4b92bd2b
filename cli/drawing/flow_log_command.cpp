// flow-log with --plot: the command of zntcli run with its picture, which needs Qt Gui.
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/drawing/flow_log_plot.h"
#include "cli/drawing/picture_options.h"
#include "cli/flow_log/flow_log_options.h"
#include "cli/flow_log/flow_log_run.h"

namespace znt::cli {
namespace {

int RunFlowLogWithPlot(const std::vector<std::string>& args, std::ostream& out) {
  const FlowLogCommandLine line = ParseFlowLogCommandLine(args);
  const auto application = GuiApplicationIfNone();
  const FlowLogPlotWriter writer =
      [](const FlowLogResult& result, const std::filesystem::path& file,
         const std::filesystem::path& format_of) { WriteFlowLogPlot(result, file, format_of); };
  return RunFlowLog(line, out, &writer);
}

const CliRegistration kFlowLog({"flow-log", kFlowLogUsage, kFlowLogSummary, RunFlowLogWithPlot});

}  // namespace
}  // namespace znt::cli
