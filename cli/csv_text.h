#pragma once

#include <string>

namespace znt::cli {

// One CSV cell (RFC 4180): the text as it is, or in double quotes with its quotes doubled
// when it holds a comma, a quote or a line break.
std::string CsvText(const std::string& text);

}  // namespace znt::cli
