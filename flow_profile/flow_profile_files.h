#pragma once

#include <string>

#include "flow_profile/flow_profile.h"

namespace znt {

// How the passes' index and value are named, for titles and the LAS output.
struct FlowProfileNames {
  std::string index_mnemonic = "DEPT";
  std::string index_unit;  // as the first pass writes it, e.g. M or FT
  std::string value_unit;  // the spinner reading's unit, may be empty
};

// The NULL of the LAS output, for undefined values.
inline constexpr double kFlowProfileLasNull = -999.25;

// The bins as a LAS 2.0 file: index DEPT (the bins' middles, in the passes' unit) and the
// curves NPTS, A, B, VPOT, UVPOT, R2 and, with flow rates, QTOT, UQTOT; the zones and
// contributions as lines of ~Other. Lines end in CR LF.
std::string FlowProfileLasText(const FlowProfile& profile, const FlowProfileNames& names,
                               bool with_rates);

// The same columns as CSV with a header line; undefined values are empty cells.
std::string FlowProfileCsvText(const FlowProfile& profile, bool with_rates);

}  // namespace znt
