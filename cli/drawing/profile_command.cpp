// zntcli profile --id MM [...] DEPTH=FOLDER|FOLDER ...: the flow profile over depth stations,
// one table each (a folder alone at the depth its description records): velocity, flow rate and the
// contribution of each interval, as CSV (default) or JSON, and with --plot FILE.png|FILE.svg as a
// picture.
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/measured_points.h"
#include "analysis/station_description.h"
#include "analysis/station_profile.h"
#include "analysis/table_analysis.h"
#include "cli/analysis_json.h"
#include "cli/analysis_options.h"
#include "cli/cli_command.h"
#include "cli/csv_text.h"
#include "cli/drawing/picture_options.h"
#include "cli/drawing/profile_plot.h"
#include "core/number_text.h"

namespace znt::cli {
namespace {

// Passed as the width to ShortestRealText so that depths, velocities and rates are written in
// plain decimal notation, however large or small the value.
constexpr std::size_t kPlainNotationWidth = 400;

// An undefined value becomes an empty cell, so every row keeps its eight columns. A plain double
// such as the depth converts to the optional and is always written.
std::string CsvNumber(std::optional<double> value) {
  return value ? ShortestRealText(*value, kPlainNotationWidth) : std::string();
}

// The station's depth and folder from DEPTH=FOLDER, or from FOLDER alone when the folder's
// description records its depth.
Station StationOf(const std::string& argument) {
  // The first '=' is the separator, so "12.5=logs/a=b" means depth 12.5 and folder "logs/a=b".
  const std::size_t equals = argument.find('=');
  Station station;
  if (equals != std::string::npos) {
    const std::optional<double> depth = ParseRealText(argument.substr(0, equals));
    std::error_code error;
    // A folder's own name may hold '='. For "run=2" the part "run" is no number, so if such a
    // directory exists the whole argument is taken as a folder alone. A numeric left part always
    // wins: "12=x" is depth 12 even when a directory "12=x" exists. With the error code, a path
    // that cannot be examined counts as no directory instead of throwing.
    const bool folder_alone =
        !depth && std::filesystem::is_directory(std::filesystem::u8path(argument), error);
    if (!folder_alone) {
      // Tested before the depth, so that "=folder" and "5=" are answered with the expected form
      // and not with a complaint about the number.
      if (equals == 0 || equals + 1 == argument.size()) {
        throw UsageError("a station is DEPTH=FOLDER or FOLDER, not \"" + argument + "\"");
      }
      if (!depth) throw UsageError("the depth of \"" + argument + "\" is not a number");
      station.depth_m = *depth;
      station.folder = argument.substr(equals + 1);
      return station;
    }
  }
  station.folder = argument;
  // Reached without '=' or with a folder whose name contains one; the depth then has to come from
  // the folder's description.
  const std::optional<double> depth = ReadStation(std::filesystem::u8path(argument)).depth_m;
  if (!depth) {
    throw UsageError("the station " + argument +
                     " has no depth in its description: give it as DEPTH=FOLDER");
  }
  station.depth_m = *depth;
  return station;
}

// Resolves the argument to a depth and folder, then analyses that folder's table. StationOf stays
// outside the try block, so its UsageError reaches the caller unchanged, while a failure of the
// analysis is rethrown with the depth and folder in front, to tell which of many stations failed.
Station AnalyseStation(const std::string& argument, const AnalysisOptions& options) {
  Station station = StationOf(argument);
  try {
    const TableAnalysis analysis = AnalyzeTable(
        ReadMeasuredTable(std::filesystem::u8path(station.folder) / "zNT.DBF"), options);
    station.velocity = analysis.Velocity();
    station.u = analysis.VelocityU();
    // The rate is read without a check, so options.pipe must be set by the caller; RunProfile
    // refuses a command line without --id before it gets here.
    station.q_m3_day = analysis.rate->q_m3_day;
    station.u_q_m3_day = analysis.rate->u_q_m3_day;
  } catch (const std::exception& error) {
    throw std::runtime_error("station " + ShortestRealText(station.depth_m, kPlainNotationWidth) +
                             " (" + station.folder + "): " + error.what());
  }
  return station;
}

int RunProfile(const std::vector<std::string>& args, std::ostream& out) {
  const AnalysisCommandLine line = ParseAnalysisCommandLine(args, {"--plot"});
  if (!line.options.pipe) throw UsageError("--id MM is required");
  std::optional<std::filesystem::path> plot;
  std::vector<std::string> stations;
  for (std::size_t i = 0; i < line.rest.size(); ++i) {
    if (line.rest[i] == "--plot") {
      // Steps over the value as well, so the file name is not counted as a station. When --plot is
      // repeated, the last one holds.
      plot = std::filesystem::u8path(line.rest[++i]);
    } else {
      stations.push_back(line.rest[i]);
    }
  }
  if (stations.empty()) throw UsageError("expected at least one DEPTH=FOLDER or FOLDER");
  std::vector<Station> profile;
  // Depths are compared as exact doubles: "10=a" and "10.0=b" collide and are refused, since no
  // interval lies between two stations at one depth.
  std::set<double> depths;
  for (const std::string& argument : stations) {
    profile.push_back(AnalyseStation(argument, line.options));
    if (!depths.insert(profile.back().depth_m).second) {
      throw UsageError("two stations at depth " +
                       ShortestRealText(profile.back().depth_m, kPlainNotationWidth));
    }
  }
  // AnalyseStation sets only what a single table can give. The contributions dq_m3_day and
  // u_dq_m3_day depend on neighbouring stations, so this step needs the complete list.
  profile = BuildProfile(std::move(profile));

  // Drawn before anything goes to `out`, so a plot that cannot be written ends the command with no
  // partial table printed. The application object must live until the painting is done.
  if (plot) {
    const auto application = GuiApplicationIfNone();
    WriteProfilePlot(profile, *plot);
  }
  // JSON takes the place of the CSV; the two are not printed together.
  if (line.json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Station& station : profile) list.push_back(StationJson(station));
    out << list.dump(2) << '\n';
    return 0;
  }
  out << "depth,folder,velocity,u,q_m3_day,u_q_m3_day,dq_m3_day,u_dq_m3_day\n";
  for (const Station& s : profile) {
    // The order must match the header line above. The folder is the one free text here, hence the
    // quoting by CsvText.
    out << CsvNumber(s.depth_m) << ',' << CsvText(s.folder) << ',' << CsvNumber(s.velocity) << ','
        << CsvNumber(s.u) << ',' << CsvNumber(s.q_m3_day) << ',' << CsvNumber(s.u_q_m3_day) << ','
        << CsvNumber(s.dq_m3_day) << ',' << CsvNumber(s.u_dq_m3_day) << '\n';
  }
  return 0;
}

const CliRegistration kProfile(
    {"profile", "profile --id MM [OPTIONS] DEPTH=FOLDER|FOLDER ...",
     "the flow profile over depth stations (one table each, depth in m; a FOLDER alone at the "
     "depth its zNT-station.ini records): velocity, flow rate and the contribution of each "
     "interval, as CSV. OPTIONS: --vpcf F (0.83), --branches, "
     "--json, --plot FILE.png|FILE.svg (Q against depth)",
     RunProfile});

}  // namespace
}  // namespace znt::cli
