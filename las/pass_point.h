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

// One point: X = mean speed in m/h, Y = mean value, over the rows of the interval where the
// index and both curves have a value.
struct PassPoint {
  std::filesystem::path file;
  double speed = 0.0;  // m/h
  double value = 0.0;
  std::size_t count = 0;   // rows that took part
  std::string speed_unit;  // the speed curve's unit as the file spells it
  // The interval asked for, in `index_unit` (the first file's); none for the whole file.
  std::optional<double> top;
  std::optional<double> base;
  std::string index_unit;
};

// Multiplier from a speed unit to metres per hour (feet or metres per second, minute or
// hour in their usual spellings: FT/MIN, F/MIN, FPM, M/MIN, M/MN, M/S, M/SEC, M/H, M/HR,
// FT/HR, FT/S, ...; any case), or nullopt for another unit.
std::optional<double> MetresPerHourFactor(std::string_view unit);

// The unit in one spelling for comparing index units: F, FT, FEET -> FT; M, METER(S),
// METRE(S) -> M; other units upper case.
std::string NormalisedIndexUnit(std::string_view unit);

// The point of one pass read from `file`. Throws LasError naming the file when a curve is
// missing, the interval holds no row with both values, the index unit is not
// `interval_unit` (when an interval is given), the speed unit is unknown without a factor,
// or a mean is too large for a number.
PassPoint BuildPassPoint(const LasFile& las, const std::filesystem::path& file,
                         const PassOptions& options, const std::string& interval_unit);

// The mnemonics that every file has as a curve (other than its index), in the first file's
// order; ASCII case is ignored.
std::vector<std::string> SharedCurveMnemonics(const std::vector<LasFile>& files);

// The shared curve to offer first as the cable speed: the first in a speed unit, else the
// first named as one usually is (CS, SPEED, ...); nullopt when none looks like a speed.
std::optional<std::size_t> GuessSpeedCurve(const LasFile& file,
                                           const std::vector<std::string>& mnemonics);

}  // namespace znt
