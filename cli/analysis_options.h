#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/table_analysis.h"

namespace znt::cli {

// The options that analyze and profile share: --id MM, --vpcf F, --density KG_M3
// --viscosity MPA_S, --branches, --json. What is left (folders, stations, --plot) stays in
// `rest` in order. Throws UsageError for a bad value or an incomplete pair.
struct AnalysisCommandLine {
  AnalysisOptions options;
  bool json = false;
  std::vector<std::string> rest;
};
AnalysisCommandLine ParseAnalysisCommandLine(const std::vector<std::string>& args,
                                             const std::vector<std::string>& own_options);

// A number of the command line (full stop as the decimal point); UsageError otherwise.
double ParseNumberArgument(const std::string& option, const std::string& text);

}  // namespace znt::cli
