#pragma once

#include <filesystem>
#include <vector>

#include "analysis/station_profile.h"

namespace znt::cli {

// Draws the flow rate against depth (depth increasing downward): each station's Q with
// ±2u error bars, the interval contributions ΔQ as bars between the stations, axis titles
// with units. Writes SVG for a .svg file (when built with Qt Svg; without it a .svg file is
// refused), otherwise PNG. Needs a QGuiApplication; throws OperatorError when the file
// cannot be written.
void WriteProfilePlot(const std::vector<Station>& profile, const std::filesystem::path& file);

}  // namespace znt::cli
