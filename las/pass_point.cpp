/*
 * Reduces one log to a single point: the mean of a speed curve in metres per hour and the mean of
 * a value curve, both over the same rows. BuildPassPoint finds the curves, checks the interval's
 * unit, picks the speed factor, gathers rows and sums in one pass, and has Mean finish each
 * coordinate. SharedCurveMnemonics and GuessSpeedCurve help to choose the curve names. Columns are
 * read by row number up to las.rows, so the index and both curves must hold at least that many
 * values.
 */
#include "las/pass_point.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "las/las_error.h"
#include "las/las_reader.h"
#include "las/las_text.h"

namespace znt {
namespace {

// The reference points into `las`, which must outlive it.
const LasCurve& RequireCurve(const LasFile& las, const std::string& name,
                             const std::string& mnemonic) {
  const LasCurve* curve = las.FindCurve(mnemonic);
  if (curve == nullptr) {
    // The list is cut as a quoted text is: a file may define thousands of curves.
    constexpr std::size_t kListed = 12;
    std::string known;
    for (std::size_t i = 0; i < las.curves.size() && i < kListed; ++i) {
      known += (i == 0 ? "" : ", ") + QuotedLas(las.curves[i].mnemonic);
    }
    if (las.curves.size() > kListed) known += ", ...";
    const std::string wanted = QuotedLas(mnemonic);
    throw LasError(name, 0, "no curve " + wanted + " (the file has " + known + ")",
                   "нет кривой " + wanted + " (в файле: " + known + ")");
  }
  return *curve;
}

// The mean of the curve's values in the rows that take part, scaled by `factor`; throws
// when it is too large for a double.
double Mean(const std::vector<double>& values, const std::vector<std::size_t>& rows, double sum,
            double factor, const std::string& name, const LasCurve& curve) {
  // `rows` must not be empty, and `sum` must be the plain sum of `values` at those rows;
  // BuildPassPoint throws on an empty list before it calls here.
  const auto count = static_cast<double>(rows.size());
  double mean = sum / count;
  if (!std::isfinite(mean)) {
    // The sum overflowed although every value is finite: add the values divided first.
    mean = 0.0;
    // Two values of 1.5e308 add up to infinity, but their halves of 0.75e308 add up to the right
    // mean, 1.5e308.
    for (const std::size_t row : rows) mean += values[row] / count;
  }
  mean *= factor;
  // The factor can overflow a finite mean as well, such as 1.5e308 times 3600.
  if (!std::isfinite(mean)) {
    const std::string mnemonic = QuotedLas(curve.mnemonic);
    throw LasError(name, 0,
                   "the mean of curve " + mnemonic + " is too large to be stored as a number",
                   "среднее кривой " + mnemonic + " слишком велико, чтобы сохранить его числом");
  }
  return mean;
}

}  // namespace

std::optional<double> MetresPerHourFactor(std::string_view unit) {
  const std::string upper = UpperAscii(TrimLas(unit));
  // The spellings without a slash must be matched before the split below, which gives up on them.
  // One foot per minute is 0.3048 * 60 = 18.288 m/h.
  if (upper == "FPM") return 0.3048 * 60.0;
  if (upper == "FPH") return 0.3048;
  if (upper == "MPM") return 60.0;
  const std::size_t slash = upper.find('/');
  if (slash == std::string::npos) return std::nullopt;
  // Only the ends of the unit were trimmed: "ft/min" splits into FT and MIN, but "FT / MIN" leaves
  // blanks in both parts and matches nothing.
  const std::string length = upper.substr(0, slash);
  const std::string time = upper.substr(slash + 1);
  double metres = 0.0;
  if (length == "M" || length == "METER" || length == "METERS" || length == "METRE" ||
      length == "METRES") {
    metres = 1.0;
  } else if (length == "FT" || length == "F" || length == "FEET" || length == "FOOT") {
    metres = 0.3048;
  } else {
    return std::nullopt;
  }
  if (time == "S" || time == "SEC") return metres * 3600.0;
  if (time == "MIN" || time == "MN") return metres * 60.0;
  if (time == "H" || time == "HR" || time == "HOUR") return metres;
  return std::nullopt;
}

std::string NormalisedIndexUnit(std::string_view unit) {
  std::string upper = UpperAscii(TrimLas(unit));
  if (upper == "F" || upper == "FT" || upper == "FEET" || upper == "FOOT") return "FT";
  if (upper == "M" || upper == "METER" || upper == "METERS" || upper == "METRE" ||
      upper == "METRES") {
    return "M";
  }
  // An unlisted unit still compares without case or outer blanks, and an empty unit equals only
  // another blank one.
  return upper;
}

PassPoint BuildPassPoint(const LasFile& las, const std::filesystem::path& file,
                         const PassOptions& options, const std::string& interval_unit) {
  const std::string name = file.u8string();
  const LasCurve& speed = RequireCurve(las, name, options.speed_mnemonic);
  const LasCurve& value = RequireCurve(las, name, options.value_mnemonic);
  const bool interval = options.top.has_value() || options.base.has_value();
  // A bound not given becomes an infinity, so one row test serves intervals open at either end.
  const double top = options.top.value_or(-std::numeric_limits<double>::infinity());
  const double base = options.base.value_or(std::numeric_limits<double>::infinity());
  // Units are compared and never converted: an interval in M over an index in FT is refused.
  // Without an interval no bound meets the index, so its unit does not matter.
  if (interval && NormalisedIndexUnit(las.Index().unit) != NormalisedIndexUnit(interval_unit)) {
    const std::string index = QuotedLas(las.Index().mnemonic);
    const std::string unit = QuotedLas(las.Index().unit);
    const std::string wanted = QuotedLas(interval_unit);
    throw LasError(
        name, 0,
        "the index " + index + " is in \"" + unit + "\", the interval in \"" + wanted + "\"",
        "индекс " + index + " задан в \"" + unit + "\", а интервал в \"" + wanted + "\"");
  }
  // A unit known from the file wins; the caller's factor counts only when the unit is not
  // recognised.
  std::optional<double> factor = MetresPerHourFactor(speed.unit);
  if (!factor) factor = options.speed_factor;
  if (!factor) {
    const std::string mnemonic = QuotedLas(speed.mnemonic);
    const std::string unit = QuotedLas(speed.unit);
    throw LasError(name, 0,
                   "the speed curve " + mnemonic + " is in \"" + unit +
                       "\", a unit without a known conversion to m/h (M or FT per S, MIN or "
                       "H); give the factor to m/h",
                   "кривая скорости " + mnemonic + " задана в \"" + unit +
                       "\", единицах без известного пересчёта в м/ч (M или FT в S, MIN или "
                       "H); укажите множитель для пересчёта в м/ч");
  }
  const std::vector<double>& index = las.Index().values;
  double speed_sum = 0.0;
  double value_sum = 0.0;
  // The row numbers give the count and let Mean add the values again if a sum overflows.
  std::vector<std::size_t> rows;
  // Both bounds belong to the interval. Each row is tested by itself, so the index may run up or
  // down.
  for (std::size_t row = 0; row < las.rows; ++row) {
    // A row whose index is absent has no place in the log: it is in no interval.
    if (IsAbsentValue(index[row]) || index[row] < top || index[row] > base) continue;
    const double v = speed.values[row];
    const double y = value.values[row];
    // A row counts for both curves or for neither, so that the two means describe the same
    // stretch. With speeds 10, absent, 20 and values 1, 5, 3, rows 0 and 2 remain and the means
    // are 15 and 2.
    if (IsAbsentValue(v) || IsAbsentValue(y)) continue;
    speed_sum += v;
    value_sum += y;
    rows.push_back(row);
  }
  if (rows.empty()) {
    const std::string where = interval ? " [" + LasNumberText(top) + ", " + LasNumberText(base) +
                                             "] " + QuotedLas(interval_unit)
                                       : "";
    throw LasError(name, 0,
                   "no row with values of both " + QuotedLas(speed.mnemonic) + " and " +
                       QuotedLas(value.mnemonic) + (interval ? " in" + where : ""),
                   "нет строк со значениями и " + QuotedLas(speed.mnemonic) + ", и " +
                       QuotedLas(value.mnemonic) + (interval ? " в интервале" + where : ""));
  }
  PassPoint point;
  point.file = file;
  point.speed = Mean(speed.values, rows, speed_sum, *factor, name, speed);
  // The factor 1.0 leaves the value in its curve's own unit.
  point.value = Mean(value.values, rows, value_sum, 1.0, name, value);
  point.count = rows.size();
  // This is the file's spelling, for reference: point.speed is already in m/h.
  point.speed_unit = speed.unit;
  point.top = options.top;
  point.base = options.base;
  point.index_unit = interval_unit;
  return point;
}

std::optional<std::size_t> GuessSpeedCurve(const LasFile& file,
                                           const std::vector<std::string>& mnemonics) {
  for (std::size_t i = 0; i < mnemonics.size(); ++i) {
    // Each mnemonic must name a curve of `file`, because the pointer found is used without a test;
    // the result of SharedCurveMnemonics meets this for the files it was given. The number
    // returned is a position in `mnemonics`, not in the file's curves.
    if (MetresPerHourFactor(file.FindCurve(mnemonics[i])->unit)) return i;
  }
  static constexpr std::array<std::string_view, 7> kSpeedNames{"CS",   "SPD",  "SPEED",     "CSPD",
                                                               "LSPD", "TSPD", "CABLESPEED"};
  // The order of `mnemonics` decides, not that of the known names: for SPEED, CS the answer is 0.
  for (std::size_t i = 0; i < mnemonics.size(); ++i) {
    for (const std::string_view known : kSpeedNames) {
      if (EqualsIgnoringCase(mnemonics[i], known)) return i;
    }
  }
  return std::nullopt;
}

std::vector<std::string> SharedCurveMnemonics(const std::vector<LasFile>& files) {
  std::vector<std::string> shared;
  if (files.empty()) return shared;
  // Starts at 1 to leave out the index.
  for (std::size_t i = 1; i < files.front().curves.size(); ++i) {
    const std::string& mnemonic = files.front().curves[i].mnemonic;
    // FindCurve gives one curve per mnemonic, so a curve it does not lead back to is a repeat that
    // could not be selected by name.
    if (files.front().FindCurve(mnemonic) != &files.front().curves[i]) continue;  // listed already
    bool everywhere = true;
    for (const LasFile& other : files) everywhere = everywhere && other.FindCurve(mnemonic);
    if (everywhere) shared.push_back(mnemonic);
  }
  return shared;
}

}  // namespace znt
