/*
 * Builds the report's fonts, sized in page units so that layout and painting share one measure.
 */
#include "report/report_style.h"

#include <QGuiApplication>
#include <cmath>

#include "report/report_document.h"

namespace znt {

QFont ReportFont(double points, bool bold) {
  QFont font = QGuiApplication::font();
  constexpr double kMmPerPoint = 25.4 / 72.0;
  // 9 points are 3.175 mm or 31.75 units, which rounds to a pixel size of 32.
  font.setPixelSize(static_cast<int>(std::lround(points * kMmPerPoint * kUnitsPerMm)));
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  return font;
}

}  // namespace znt
