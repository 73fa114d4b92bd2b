// zntcli analyze FOLDER [...]: the read-only analysis of FOLDER/zNT.DBF (the line's
// statistics, VPOT's uncertainty and intervals, the points' diagnostics, the two branches
// and, with --id, the flow rate) as aligned text or, with --json, as JSON.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_text.h"
#include "analysis/measured_points.h"
#include "analysis/table_analysis.h"
#include "cli/analysis_json.h"
#include "cli/analysis_options.h"
#include "cli/cli_command.h"
#include "cli/cli_module.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace znt::cli {
namespace {

// A large table is read into tens of megabytes that are freed before the analysis and the
// report allocate as much again. glibc would hand each such block back to the kernel and
// then fault in fresh zeroed pages for the next: 7,000 page faults, a third of the system
// time at 100,000 records. Kept in the heap, the freed memory is reused. (Only this
// short-lived command; an option glibc refuses leaves its default.)
void ReuseFreedMemory() {
#if defined(__GLIBC__)
  constexpr int kLargeBlock = 512 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  mallopt(M_TRIM_THRESHOLD, kLargeBlock);
#endif
}

// The plot needs Qt: the whole command then runs in the drawing module.
int RunAnalyzeWithPlot(const std::vector<std::string>& args, std::ostream& out) {
  for (const CliCommand& command : DrawingCommands()) {
    if (command.name == "analyze-plot") return command.run(args, out);
  }
  throw std::runtime_error("the drawing module has no plot of the analysis");
}

int RunAnalyze(const std::vector<std::string>& args, std::ostream& out) {
  if (std::find(args.begin(), args.end(), "--plot") != args.end()) {
    return RunAnalyzeWithPlot(args, out);
  }
  const AnalysisCommandLine line = ParseAnalysisCommandLine(args, {});
  if (line.rest.size() != 1) throw UsageError("expected one FOLDER");
  ReuseFreedMemory();
  MeasuredTable table = ReadMeasuredTable(std::filesystem::u8path(line.rest[0]) / "zNT.DBF");
  const TableAnalysis analysis = AnalyzeTable(std::move(table), line.options);
  if (line.json) {
    WriteAnalysisJson(analysis, out);
    return 0;
  }
  WriteAnalysisReport(analysis, LocaleDecimalSeparator(),
                      [&out](std::string_view piece) { out << piece; });
  return 0;
}

const CliRegistration kAnalyze(
    {"analyze", "analyze FOLDER [OPTIONS]",
     "analyse FOLDER/zNT.DBF without changing it: line statistics, VPOT with its uncertainty "
     "and 95 % intervals, point diagnostics, two branches, flow rate. OPTIONS: --id MM (pipe "
     "inner diameter: flow rate), --vpcf F (0.83), --density KG_M3 --viscosity MPA_S "
     "(Reynolds number), --branches (rate from the two-branch velocity), --json, --plot "
     "FILE.png|FILE.svg|FILE.pdf [--size WxH] (the calibration plot, 900x600 pixels)",
     RunAnalyze});

}  // namespace
}  // namespace znt::cli
