#pragma once

#include <filesystem>

#include "report/report_document.h"

namespace znt {

// Writes the document as a vector PDF (A4 portrait) into `target`, replacing it in one step
// as every file of the program is replaced: a temporary beside it, flushed, renamed. Whatever
// fails, the old file stays whole and no temporary is left. Returns the number of pages.
// Throws OperatorError "Cannot create file …", "Cannot write file …: <reason>", and
// OperatorError, writing nothing, when `target` is one of the document's tables.
int WriteReportPdf(const ReportDocument& document, const std::filesystem::path& target);

}  // namespace znt
