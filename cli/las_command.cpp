// zntcli las FILE [--json]: what a LAS file holds: version, wrap mode, NULL, the header
// sections, the curves with their counts, ranges and means, the rows and the index range,
// and what was read in place of the standard's forms (warnings: on standard error, and in
// the JSON). Texts are printed in UTF-8 whatever the file's encoding.
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "core/cp1251.h"
#include "las/las_error.h"
#include "las/las_file.h"
#include "las/las_reader.h"
#include "las_import/las_error_text.h"

namespace znt::cli {
namespace {

// With a count of 0 the minimum stays at +infinity and the maximum at -infinity, so callers check
// count before showing the other three fields.
struct CurveSummary {
  std::size_t count = 0;
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  double mean = 0.0;
};

// Absent values take no part in any figure: for 2, absent, 4 the count is 2, the range 2 to 4 and
// the mean 3.
CurveSummary Summarise(const LasCurve& curve) {
  CurveSummary summary;
  double sum = 0.0;
  for (const double value : curve.values) {
    if (IsAbsentValue(value)) continue;
    ++summary.count;
    sum += value;
    if (value < summary.min) summary.min = value;
    if (value > summary.max) summary.max = value;
  }
  // Returns before the division by the count, leaving the initial values in place.
  if (summary.count == 0) return summary;
  const auto count = static_cast<double>(summary.count);
  summary.mean = sum / count;
  if (!std::isfinite(summary.mean)) {
    // The sum overflowed although every value is finite: add the values divided first.
    summary.mean = 0.0;
    // Two values of 1.5e308 add up to infinity, but their halves, 7.5e307 each, add up to the
    // right mean. This needs a second pass because the count must be known first.
    for (const double value : curve.values) {
      if (!IsAbsentValue(value)) summary.mean += value / count;
    }
  }
  return summary;
}

// Gives the shortest text that reads back to the same double, with a point as separator whatever
// the locale. The longest such text has 24 characters, so the buffer suffices; to_chars writes no
// terminating zero, hence the end pointer.
std::string NumberText(double value) {
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return {text.data(), result.ptr};
}

// The value is ignored when present is false, which keeps the infinities of an empty curve out of
// the JSON.
nlohmann::ordered_json NumberOrNull(bool present, double value) {
  return present ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

// The file's text in UTF-8.
class Shown {
 public:
  // Only the encoding is remembered, not the file. ASCII and UTF-8 texts pass through unchanged,
  // including any malformed bytes.
  explicit Shown(const LasFile& las) : cp1251_(las.encoding == LasEncoding::kWindows1251) {}
  std::string operator()(const std::string& text) const {
    return cp1251_ ? Utf8FromCp1251(Cp1251Text::FromBytes(text)) : text;
  }

 private:
  bool cp1251_;
};

// The first and the last present value of the index.
struct IndexRange {
  // These follow row order and are not a minimum and maximum: an index running from 1500 up to
  // 1200 gives first 1500 and last 1200.
  std::optional<double> first;
  std::optional<double> last;
};

IndexRange RangeOf(const LasCurve& index) {
  IndexRange range;
  for (const double value : index.values) {
    if (IsAbsentValue(value)) continue;
    // Both fields are set by the first present value, so they are either both filled or both
    // empty; PrintText relies on this when it tests first alone.
    if (!range.first) range.first = value;
    range.last = value;
  }
  return range;
}

nlohmann::ordered_json OptionalNumber(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json Json(const LasFile& las) {
  const Shown shown(las);
  nlohmann::ordered_json sections = nlohmann::ordered_json::object();
  for (const LasSection& section : las.sections) {
    // Indexing with a new name inserts a null, which the next line turns into an array. A second
    // section of the same name finds that array and appends to it, while PrintText lists the two
    // separately. The reference is taken afresh for each section because inserting a key can move
    // the stored elements.
    nlohmann::ordered_json& items = sections[shown(section.name)];
    if (items.is_null()) items = nlohmann::ordered_json::array();
    for (const LasHeaderItem& item : section.items) {
      items.push_back({{"mnemonic", shown(item.mnemonic)},
                       {"unit", shown(item.unit)},
                       {"value", shown(item.value)},
                       {"description", shown(item.description)}});
    }
  }
  nlohmann::ordered_json curves = nlohmann::ordered_json::array();
  for (const LasCurve& curve : las.curves) {
    const CurveSummary summary = Summarise(curve);
    // A curve with no present value reports count 0 and null for min, max and mean.
    const bool any = summary.count > 0;
    curves.push_back({{"mnemonic", shown(curve.mnemonic)},
                      {"unit", shown(curve.unit)},
                      {"description", shown(curve.description)},
                      {"count", summary.count},
                      {"min", NumberOrNull(any, summary.min)},
                      {"max", NumberOrNull(any, summary.max)},
                      {"mean", NumberOrNull(any, summary.mean)}});
  }
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  for (const LasWarning& warning : las.warnings) {
    warnings.push_back({{"line", warning.line}, {"message", ShownLasText(warning.english)}});
  }
  const LasCurve& index = las.Index();
  const IndexRange range = RangeOf(index);
  // Keys come out in the order listed here. The 0.0 for a missing NULL value is only a filler
  // argument: NumberOrNull then writes null.
  return {{"version", shown(las.version)},
          {"wrap", las.wrap},
          {"null", NumberOrNull(las.null_value.has_value(), las.null_value.value_or(0.0))},
          {"sections", std::move(sections)},
          {"curves", std::move(curves)},
          {"rows", las.rows},
          {"index",
           {{"mnemonic", shown(index.mnemonic)},
            {"unit", shown(index.unit)},
            {"first", OptionalNumber(range.first)},
            {"last", OptionalNumber(range.last)}}},
          {"warnings", std::move(warnings)}};
}

const char* EncodingName(LasEncoding encoding) {
  switch (encoding) {
    case LasEncoding::kAscii:
      return "ASCII";
    case LasEncoding::kUtf8:
      return "UTF-8";
    case LasEncoding::kWindows1251:
      return "Windows-1251";
  }
  // Reached only by a value outside the cases above, which prints as an empty name.
  return "";
}

// The file name comes from the command line and is printed as given; the conversion applies only
// to texts read from inside the file.
void PrintText(const LasFile& las, const std::string& file, std::ostream& out) {
  const Shown shown(las);
  const LasCurve& index = las.Index();
  out << file << ": LAS " << shown(las.version) << (las.wrap ? ", wrapped" : ", unwrapped")
      << ", NULL " << (las.null_value ? NumberText(*las.null_value) : std::string("none"))
      << ", text " << EncodingName(las.encoding) << '\n';
  out << las.rows << " rows, index " << shown(index.mnemonic) << " (" << shown(index.unit) << ")";
  // When the index has no present value, the line simply ends after the unit.
  if (const IndexRange range = RangeOf(index); range.first) {
    out << " from " << NumberText(*range.first) << " to " << NumberText(*range.last);
  }
  out << "\n\nCurves (mnemonic, unit, values, min, max, mean, description):\n";
  for (const LasCurve& curve : las.curves) {
    const CurveSummary summary = Summarise(curve);
    out << "  " << shown(curve.mnemonic) << '\t' << shown(curve.unit) << '\t' << summary.count;
    if (summary.count > 0) {
      out << '\t' << NumberText(summary.min) << '\t' << NumberText(summary.max) << '\t'
          << NumberText(summary.mean);
    } else {
      // Three dashes keep the number of tab-separated fields the same, so the description is the
      // seventh field on every curve line.
      out << "\t-\t-\t-";
    }
    out << '\t' << shown(curve.description) << '\n';
  }
  for (const LasSection& section : las.sections) {
    out << "\n~" << shown(section.name) << '\n';
    for (const LasHeaderItem& item : section.items) {
      // An item with nothing but a value is printed as a plain line; the usual form would wrap it
      // in a stray dot and colon.
      if (item.mnemonic.empty() && item.unit.empty() && item.description.empty()) {
        out << "  " << shown(item.value) << '\n';
        continue;
      }
      out << "  " << shown(item.mnemonic) << '.' << shown(item.unit) << ' ' << shown(item.value)
          << " : " << shown(item.description) << '\n';
    }
  }
}

// Wrong arguments throw UsageError, which main answers with the usage and status 2; a file that
// cannot be read becomes a runtime_error and status 1.
int RunLas(const std::vector<std::string>& args, std::ostream& out) {
  std::optional<std::string> file;
  bool json = false;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      throw UsageError("unknown option " + arg);
    } else if (file) {
      throw UsageError("expected one FILE");
    } else {
      // A lone "-" or an empty argument also lands here and is taken as a file name.
      file = arg;
    }
  }
  if (!file) throw UsageError("expected one FILE");
  LasFile las;
  try {
    // The whole file is read before anything is printed, so a failure leaves the output empty.
    las = ReadLasFile(std::filesystem::u8path(*file));
  } catch (const LasError& error) {
    throw std::runtime_error(ShownLasError(error));
  }
  for (const LasWarning& warning : las.warnings) {
    std::cerr << "zntcli las: warning: " << *file << ", line " << warning.line << ": "
              << ShownLasText(warning.english) << '\n';
  }
  if (json) {
    // A file marked as UTF-8 may still hold malformed bytes, and the default handler would throw
    // on them; replace puts a substitute character there and the report is still written.
    out << Json(las).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  } else {
    PrintText(las, *file, out);
  }
  return 0;
}

// Constructing this object at static initialisation is what makes the command known to main's
// lookup; nothing else here refers to RunLas.
const CliRegistration kLas({"las", "las FILE [--json]",
                            "show what a LAS well-log file holds (--json: for scripts)", RunLas});

}  // namespace
}  // namespace znt::cli
