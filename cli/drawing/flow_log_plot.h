#pragma once

#include <filesystem>

#include "cli/flow_log/flow_log_run.h"

namespace znt::cli {

// The flow log as depth tracks, depth increasing downward on the shared vertical axis: the
// spinner reading of each pass; VPOT with its ±u band, the bins flagged poor or few marked;
// and, with flow rates, Q with the zones' Q and the ΔQ between them. Written to `file` as
// SVG, PDF or PNG after the extension of `format_of` (SVG only when built with Qt Svg).
// Needs a QGuiApplication; throws OperatorError when the file cannot be written.
void WriteFlowLogPlot(const FlowLogResult& result, const std::filesystem::path& file,
                      const std::filesystem::path& format_of);

}  // namespace znt::cli
