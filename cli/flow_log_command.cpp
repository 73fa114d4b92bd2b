// zntcli flow-log --speed MNEM --value MNEM --step D [...] PASS.las...: the flow profile
// over depth from logged passes. Its picture needs Qt, so a command line with --plot is
// run by the same command of the drawing module.
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_module.h"
#include "cli/flow_log/flow_log_options.h"
#include "cli/flow_log/flow_log_run.h"

namespace znt::cli {
namespace {

int RunFlowLogCommand(const std::vector<std::string>& args, std::ostream& out) {
  const FlowLogCommandLine line = ParseFlowLogCommandLine(args);
  if (!line.plot) return RunFlowLog(line, out, nullptr);
  for (const CliCommand& command : DrawingCommands()) {
    if (command.name == "flow-log") return command.run(args, out);
  }
  throw std::runtime_error("the drawing module has no flow-log command to draw the plot");
}

const CliRegistration kFlowLog({"flow-log", kFlowLogUsage, kFlowLogSummary, RunFlowLogCommand});

}  // namespace
}  // namespace znt::cli
