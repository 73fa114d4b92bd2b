#pragma once

#include "report/report_document.h"
#include "report/station_report_data.h"

namespace znt {

// The points' table of a station report: every record in NUM order with N, V, the value
// (in the station's unit), whether the fit used it, rejected it or it was left out, its
// residual, studentized residual and Cook's distance, and its note; a legend below.
void AddPointsTable(ReportBlocks& blocks, const StationReportData& data, char decimal_separator);

}  // namespace znt
