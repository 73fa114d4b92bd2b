/*
 * Scans for a character that forces quoting, then rebuilds the cell: a"b becomes "a""b".
 */
#include "cli/csv_text.h"

namespace znt::cli {

std::string CsvText(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char character : text) {
    if (character == '"') quoted += '"';
    quoted += character;
  }
  return quoted + '"';
}

}  // namespace znt::cli
