#pragma once

#include <QFont>

namespace znt {

// Type sizes of the report, in points.
inline constexpr double kTitlePoints = 14.0;
inline constexpr double kHeadingPoints = 11.0;
inline constexpr double kBodyPoints = 9.0;
inline constexpr double kTablePoints = 8.0;
inline constexpr double kSmallPoints = 7.5;

// The application's font at `points` on a page measured in report units (tenths of a
// millimetre), unhinted so that its measures are the same on every device.
QFont ReportFont(double points, bool bold = false);

}  // namespace znt
