#pragma once

#include <qcustomplot.h>

#include "plot/nice_ticks.h"

namespace znt {

// QCustomPlot's ticker with the ticks of ChooseNiceTicks (1, 2 or 5 × 10^k; the library's
// own also takes 2.5) and labels in the plot's locale with the decimals the step needs.
// About one tick per `spacing_px` of the axis.
class NiceAxisTicker : public QCPAxisTicker {
 public:
  explicit NiceAxisTicker(QCPAxis* axis, int spacing_px = 90);

 protected:
  double getTickStep(const QCPRange& range) override;
  int getSubTickCount(double tick_step) override;
  QString getTickLabel(double tick, const QLocale& locale, QChar format_char,
                       int precision) override;
  QVector<double> createTickVector(double tick_step, const QCPRange& range) override;

 private:
  int Wanted() const;

  QCPAxis* axis_;
  int spacing_px_;
  NiceTicks ticks_;
};

// A tick label: `decimals` places, the locale's separators, no "−0".
QString TickLabelText(double tick, int decimals, const QLocale& locale);

}  // namespace znt
