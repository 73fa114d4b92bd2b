#pragma once

#include <filesystem>

#include "report/report_document.h"

namespace znt {

// Writes the report as a vector PDF on A4 portrait pages into `target`, replacing it in one
// step as every file of the program is replaced: a temporary beside it, flushed, renamed.
// Whatever fails, the old file stays whole and no temporary is left. Returns the number of
// pages. Throws OperatorError "Cannot create file …" or "Cannot write file …: <reason>", and
// refuses (writing nothing) a `target` that is one of the tables the report reads.
int WriteReportPdf(const ReportDocument& document, const std::filesystem::path& target);

}  // namespace znt
