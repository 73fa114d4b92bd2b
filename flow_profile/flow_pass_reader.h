#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flow_profile/flow_profile.h"
#include "las/las_file.h"

namespace znt {

// Which curves of the passes a flow profile takes.
struct FlowCurves {
  std::string speed_mnemonic;          // the cable speed
  std::string value_mnemonic;          // the spinner reading
  std::optional<double> speed_factor;  // to m/h, for a speed unit without a known conversion
};

// The pass that `las` (read from `file`) holds: its index, speed (converted to m/h) and
// value columns, moved out of `las`. Mnemonics are given in UTF-8 and matched in the file's
// own encoding. Throws LasError naming the file when a curve is missing, or the speed's unit
// is unknown and no factor is given.
FlowPass TakeFlowPass(LasFile&& las, const std::filesystem::path& file, const FlowCurves& curves);

// What the reader read in place of what the standard asks, in one of the passes.
struct FlowPassWarning {
  std::string file;
  std::size_t line = 0;  // 1-based line of the file
  std::string english;   // the reader's texts (the file's bytes in them as they are)
  std::string russian;
};

// The passes of a flow log, read one file at a time so that only the three columns of each
// stay in memory.
struct FlowPasses {
  std::vector<FlowPass> passes;
  std::string index_mnemonic;             // of the first file, e.g. DEPT
  std::string index_unit;                 // of the first file, as written, e.g. M or FT
  std::string value_unit;                 // the value curve's unit in the first file
  std::vector<FlowPassWarning> warnings;  // in file and line order
};

// Reads the files in order. Throws LasError naming the file for what TakeFlowPass refuses,
// for a file that cannot be read, and when a file's index unit differs from the first's.
FlowPasses ReadFlowPasses(const std::vector<std::filesystem::path>& files,
                          const FlowCurves& curves);

}  // namespace znt
