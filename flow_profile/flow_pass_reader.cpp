/*
 * Loads LAS files one by one and reduces each to its index, speed and value columns.
 * ReadFlowPasses takes the labels from the first file, holds later files to its index unit,
 * collects the warnings and then hands the file to TakeFlowPass, which empties it; whatever else
 * is needed from a file must be read before that call. Names are turned into the file's encoding
 * for the lookup, and the file's texts into UTF-8 for messages and labels.
 */
#include "flow_profile/flow_pass_reader.h"

#include <cstddef>
#include <utility>

#include "core/cp1251.h"
#include "las/las_error.h"
#include "las/las_reader.h"
#include "las/las_text.h"
#include "las/pass_point.h"

namespace znt {
namespace {

// The mnemonic as the file spells it: a Windows-1251 file holds Cyrillic mnemonics in its own
// bytes, the command line gives UTF-8.
std::string SpelledAsIn(const LasFile& las, const std::string& mnemonic) {
  if (las.encoding != LasEncoding::kWindows1251) return mnemonic;
  const std::optional<Cp1251Text> bytes = TryCp1251FromUtf8(mnemonic);
  // A name that has no Windows-1251 form is looked up as given.
  return bytes ? bytes->Bytes() : mnemonic;
}

// The text of the file's bytes in UTF-8, for messages.
std::string Shown(const LasFile& las, const std::string& text) {
  return las.encoding == LasEncoding::kWindows1251 ? Utf8FromCp1251(Cp1251Text::FromBytes(text))
                                                   : text;
}

// The column of the curve named `mnemonic` (the reader numbers repeated names, so there is
// one at most).
std::size_t CurveColumn(const LasFile& las, const std::string& name, const std::string& mnemonic) {
  const LasCurve* curve = las.FindCurve(SpelledAsIn(las, mnemonic));
  if (curve == nullptr) {
    std::string known;
    for (const LasCurve& each : las.curves) {
      known += (known.empty() ? "" : ", ") + Shown(las, each.mnemonic);
    }
    throw LasError(name, 0, "no curve " + mnemonic + " (the file has " + known + ")",
                   "нет кривой " + mnemonic + " (в файле: " + known + ")");
  }
  // The pointer's distance from the first curve is its index, which holds because FindCurve points
  // into this same vector.
  return static_cast<std::size_t>(curve - las.curves.data());
}

// The error for a file whose index unit is not the first file's.
LasError IndexUnitMismatch(const LasFile& las, const std::string& name,
                           const std::string& first_file, const std::string& first_unit) {
  const std::string index = Shown(las, las.Index().mnemonic);
  // Units are compared in normalised form, but the message shows them as the files write them.
  const std::string unit = Shown(las, las.Index().unit);
  return {name, 0,
          "the index " + index + " is in \"" + unit + "\", the index of " + first_file + " in \"" +
              first_unit + "\"",
          "индекс " + index + " задан в \"" + unit + "\", а индекс " + first_file + " в \"" +
              first_unit + "\""};
}

}  // namespace

FlowPass TakeFlowPass(LasFile&& las, const std::filesystem::path& file, const FlowCurves& curves) {
  const std::string name = file.u8string();
  const std::size_t speed_column = CurveColumn(las, name, curves.speed_mnemonic);
  const std::size_t value_column = CurveColumn(las, name, curves.value_mnemonic);
  const LasCurve& speed = las.curves[speed_column];
  // A unit with a known conversion wins, and the caller's factor is used only when there is none.
  // Speeds in M/MIN are thus multiplied by 60 even if another factor was given.
  std::optional<double> factor = MetresPerHourFactor(speed.unit);
  if (!factor) factor = curves.speed_factor;
  if (!factor) {
    const std::string unit = Shown(las, speed.unit);
    throw LasError(name, 0,
                   "the speed curve " + curves.speed_mnemonic + " is in \"" + unit +
                       "\", a unit without a known conversion to m/h (FT/MIN, F/MIN, M/MIN, "
                       "M/S, M/H, M/HR); give the factor to m/h",
                   "кривая скорости " + curves.speed_mnemonic + " задана в \"" + unit +
                       "\", единицах без известного пересчёта в м/ч (FT/MIN, F/MIN, M/MIN, "
                       "M/S, M/H, M/HR); укажите множитель для пересчёта в м/ч");
  }
  FlowPass pass;
  pass.file = name;
  // Each column is moved out unless a curve taken after it is the same column.
  std::vector<LasCurve>& columns = las.curves;
  // The order is value, speed, index, with column 0 as the index. With speed in column 1 and value
  // in column 2 all three are moved; with both in column 1 the value is copied first and the speed
  // then moved.
  pass.value = value_column == speed_column || value_column == 0
                   ? columns[value_column].values
                   : std::move(columns[value_column].values);
  pass.speed = speed_column == 0 ? columns[0].values : std::move(columns[speed_column].values);
  pass.depth = std::move(columns[0].values);
  // Scaling comes after the columns are taken, so a value read from the speed's own column stays
  // in the file's unit.
  for (double& v : pass.speed) v *= *factor;
  // `las` is only a reference to the caller's object, so the unused curves would otherwise stay in
  // memory until that object is destroyed. `speed` dangles from here on.
  las.curves.clear();
  return pass;
}

FlowPasses ReadFlowPasses(const std::vector<std::filesystem::path>& files,
                          const FlowCurves& curves) {
  FlowPasses read;
  read.passes.reserve(files.size());
  std::string first_file;
  std::string unit;
  for (const std::filesystem::path& file : files) {
    LasFile las = ReadLasFile(file);
    const std::string name = file.u8string();
    const std::string this_unit = NormalisedIndexUnit(las.Index().unit);
    // Passes are added at the end of the loop body, so an empty list means the first file.
    if (read.passes.empty()) {
      first_file = name;
      unit = this_unit;
      read.index_mnemonic = Shown(las, las.Index().mnemonic);
      read.index_unit = Shown(las, las.Index().unit);
      // TakeFlowPass looks this curve up again; here it is needed for its unit, before the columns
      // are moved away.
      const std::size_t value_column = CurveColumn(las, name, curves.value_mnemonic);
      read.value_unit = Shown(las, las.curves[value_column].unit);
    } else if (this_unit != unit) {
      throw IndexUnitMismatch(las, name, first_file, read.index_unit);
    }
    for (LasWarning& warning : las.warnings) {
      read.warnings.push_back(
          {name, warning.line, std::move(warning.english), std::move(warning.russian)});
    }
    read.passes.push_back(TakeFlowPass(std::move(las), file, curves));
  }
  return read;
}

}  // namespace znt
