/*
 * Gives a QCustomPlot axis its round ticks: getTickStep() chooses them for the range and keeps the
 * result in ticks_, which the sub-tick, label and tick-vector overrides read instead of their step
 * argument, so it must run first.
 */
#include "plot/nice_axis_ticker.h"

#include <algorithm>
#include <cmath>

namespace znt {

NiceAxisTicker::NiceAxisTicker(QCPAxis* axis, int spacing_px)
    : axis_(axis), spacing_px_(spacing_px) {}

int NiceAxisTicker::Wanted() const {
  const QCPAxisRect* rect = axis_->axisRect();
  const int length = axis_->orientation() == Qt::Horizontal ? rect->width() : rect->height();
  // A 450 px axis at 90 px per tick asks for 5; a very short one still gets 2.
  return std::clamp(length / spacing_px_, 2, 12);
}

double NiceAxisTicker::getTickStep(const QCPRange& range) {
  ticks_ = ChooseNiceTicks(range.lower, range.upper, Wanted());
  return ticks_.step;
}

int NiceAxisTicker::getSubTickCount(double /*tick_step*/) { return ticks_.sub_ticks; }

QString NiceAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar /*format_char*/,
                                     int /*precision*/) {
  return TickLabelText(tick, ticks_.decimals, locale);
}

QVector<double> NiceAxisTicker::createTickVector(double /*tick_step*/, const QCPRange& range) {
  // One tick beyond each end as well: the library places the sub ticks between ticks and
  // trims what lies outside.
  const std::vector<double> values =
      MultiplesOfStep(range.lower - ticks_.step, range.upper + ticks_.step, ticks_.step);
  return {values.begin(), values.end()};
}

QString TickLabelText(double tick, int decimals, const QLocale& locale) {
  // With one decimal, −0.04 is under 0.05 and would otherwise print as −0.0.
  const double rounded = std::abs(tick) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : tick;
  return locale.toString(rounded, 'f', decimals);
}

}  // namespace znt
