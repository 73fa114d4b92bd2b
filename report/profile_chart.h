#pragma once

#include <QRectF>
#include <vector>

#include "analysis/station_profile.h"

class QPainter;

namespace znt {

// The chart's own size: PaintProfileChart scales it to the area it is given.
inline constexpr int kProfileChartWidth = 800;
inline constexpr int kProfileChartHeight = 600;

// Draws the flow rate against depth (depth increasing downward) as vectors into `area`:
// each station's Q with ±2u error bars, the interval contributions ΔQ as bars between the
// stations, axis titles with units, numbers with `decimal_separator`.
void PaintProfileChart(QPainter& painter, const QRectF& area, const std::vector<Station>& profile,
                       char decimal_separator);

}  // namespace znt
