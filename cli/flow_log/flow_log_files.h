#pragma once

#include <string>

#include "cli/flow_log/flow_log_text.h"
#include "flow_profile/flow_profile.h"

namespace znt::cli {

// The NULL of the LAS output, for undefined values.
inline constexpr double kFlowLogLasNull = -999.25;

// The bins as a LAS 2.0 file: index DEPT (the bins' middles, in the passes' unit) and the
// curves NPTS, A, B, VPOT, UVPOT, R2 and, with flow rates, QTOT, UQTOT; the zones and
// contributions as lines of ~Other. Lines end in CR LF.
std::string FlowLogLasText(const FlowProfile& profile, const FlowLogIndex& index, bool with_rates);

// The same columns as CSV with a header line; undefined values are empty cells.
std::string FlowLogCsvText(const FlowProfile& profile, bool with_rates);

}  // namespace znt::cli
