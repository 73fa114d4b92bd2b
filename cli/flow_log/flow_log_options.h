#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flow_profile/flow_pass_reader.h"
#include "flow_profile/flow_profile.h"

namespace znt::cli {

// What `zntcli flow-log` is asked for.
struct FlowLogCommandLine {
  FlowCurves curves;
  FlowProfileSettings settings;
  bool json = false;
  std::optional<std::filesystem::path> las;   // --las FILE
  std::optional<std::filesystem::path> csv;   // --csv FILE
  std::optional<std::filesystem::path> plot;  // --plot FILE.png|svg|pdf
  std::vector<std::filesystem::path> passes;
};

// Throws UsageError for an unknown option, a missing or bad value, a zone that is not
// TOP:BASE, --vpcf without --id, a plot that is not .png, .svg or .pdf, no pass, or an
// output file that is one of the passes.
FlowLogCommandLine ParseFlowLogCommandLine(const std::vector<std::string>& args);

inline constexpr const char* kFlowLogUsage =
    "flow-log --speed MNEM --value MNEM --step D [--top D --base D] [--min-r2 R] "
    "[--id MM --vpcf F] [--zone T:B]... [--speed-factor F] [--json] [--las FILE] "
    "[--csv FILE] [--plot FILE] PASS.las...";
inline constexpr const char* kFlowLogSummary =
    "the flow profile over depth from logged passes (one LAS file each): the station method "
    "in every depth bin of D (index unit), VPOT with its uncertainty, R2, flag and, with --id, "
    "the flow rate; the zones' velocities and the contributions between them. A text table, "
    "or --json; --las, --csv and --plot (.png, .svg, .pdf) write files besides";

}  // namespace znt::cli
