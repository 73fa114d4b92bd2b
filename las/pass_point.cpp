/*
 * Reduces a parsed LAS file to one calibration point: the mean of a speed curve, scaled to m/h,
 * against the mean of a value curve. BuildPassPoint settles the two curves, the index unit and the
 * speed factor before it walks the rows, so a failure there names its own cause and not an empty
 * result. SharedCurveMnemonics compares several files and lists the names they have in common; a
 * name it lists can still be refused by RequireCurve when a file holds it twice. The LasFile is
 * only read.
 */
#include "las/pass_point.h"

#include <array>
#include <charconv>
#include <limits>
#include <utility>

#include "las/las_error.h"
#include "las/las_reader.h"
#include "las/las_text.h"

namespace znt {
namespace {

// Shortest text of a finite value, with a full stop whatever the locale.
std::string Number(double value) {
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return {text.data(), result.ptr};
}

// The error for a second curve `mnemonic` of the file `name`, at `column` after the one at
// `first_column` (columns from 0).
LasError AmbiguousCurve(const std::string& name, const std::string& mnemonic,
                        std::size_t first_column, std::size_t column) {
  // The message counts columns from 1: curves at 0 and 3 are reported as columns 1 and 4.
  const std::string first = std::to_string(first_column + 1);
  const std::string second = std::to_string(column + 1);
  return {name, 0,
          "more than one curve " + mnemonic + " (columns " + first + " and " + second +
              "): which one is meant cannot be told",
          "несколько кривых " + mnemonic + " (столбцы " + first + " и " + second +
              "): неясно, какая из них нужна"};
}

// Finds the one curve of this name or throws; the reference points into `las` and is valid only as
// long as its curves are.
const LasCurve& RequireCurve(const LasFile& las, const std::string& name,
                             const std::string& mnemonic) {
  const LasCurve* curve = las.FindCurve(mnemonic);
  if (curve == nullptr) {
    std::string known;
    for (const LasCurve& each : las.curves) known += (known.empty() ? "" : ", ") + each.mnemonic;
    throw LasError(name, 0, "no curve " + mnemonic + " (the file has " + known + ")",
                   "нет кривой " + mnemonic + " (в файле: " + known + ")");
  }
  // Two curves of one name (files hold them: two runs of a tool) cannot be told apart; the
  // mean of the first could be the wrong pass.
  std::size_t first_column = 0;
  // The curve already found is recognised by its address, so FindCurve has to return a pointer
  // into las.curves. Any other curve whose name matches without case, such as Spin beside SPIN,
  // ends in the error.
  for (std::size_t column = 0; column < las.curves.size(); ++column) {
    if (!EqualsIgnoringCase(las.curves[column].mnemonic, mnemonic)) continue;
    if (&las.curves[column] == curve) {
      first_column = column;
      continue;
    }
    throw AmbiguousCurve(name, mnemonic, first_column, column);
  }
  return *curve;
}

}  // namespace

// The spelling must match a table entry apart from case and outer blanks. 30 FT/MIN gives 30 *
// 18.288 = 548.64 m/h.
std::optional<double> MetresPerHourFactor(std::string_view unit) {
  static constexpr std::array<std::pair<std::string_view, double>, 6> kFactors{{
      {"FT/MIN", 0.3048 * 60.0},
      {"F/MIN", 0.3048 * 60.0},
      {"M/MIN", 60.0},
      {"M/S", 3600.0},
      {"M/H", 1.0},
      {"M/HR", 1.0},
  }};
  const std::string_view trimmed = TrimLas(unit);
  for (const auto& [known, factor] : kFactors) {
    if (EqualsIgnoringCase(trimmed, known)) return factor;
  }
  return std::nullopt;
}

// Serves comparison only and converts no values. An unlisted unit, or an empty one, equals just
// its own upper-case form.
std::string NormalisedIndexUnit(std::string_view unit) {
  std::string upper = UpperAscii(TrimLas(unit));
  if (upper == "F" || upper == "FT" || upper == "FEET" || upper == "FOOT") return "FT";
  if (upper == "M" || upper == "METER" || upper == "METERS" || upper == "METRE" ||
      upper == "METRES") {
    return "M";
  }
  return upper;
}

PassPoint BuildPassPoint(const LasFile& las, const std::filesystem::path& file,
                         const PassOptions& options, const std::string& interval_unit) {
  const std::string name = file.u8string();
  const LasCurve& speed = RequireCurve(las, name, options.speed_mnemonic);
  const LasCurve& value = RequireCurve(las, name, options.value_mnemonic);
  // One bound is enough to make an interval; the missing one becomes an infinity, so the row test
  // below needs no special case.
  const bool interval = options.top.has_value() || options.base.has_value();
  const double top = options.top.value_or(-std::numeric_limits<double>::infinity());
  const double base = options.base.value_or(std::numeric_limits<double>::infinity());
  // Bounds are compared with the index as plain numbers, so both must be in one unit. Without an
  // interval the index unit does not matter.
  if (interval && NormalisedIndexUnit(las.Index().unit) != NormalisedIndexUnit(interval_unit)) {
    throw LasError(name, 0,
                   "the index " + las.Index().mnemonic + " is in \"" + las.Index().unit +
                       "\", the interval in \"" + interval_unit + "\"",
                   "индекс " + las.Index().mnemonic + " задан в \"" + las.Index().unit +
                       "\", а интервал в \"" + interval_unit + "\"");
  }
  // A unit in the table wins over options.speed_factor, which is used only when the table has no
  // match.
  std::optional<double> factor = MetresPerHourFactor(speed.unit);
  if (!factor) factor = options.speed_factor;
  if (!factor) {
    throw LasError(name, 0,
                   "the speed curve " + speed.mnemonic + " is in \"" + speed.unit +
                       "\", a unit without a known conversion to m/h (FT/MIN, F/MIN, M/MIN, "
                       "M/S, M/H, M/HR); give the factor to m/h",
                   "кривая скорости " + speed.mnemonic + " задана в \"" + speed.unit +
                       "\", единицах без известного пересчёта в м/ч (FT/MIN, F/MIN, M/MIN, "
                       "M/S, M/H, M/HR); укажите множитель для пересчёта в м/ч");
  }
  const std::vector<double>& index = las.Index().values;
  double speed_sum = 0.0;
  double value_sum = 0.0;
  std::size_t count = 0;
  // Relies on the index and both curves holding at least las.rows values.
  for (std::size_t row = 0; row < las.rows; ++row) {
    // Both ends belong to the interval.
    if (index[row] < top || index[row] > base) continue;
    const double v = speed.values[row];
    const double y = value.values[row];
    // A row counts for both means or for neither. Speeds 10, absent, 20 with values 4, 9, 6 give
    // means 15 and 5 from 2 rows; the 9 is left out.
    if (IsAbsentValue(v) || IsAbsentValue(y)) continue;
    speed_sum += v;
    value_sum += y;
    ++count;
  }
  // Also keeps the divisions below from dividing by zero, as with a file of no rows. In the
  // message an open end of the interval prints as -inf or inf.
  if (count == 0) {
    const std::string where =
        interval ? " in [" + Number(top) + ", " + Number(base) + "] " + interval_unit : "";
    throw LasError(
        name, 0, "no row with values of both " + speed.mnemonic + " and " + value.mnemonic + where,
        "нет строк со значениями и " + speed.mnemonic + ", и " + value.mnemonic +
            (interval ? " в интервале [" + Number(top) + ", " + Number(base) + "] " + interval_unit
                      : ""));
  }
  PassPoint point;
  point.file = file;
  // Conversion is a plain multiplication, so scaling the mean once equals scaling each row: a mean
  // of 15 FT/MIN becomes 274.32 m/h.
  point.speed = speed_sum / static_cast<double>(count) * *factor;
  point.value = value_sum / static_cast<double>(count);
  point.count = count;
  return point;
}

std::vector<std::string> SharedCurveMnemonics(const std::vector<LasFile>& files) {
  std::vector<std::string> shared;
  if (files.empty()) return shared;
  // Starts at 1 because curve 0 is the index. Names keep the first file's spelling, and a single
  // file simply lists its own curves.
  for (std::size_t i = 1; i < files.front().curves.size(); ++i) {
    const std::string& mnemonic = files.front().curves[i].mnemonic;
    // FindCurve answers with one curve per name; a curve that is not that one is passed over, so a
    // repeated name is listed at most once.
    if (files.front().FindCurve(mnemonic) != &files.front().curves[i]) continue;  // listed already
    bool everywhere = true;
    for (const LasFile& other : files) everywhere = everywhere && other.FindCurve(mnemonic);
    if (everywhere) shared.push_back(mnemonic);
  }
  return shared;
}

}  // namespace znt
