#pragma once

#include <string>
#include <vector>

#include "core/cp1251_text.h"

namespace znt {

class DrawingSurface;
class TableCursor;

// The export command: creates `app_dir` + "EXPORT" + separator, builds the report into
// `list_buf` (emptied first), writes it for Result.txt there, stamps the credit line on
// `picture` and writes it for Result.bmp; the two new files replace the old pair together
// only when both are complete, so on any failure neither old file changes. `app_dir` is
// the program's folder in UTF-8, ending with the platform's separator (kPathSeparator);
// `date_time_text` is the text of "now". Returns the closing message text
// (UTF-8, so that every folder name shows whole) for the caller to show. Errors
// (OperatorError, TableError among them) end it at the step where they occur: an empty picture
// stops it first, before any folder or file is made ("Cannot save an empty picture
// (W x H pixels) as <path>"); a report file that cannot be created gives "Cannot create
// file <path>: <reason>" and leaves the picture unstamped. Posts no pending edit and
// redraws nothing.
std::string ExportResults(const std::string& app_dir, TableCursor& table2, DrawingSurface& picture,
                          const Cp1251Text& date_time_text, char decimal_separator,
                          std::vector<Cp1251Text>& list_buf);

}  // namespace znt
