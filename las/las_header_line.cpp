/*
 * Cuts header lines into items and tells which section a title opens. The parser tries
 * SplitHeaderLine first and, in standard sections, falls back to SplitHeaderLineWithoutColon;
 * nullopt from both leaves it to keep the line as text or skip it. No state is held between calls.
 * ClassifySectionLine returns views into its title, so the title's characters must outlive the
 * result.
 */
#include "las/las_header_line.h"

#include <array>
#include <utility>

#include "las/las_text.h"

namespace znt {

std::optional<LasHeaderItem> SplitHeaderLine(std::string_view line, bool at_first_colon) {
  const std::size_t dot = line.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  // In "TIME.HR 12:30 : START" the last colon gives the value "12:30"; the first would give "12"
  // and the description "30 : START". rfind also looks before the dot, hence the check below.
  const std::size_t colon = at_first_colon ? line.find(':', dot) : line.rfind(':');
  if (colon == std::string_view::npos || colon < dot) return std::nullopt;
  // The unit must touch the dot: "NULL. -999.25 : X" has an empty unit, and the dot inside the
  // value does no harm.
  std::size_t unit_end = dot + 1;
  while (unit_end < colon && !IsLasBlank(line[unit_end])) ++unit_end;
  LasHeaderItem item;
  item.mnemonic = TrimLas(line.substr(0, dot));
  item.unit = line.substr(dot + 1, unit_end - dot - 1);
  item.value = TrimLas(line.substr(unit_end, colon - unit_end));
  item.description = TrimLas(line.substr(colon + 1));
  return item;
}

std::optional<LasHeaderItem> SplitHeaderLineWithoutColon(std::string_view line) {
  if (line.find(':') != std::string_view::npos) return std::nullopt;
  const std::size_t dot = line.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view mnemonic = TrimLas(line.substr(0, dot));
  // Stays false for an empty mnemonic and for "---", so both are refused. Bytes from 0x80 up count
  // as letters, which lets Cyrillic mnemonics through in UTF-8 and Windows-1251 alike.
  bool names = false;
  for (const char c : mnemonic) {
    if (IsLasBlank(c)) return std::nullopt;  // words, not a mnemonic
    const auto byte = static_cast<unsigned char>(c);
    names = names || (byte >= '0' && byte <= '9') ||
            ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') || byte >= 0x80;
  }
  if (!names) return std::nullopt;
  std::size_t unit_end = dot + 1;
  while (unit_end < line.size() && !IsLasBlank(line[unit_end])) ++unit_end;
  LasHeaderItem item;
  item.mnemonic = mnemonic;
  item.unit = line.substr(dot + 1, unit_end - dot - 1);
  item.value = TrimLas(line.substr(unit_end));
  return item;
}

namespace {

LasSectionKind KindByLetter(char letter) {
  switch (letter) {
    case 'V':
    case 'v':
      return LasSectionKind::kVersion;
    case 'W':
    case 'w':
      return LasSectionKind::kWell;
    case 'C':
    case 'c':
      return LasSectionKind::kCurve;
    case 'P':
    case 'p':
      return LasSectionKind::kParameter;
    case 'O':
    case 'o':
      return LasSectionKind::kOther;
    case 'A':
    case 'a':
      return LasSectionKind::kData;
    default:
      return LasSectionKind::kCustom;
  }
}

LasSectionKind KindByName(std::string_view name) {
  if (name.size() == 1) return KindByLetter(name[0]);
  static constexpr std::array<std::pair<std::string_view, LasSectionKind>, 13> kNames{{
      {"VERSION", LasSectionKind::kVersion},
      {"WELL", LasSectionKind::kWell},
      {"WELL_INFORMATION", LasSectionKind::kWell},
      {"CURVE", LasSectionKind::kCurve},
      {"CURVES", LasSectionKind::kCurve},
      {"LOG_DEFINITION", LasSectionKind::kCurve},
      {"PARAMETER", LasSectionKind::kParameter},
      {"PARAMETERS", LasSectionKind::kParameter},
      {"LOG_PARAMETER", LasSectionKind::kParameter},
      {"OTHER", LasSectionKind::kOther},
      {"ASCII", LasSectionKind::kData},
      {"LOG_DATA", LasSectionKind::kData},
      {"VERSION_INFORMATION", LasSectionKind::kVersion},
  }};
  // Whole names are compared, not prefixes: "Core" matches nothing here and stays custom, though
  // it starts with C.
  for (const auto& [known, kind] : kNames) {
    if (EqualsIgnoringCase(name, known)) return kind;
  }
  return LasSectionKind::kCustom;
}

}  // namespace

LasSectionLine ClassifySectionLine(std::string_view title, int major_version) {
  std::size_t end = 0;
  while (end < title.size() && !IsLasBlank(title[end]) && title[end] != '|') ++end;
  LasSectionLine section{LasSectionKind::kCustom, title.substr(0, end), {}};
  const std::size_t bar = title.find('|');
  if (bar != std::string_view::npos) section.association = TrimLas(title.substr(bar + 1));
  // A title that is empty or starts with a blank or '|' has no name; it must leave here, as
  // name[0] is read next.
  if (section.name.empty()) return section;
  // Version 0 goes by the letter too, so ~V is recognised before any version is known. "Core"
  // opens the curve section in version 2 but a custom one in 3.
  section.kind = major_version >= 3 ? KindByName(section.name) : KindByLetter(section.name[0]);
  return section;
}

std::string_view StandardSectionName(LasSectionKind kind) {
  switch (kind) {
    case LasSectionKind::kVersion:
      return "Version";
    case LasSectionKind::kWell:
      return "Well";
    case LasSectionKind::kCurve:
      return "Curve";
    case LasSectionKind::kParameter:
      return "Parameter";
    case LasSectionKind::kOther:
      return "Other";
    case LasSectionKind::kData:
      return "Data";
    case LasSectionKind::kCustom:
      break;
  }
  // Empty for kCustom: the caller then takes the name from the section line.
  return {};
}

}  // namespace znt
