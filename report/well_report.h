#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/station_profile.h"
#include "report/report_document.h"
#include "report/station_report.h"
#include "report/station_report_data.h"

namespace znt {

// A station of a well as the operator names it: its folder and, when given, its depth
// (which wins over the depth in its description).
struct WellStationArgument {
  std::filesystem::path folder;
  std::optional<double> depth_m;
};

// "1100=st1100" is the folder st1100 at 1100 m; anything else is a folder (its depth then
// comes from its description). A folder that holds no zNT.DBF but sub-folders that do is a
// well's folder: its stations are those sub-folders, in the order of their names.
std::vector<WellStationArgument> WellStationArguments(const std::vector<std::string>& arguments);

// The stations' reports and the profile over them, sorted by depth.
struct WellReportData {
  std::vector<StationReportData> stations;  // in the profile's order
  std::vector<Station> profile;             // depth, VPOT ± u, Q ± u, ΔQ to the next deeper
};

// Reads every station (ReadStationReportData) at its depth: the one given, else its
// description's. Throws OperatorError naming the station for one without a depth, two at
// one depth, no stations, or one that cannot be read or analysed.
WellReportData ReadWellReportData(const std::vector<WellStationArgument>& stations);

// The well's report: a first page with the profile (a table of depth, VPOT ± u, Q ± u and
// ΔQ between stations, and Q against depth, depth downward), then each station's report
// from a page of its own.
ReportDocument WellReport(const WellReportData& data, const ReportContext& context);

}  // namespace znt
