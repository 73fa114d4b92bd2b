#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace znt {

// How the file's texts are encoded. Texts are kept as the file's bytes; this says how to
// show them.
enum class LasEncoding : unsigned char {
  kAscii,        // no byte above 0x7F
  kUtf8,         // every line valid UTF-8 (a byte-order mark at the start is dropped)
  kWindows1251,  // bytes above 0x7F that are not valid UTF-8
};

// The standard sections; any other section is kCustom.
enum class LasSectionKind : unsigned char {
  kVersion,
  kWell,
  kCurve,
  kParameter,
  kOther,
  kData,
  kCustom
};

// One line of a header section: "MNEM.UNIT VALUE : DESCRIPTION", each part trimmed. A line
// of free text (the ~O section, lines of other sections without the delimiters) is one
// item with only `value` set to the line.
struct LasHeaderItem {
  std::string mnemonic;
  std::string unit;
  std::string value;
  std::string description;
  std::size_t line = 0;  // 1-based line of the file
};

// A header section in file order. `name` is the standard name (Version, Well, Curve,
// Parameter, Other) whatever the file spells, or a custom section's name as written up to
// the first space or '|'. `title` is the whole section line after the tilde.
struct LasSection {
  LasSectionKind kind = LasSectionKind::kCustom;
  std::string name;
  std::string title;
  std::vector<LasHeaderItem> items;
};

// One curve (data column). `values` has one entry per data row; an absent value (the
// file's NULL, in the index too) is a quiet NaN. No value read from a file is NaN
// otherwise, because a text that is not a finite number is refused.
struct LasCurve {
  // Distinct in the file (ASCII case ignored): a curve without one is UNKNOWN, a repeated
  // one is numbered (GR, GR:1, ...), as the ~C section's item still spells it.
  std::string mnemonic;
  std::string unit;
  std::string api_code;  // the item's value field (API or log codes), often empty
  std::string description;
  bool text = false;  // LAS 3.0 string curve ({S}): its values are all absent
  std::vector<double> values;
};

inline bool IsAbsentValue(double value) { return std::isnan(value); }

// What the reader read in place of what the standard asks, and how: `english` for zntcli,
// `russian` for the window, both without the file's name and line.
struct LasWarning {
  std::size_t line = 0;  // 1-based line of the file
  std::string english;
  std::string russian;
};

// What a LAS file holds.
struct LasFile {
  std::string version;    // VERS as written, e.g. "2.0" or "1.20"; "2.0" when assumed
  int major_version = 0;  // 1, 2 or 3
  bool wrap = false;
  std::optional<double> null_value;  // NULL of ~W, when given
  char delimiter = ' ';              // LAS 3.0 DLM: ' ' (space or tab), '\t' or ','
  LasEncoding encoding = LasEncoding::kAscii;
  std::vector<LasSection> sections;  // header sections in file order (not the data)
  std::vector<LasCurve> curves;      // in data column order; the first is the index
  std::size_t rows = 0;
  std::vector<LasWarning> warnings;  // in line order

  const LasCurve& Index() const { return curves.front(); }
  // The curve with this mnemonic (ASCII case ignored), or null.
  const LasCurve* FindCurve(std::string_view mnemonic) const;
  // The first section of this kind, or null.
  const LasSection* FindSection(LasSectionKind kind) const;
};

}  // namespace znt
