#pragma once

#include <string>
#include <vector>

#include "core/cp1251_text.h"

namespace znt {

class DrawingSurface;
class TableCursor;

// The export command: creates `app_dir` + "EXPORT" + separator, builds the report into
// `list_buf` (emptied first), saves it as Result.txt there, stamps the credit line on
// `picture` and saves it as Result.bmp, each file replaced in one step. `app_dir` is the
// program's folder in UTF-8, ending with the platform's separator (kPathSeparator);
// `date_time_text` is the text of "now". Returns the closing message text
// (UTF-8, so that every folder name shows whole) for the caller to
// show. Errors (std::runtime_error, TableError) end it at the step where they
// occur: a report file that cannot be created gives "Cannot create file <path>" and leaves
// the picture unstamped. Posts no pending edit and redraws nothing.
std::string ExportResults(const std::string& app_dir, TableCursor& table2, DrawingSurface& picture,
                          const Cp1251Text& date_time_text, char decimal_separator,
                          std::vector<Cp1251Text>& list_buf);

}  // namespace znt
