#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "las/las_file.h"

namespace znt {

// How one logged pass (one LAS file) becomes a calibration point.
struct PassOptions {
  std::string speed_mnemonic;  // the cable speed curve
  std::string value_mnemonic;  // the spinner reading curve
  // The index interval [top, base] in the index's unit; the whole file when not given.
  std::optional<double> top;
  std::optional<double> base;
  // Multiplier to metres per hour for a speed unit that is not known.
  std::optional<double> speed_factor;
};

// One point: X = mean speed in m/h, Y = mean value, over the rows of the interval where both
// curves have a value.
struct PassPoint {
  std::filesystem::path file;
  double speed = 0.0;  // m/h
  double value = 0.0;
  std::size_t count = 0;  // rows that took part
};

// Multiplier from a speed unit to metres per hour (FT/MIN, F/MIN, M/MIN, M/S, M/H, M/HR,
// in any case), or nullopt for another unit.
std::optional<double> MetresPerHourFactor(std::string_view unit);

// The unit in one spelling for comparing index units: F, FT, FEET -> FT; M, METER(S),
// METRE(S) -> M; other units upper case.
std::string NormalisedIndexUnit(std::string_view unit);

// The point of one pass read from `file`. Throws LasError naming the file when a curve is
// missing or more than one curve has its name, the interval holds no row with both values,
// the index unit is not `interval_unit` (when an interval is given) or the speed unit is
// unknown without a factor.
PassPoint BuildPassPoint(const LasFile& las, const std::filesystem::path& file,
                         const PassOptions& options, const std::string& interval_unit);

// The mnemonics that every file has as a curve (other than its index), in the first file's
// order; ASCII case is ignored.
std::vector<std::string> SharedCurveMnemonics(const std::vector<LasFile>& files);

}  // namespace znt
