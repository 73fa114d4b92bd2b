#pragma once

#include <qcustomplot.h>

#include <QColor>
#include <array>

#include "plot/calibration_series.h"

namespace znt {

// The plot's colours: points and lines dark enough for print, bands light enough not to
// hide them.
inline const QColor kFitColor{0x1f, 0x4e, 0x9c};
inline const QColor kInFitColor{0x1f, 0x4e, 0x9c};
inline const QColor kRejectedColor{0xc6, 0x28, 0x28};
inline const QColor kLeftOutColor{0x80, 0x80, 0x80};
inline const QColor kPositiveBranchColor{0x2e, 0x7d, 0x32};
inline const QColor kNegativeBranchColor{0xef, 0x6c, 0x00};
inline const QColor kDeadZoneFill{0x90, 0x90, 0x90, 0x40};
inline const QColor kVpotColor{0x8e, 0x24, 0xaa};
inline const QColor kVpotBandFill{0x8e, 0x24, 0xaa, 0x30};
inline const QColor kAxisLineColor{0x40, 0x40, 0x40};
inline const QColor kLimitColor{0xc6, 0x28, 0x28};
inline const QColor kOutlierColor{0xc6, 0x28, 0x28};
inline const QColor kMarkColor{0xff, 0x8f, 0x00};
inline const QColor kMessageColor{0x60, 0x60, 0x60};
// One colour per logged pass, repeated after the eighth.
inline const std::array<QColor, 8> kPassColours{{{31, 119, 180},
                                                 {255, 127, 14},
                                                 {44, 160, 44},
                                                 {214, 39, 40},
                                                 {148, 103, 189},
                                                 {140, 86, 75},
                                                 {227, 119, 194},
                                                 {127, 127, 127}}};

// How the points of one state are drawn and named in the legend.
struct PointLook {
  QCPScatterStyle style;
  const char* name;
};

inline PointLook LookOf(PlotPointState state) {
  switch (state) {
    case PlotPointState::kInFit:
      return {QCPScatterStyle(QCPScatterStyle::ssDisc, kInFitColor, 7), "В расчете"};
    case PlotPointState::kRejected:
      return {QCPScatterStyle(QCPScatterStyle::ssCross, QPen(kRejectedColor, 2.0), Qt::NoBrush, 9),
              "Отбракованы"};
    case PlotPointState::kLeftOut:
      break;
  }
  return {QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kLeftOutColor, 1.5), Qt::NoBrush, 7),
          "Не учитываются"};
}

}  // namespace znt
