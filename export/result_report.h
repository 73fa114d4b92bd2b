#pragma once

#include <string>
#include <vector>

#include "core/cp1251_text.h"

namespace znt {

class TableCursor;

// The credit line of the report (Windows-1251); the picture is stamped with the same text.
const Cp1251Text& ReportCreditLine();

// One row of the report for the record `cursor` stands on: nine cells joined by "|", the
// first eight aligned to their widths (nothing cut), the note trimmed. Windows-1251.
Cp1251Text ReportRow(const TableCursor& cursor, char decimal_separator);

// Appends the report, 55 + N lines of Windows-1251, to `list_buf`: head lines 1 to 11, then
// it opens `table2` (closed on entry), appends the rest of the head, one row per record in
// NUM order, the counters and the results of the first record, closes `table2` and appends
// the trailer. `date_time_text` is "now" in the user's locale; the user's
// `decimal_separator` is used for every field read as text. A table error ends it at the
// step where it occurs, with the lines appended so far left in `list_buf`.
void ResultReport(TableCursor& table2, const Cp1251Text& date_time_text, char decimal_separator,
                  std::vector<Cp1251Text>& list_buf);

}  // namespace znt
