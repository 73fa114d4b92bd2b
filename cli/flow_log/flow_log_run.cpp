/*
 * Runs the flow-log command from parsed options to finished output. ComputeFlowLog reads the
 * passes and computes the profile; RunFlowLog prepares the requested files from that one result,
 * puts them in place together and only then prints the table or JSON.
 */
#include "cli/flow_log/flow_log_run.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/atomic_file.h"
#include "errors/operator_error.h"
#include "flow_profile/flow_profile_files.h"
#include "las/las_error.h"
#include "las_import/las_error_text.h"

namespace znt::cli {

FlowLogResult ComputeFlowLog(const FlowLogCommandLine& line) {
  FlowLogResult result;
  try {
    FlowPasses read = ReadFlowPasses(line.passes, line.curves);
    for (const FlowPassWarning& warning : read.warnings) {
      // Warnings go to the error stream, so that JSON or a table piped from `out` stays free of
      // them.
      std::cerr << "zntcli flow-log: warning: " << warning.file << ", line " << warning.line << ": "
                << ShownLasText(warning.english) << '\n';
    }
    result.passes = std::move(read.passes);
    result.names = {read.index_mnemonic, read.index_unit, read.value_unit};
  } catch (const LasError& error) {
    // Only LAS reading errors are translated, into an English and a Russian text; errors of
    // ComputeFlowProfile pass through as they are.
    throw OperatorError(ShownLasError(error), ShownLasErrorRussian(error));
  }
  result.profile = ComputeFlowProfile(result.passes, line.settings);
  return result;
}

int RunFlowLog(const FlowLogCommandLine& line, std::ostream& out, const FlowLogPlotWriter* plot) {
  // A mistake of the calling code and not of the user, hence logic_error, raised before any pass
  // is read.
  if (line.plot && plot == nullptr) throw std::logic_error("a plot is asked for without a writer");
  const FlowLogResult result = ComputeFlowLog(line);
  const bool with_rates = line.settings.pipe.has_value();

  // Each entry holds new content beside its target. If a later text or the plot throws,
  // ReplaceFilesTogether is not reached and no target has been replaced.
  std::vector<std::unique_ptr<FileReplacement>> files;
  if (line.las) {
    files.push_back(std::make_unique<FileReplacement>(*line.las));
    files.back()->Write(FlowProfileLasText(result.profile, result.names, with_rates));
  }
  if (line.csv) {
    files.push_back(std::make_unique<FileReplacement>(*line.csv));
    files.back()->Write(FlowProfileCsvText(result.profile, with_rates));
  }
  if (line.plot) {
    files.push_back(std::make_unique<FileReplacement>(*line.plot));
    // The plot is drawn into the temporary, so the real target is passed as well: its extension
    // decides the format.
    files.back()->WriteByName(
        [&](const std::filesystem::path& temporary) { (*plot)(result, temporary, *line.plot); });
  }
  if (!files.empty()) ReplaceFilesTogether(files);

  if (line.json) {
    WriteFlowLogJson(result.profile, out);
  } else {
    WriteFlowLogText(result.profile, result.names, out);
  }
  return 0;
}

}  // namespace znt::cli
