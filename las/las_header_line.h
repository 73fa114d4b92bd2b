#pragma once

#include <optional>
#include <string_view>

#include "las/las_file.h"

namespace znt {

// Splits a header line at its delimiters: the first dot, the first blank after it (or the
// colon, when that comes first) and the last colon after the dot, or with
// `at_first_colon` the first one (LAS 1.2 writes the well's information, which may hold
// colons, right of the colon). nullopt when the line has no dot or no colon after it.
std::optional<LasHeaderItem> SplitHeaderLine(std::string_view line, bool at_first_colon = false);

// A header line without any colon that is "MNEM.UNIT VALUE" otherwise: the item with an
// empty description. nullopt when the line has a colon, has no dot, or its mnemonic is not
// one word with a letter or digit (free text, a line of dashes).
std::optional<LasHeaderItem> SplitHeaderLineWithoutColon(std::string_view line);

// What a section line ("~..." without the tilde) opens, for a file of this major version
// (0 while the version is not known yet). LAS 1.2 and 2.0 know a section by the letter
// after the tilde; LAS 3.0 by its name (~Curve or ~Log_Definition, ~ASCII or ~Log_Data, and
// the letters alone), since its other sections may start with the same letters.
struct LasSectionLine {
  LasSectionKind kind;
  std::string_view name;         // up to the first blank or '|'
  std::string_view association;  // after '|', trimmed: a LAS 3.0 data section's definition
};
LasSectionLine ClassifySectionLine(std::string_view title, int major_version);

// The standard name under which a section of this kind is listed ("Version", ...).
std::string_view StandardSectionName(LasSectionKind kind);

}  // namespace znt
