#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "analysis/station_profile.h"
#include "analysis/table_analysis.h"

namespace znt::cli {

// The analysis as JSON for scripts: keys in a fixed order, numbers that read back to the
// same double, null for undefined values. Written piece by piece, one top-level key and one
// point per line, so that a table of 100,000 points never stands in memory as one document.
void WriteAnalysisJson(const TableAnalysis& analysis, std::ostream& out);
nlohmann::ordered_json StationJson(const Station& station);

}  // namespace znt::cli
