/*
 * Plots the points of one flow profile bin with its line and a title of the bin's figures. ShowBin
 * replaces the picture on each call: it clears both graphs, fills them, then fits the axes and
 * queues a repaint; without a valid bin it shows a prompt instead.
 */
#include "app/flow_bin_view.h"

#include <algorithm>
#include <string>

#include "analysis/analysis_text.h"
#include "plot/nice_axis_ticker.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

FlowBinView::FlowBinView(QWidget* parent) : QCustomPlot(parent) {
  setObjectName(QStringLiteral("FlowBinView"));
  setMinimumSize(260, 200);
  // The plot starts with its axis rectangle in row 0; the inserted row pushes it down and makes
  // room for the title.
  plotLayout()->insertRow(0);
  title_ = new QCPTextElement(this, U("Наведите указатель на глубину"));
  plotLayout()->addElement(0, 0, title_);
  xAxis->setLabel(U("V, м/ч"));
  yAxis->setLabel(U("Значение"));
  xAxis->setTicker(QSharedPointer<NiceAxisTicker>::create(xAxis, 70));
  yAxis->setTicker(QSharedPointer<NiceAxisTicker>::create(yAxis, 40));
  // Added before the points, so the points are drawn over it.
  line_ = addGraph();
  line_->setPen(QPen(QColor(0x1f, 0x4e, 0x9c), 1.5));
  points_ = addGraph();
  points_->setLineStyle(QCPGraph::lsNone);
  points_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(0x1f, 0x4e, 0x9c), 7));
}

QString FlowBinView::Title() const { return title_->text(); }

void FlowBinView::ShowBin(const FlowProfile* profile, std::optional<std::size_t> bin,
                          char decimal_separator) {
  points_->data()->clear();
  line_->data()->clear();
  if (profile == nullptr || !bin || *bin >= profile->bins.size()) {
    title_->setText(U("Наведите указатель на глубину"));
    replot(QCustomPlot::rpQueuedReplot);
    return;
  }
  const FlowBin& shown = profile->bins[*bin];
  QVector<double> x, y;
  for (const PassBinPoint& point : PointsOfBin(*profile, *bin)) {
    x << point.point.speed;
    y << point.point.value;
  }
  points_->setData(x, y);
  // The emptiness test protects min_element and max_element, whose results are dereferenced. With
  // a = 2, b = 1 and speeds from 3 to 5 the line runs from (3, 7) to (5, 11).
  if (!x.isEmpty() && shown.a && shown.b) {
    const double low = *std::min_element(x.begin(), x.end());
    const double high = *std::max_element(x.begin(), x.end());
    line_->setData({low, high}, {*shown.a * low + *shown.b, *shown.a * high + *shown.b});
  }
  const auto number = [decimal_separator](double value) {
    return SignificantText(value, 6, decimal_separator);
  };
  std::string title = number(shown.top) + " – " + number(shown.base) +
                      ": n = " + std::to_string(shown.n) + ", " + BinFlagName(shown.flag);
  if (shown.vpot) {
    title += ", Vпот = " + ValueWithUncertaintyText(shown.vpot, shown.u, decimal_separator);
  }
  title_->setText(U(title));
  QLocale locale =
      decimal_separator == ',' ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  setLocale(locale);
  rescaleAxes();
  const auto widen = [](QCPAxis* axis) {
    const QCPRange range = axis->range();
    // A range of 0 to 10 becomes -0.8 to 10.8, which keeps the outermost points off the frame.
    const double margin = range.size() > 0 ? range.size() * 0.08 : 1.0;
    axis->setRange(range.lower - margin, range.upper + margin);
  };
  widen(xAxis);
  widen(yAxis);
  replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace znt
