#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "analysis/station_profile.h"
#include "analysis/table_analysis.h"

namespace znt::cli {

// The analysis as JSON for scripts: keys in a fixed order, numbers that read back to the
// same double, null for undefined values.
nlohmann::ordered_json AnalysisJson(const TableAnalysis& analysis);
nlohmann::ordered_json StationJson(const Station& station);

}  // namespace znt::cli
