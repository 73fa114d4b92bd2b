#pragma once

#include <ostream>
#include <string>

#include "flow_profile/flow_profile.h"
#include "flow_profile/flow_profile_files.h"

namespace znt::cli {

// The profile as aligned text for people: the passes, the bins (depth, n, VPOT ± u, R²,
// flag, Q ± u), the zones and the contributions. Undefined values are "—".
void WriteFlowLogText(const FlowProfile& profile, const FlowProfileNames& names, std::ostream& out);

// The profile as JSON with the keys bins, zones, contributions and passes; undefined
// values are null, numbers read back to the same double. Each bin on its own line, so that
// a profile of many bins never stands in memory as one document.
void WriteFlowLogJson(const FlowProfile& profile, std::ostream& out);

}  // namespace znt::cli
