#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/point_diagnostics.h"
#include "analysis/station_description.h"
#include "analysis/table_analysis.h"

namespace znt {

// Where a record stands in the analysis.
enum class PointStatus {
  kUsed,      // a point of the final fit
  kRejected,  // taken part, rejected by the calculation (BRAK > 0)
  kLeftOut,   // METKA ≤ 0: not a point of the analysis
};

// One record of the table, in NUM order, with what the analysis says of it.
struct ReportPoint {
  std::optional<double> num;
  std::optional<double> x;  // as stored; empty stays empty
  std::optional<double> y;
  PointStatus status = PointStatus::kLeftOut;
  std::optional<PointDiagnostics> diagnostics;  // for the points of the analysis
  std::string note;                             // PRIM, UTF-8
};

// Everything one station's report shows, read from its folder without changing anything.
struct StationReportData {
  std::filesystem::path folder;
  std::filesystem::path table_file;
  StationDescription station;
  TableAnalysis analysis;
  std::vector<ReportPoint> points;
  // The date and time of the calculation the stored results come from: the log's first
  // line after "Дата расчета="; empty when the folder has no log or it has no such line.
  std::string calculation_date;
  // When the description's density or viscosity is given without the other: why there is
  // no Reynolds number.
  std::string rate_problem;
};

// Reads FOLDER/zNT.DBF (read-only), the station's description and the log FOLDER/!Res.txt,
// and analyses the table with the description's pipe inputs and velocity source. Throws
// OperatorError naming the folder when the table or the description cannot be read or the
// table cannot be analysed.
StationReportData ReadStationReportData(const std::filesystem::path& folder);

}  // namespace znt
