#pragma once

#include <QKeySequence>

namespace znt {

class TForm1;

// The report's key, which reaches the window from every control of it.
inline const QKeySequence kReportKey(Qt::CTRL | Qt::Key_P);

// Puts the station's report on the window: "Отчёт…" (Ctrl+P anywhere in it) runs
// ShowReportPreview.
void InstallReportAction(TForm1& form);

// Stores a pending grid edit and shows the report of the window's folder, as stored, in a
// print preview: from there it is printed, or saved as a PDF file in one step ("Сохранить
// PDF…", by default EXPORT/Отчет.pdf). The table is only read.
void ShowReportPreview(TForm1& form);

}  // namespace znt
