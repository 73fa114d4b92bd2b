#pragma once

#include <string>
#include <vector>

#include "analysis/table_analysis.h"

namespace znt {

// One number of the analysis window: name, value text and unit (UTF-8; unit may be empty).
struct SummaryRow {
  std::string name;
  std::string value;
  std::string unit;
};

struct SummarySection {
  std::string title;
  std::vector<SummaryRow> rows;
};

// The analysis's numbers with the digits that matter: an estimate with its standard error
// (two significant digits) to the same decimal place, intervals to the place of their
// velocity's uncertainty. Sections: the velocity, the line, the two branches, the flow rate
// (when computed) and its inputs.
std::vector<SummarySection> AnalysisSummary(const TableAnalysis& analysis, char decimal_separator);

// The result in one line: "Vпот = 2,57 ± 0,47 м/ч (95 %: 1,13 … 4,11)", an unbounded
// interval said in words.
std::string VelocityResultText(const VelocityEstimate& vpot, char decimal_separator);
// "v = 2,57 ± 0,47 м/ч, порог v_th = 1,2 м/ч" (two branches; the threshold may be unknown).
std::string BranchesResultText(const BranchFit& branches, char decimal_separator);

// A section's rows as the window shows them: "name  value unit" per line.
std::string SectionLines(const SummarySection& section);

}  // namespace znt
