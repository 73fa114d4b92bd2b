#pragma once

#include <string>

#include "report/report_document.h"
#include "report/station_report_data.h"

namespace znt {

// What every report states about its making.
struct ReportContext {
  std::string report_date;  // "now" in the user's locale, UTF-8
  char decimal_separator = '.';
};

// The station's report, Russian: the header (the description, the folder, the program and
// the report's date), the points, the line, the velocity, the two branches when the
// description asks for them, the flow rate, the engineer's plot, and the closing line
// naming the table and the calculation's date. Numbers are written as the analysis window
// writes them. Painting it needs a QApplication: the plot is drawn by a widget.
ReportBlocks StationReportBlocks(const StationReportData& data, const ReportContext& context);
ReportDocument StationReport(const StationReportData& data, const ReportContext& context);

// "zNT 1.0": the program and its version, as the reports name them.
std::string ProgramNameAndVersion();

}  // namespace znt
