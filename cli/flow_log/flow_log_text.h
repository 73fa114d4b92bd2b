#pragma once

#include <ostream>
#include <string>

#include "flow_profile/flow_profile.h"

namespace znt::cli {

// How the passes' index is named, for titles and the LAS output.
struct FlowLogIndex {
  std::string mnemonic = "DEPT";
  std::string unit;        // as the first pass writes it, e.g. M or FT
  std::string value_unit;  // the spinner reading's unit, may be empty
};

// The profile as aligned text for people: the passes, the bins (depth, n, VPOT ± u, R²,
// flag, Q ± u), the zones and the contributions. Undefined values are "—".
void WriteFlowLogText(const FlowProfile& profile, const FlowLogIndex& index, std::ostream& out);

// The profile as JSON with the keys bins, zones, contributions and passes; undefined
// values are null, numbers read back to the same double. Each bin on its own line, so that
// a profile of many bins never stands in memory as one document.
void WriteFlowLogJson(const FlowProfile& profile, std::ostream& out);

}  // namespace znt::cli
