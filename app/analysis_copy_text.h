#pragma once

#include <QString>
#include <vector>

#include "app/analysis_summary.h"

class QAbstractItemModel;

namespace znt {

// What "Копировать" puts on the clipboard, for a spreadsheet: tab-separated lines of name,
// value and unit (a value with its uncertainty as two lines, an interval as its two ends),
// section titles on lines of their own, a blank line, then the points as a table with a
// header row. `head` comes first (folder, date, the station's description, the inputs).
QString AnalysisCopyText(const std::vector<SummarySection>& head,
                         const std::vector<SummarySection>& sections,
                         const QAbstractItemModel& points);

}  // namespace znt
