/*
 * Draws a prepared calibration series as two stacked plots over one shared speed axis. The
 * constructor builds the layout once; after that SetSeries stores the data, Rebuild deletes and
 * recreates the graphs and items from it, and ApplyView moves the axes unless the user has changed
 * the view. Axis signals copy the speed range between the parts, keep the label beside its marker
 * and note user changes, with applying_view_ setting apart the ranges that ApplyView sets. The
 * marked point is kept as a record number, so it survives a rebuild.
 */
#include "plot/calibration_plot.h"

#include <algorithm>
#include <array>
#include <utility>

#include "plot/nice_axis_ticker.h"
#include "plot/plot_style.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// Copies into the container that QCPGraph::setData takes; an empty input gives an empty graph.
QVector<double> Column(const std::vector<double>& values) { return {values.begin(), values.end()}; }

void UseNiceTicks(QCPAxis* axis) {
  // Labels on a horizontal axis stand side by side and need their full width, those on a vertical
  // axis only their height, hence twice the spacing.
  const int spacing_px = axis->orientation() == Qt::Horizontal ? 90 : 45;
  axis->setTicker(QSharedPointer<NiceAxisTicker>::create(axis, spacing_px));
}

// The widget's font in pixels: a picture of the plot played into a painter of another
// resolution (a PDF page) then keeps the text in proportion to the lines.
QFont PixelFont(QFont font) {
  // pixelSize() is -1 for a font set in points. The conversion assumes 96 dpi: 9 pt becomes 9 * 96
  // / 72 = 12 px.
  if (font.pixelSize() <= 0) font.setPixelSize(qRound(font.pointSizeF() * 96.0 / 72.0));
  return font;
}

// An item's position: x in plot coordinates, y as a fraction of the axis rect (0 the top).
void PlaceAtSpeed(QCPItemPosition* position, QCPAxisRect* rect, double speed, double ratio_y) {
  // The axes serve the plot coordinate and the axis rect serves the ratio, so a mixed position
  // needs both. The coordinates go in last, because changing a position's type converts the ones
  // already stored to keep its pixel place.
  position->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
  position->setAxisRect(rect);
  position->setTypeX(QCPItemPosition::ptPlotCoords);
  position->setTypeY(QCPItemPosition::ptAxisRectRatio);
  position->setCoords(speed, ratio_y);
}

// The same with y in plot coordinates and x as a fraction of the axis rect.
void PlaceAtLevel(QCPItemPosition* position, QCPAxisRect* rect, double ratio_x, double level) {
  position->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
  position->setAxisRect(rect);
  position->setTypeX(QCPItemPosition::ptAxisRectRatio);
  position->setTypeY(QCPItemPosition::ptPlotCoords);
  position->setCoords(ratio_x, level);
}

// Fills the full height of the rect between two speeds: the top and bottom are ratios, so zooming
// the value axis does not shorten the band. The plot owns the item, and clearItems() deletes it.
void AddSpeedBand(QCustomPlot& plot, QCPAxisRect* rect, const PlotSpan& span, const QColor& fill) {
  auto* band = new QCPItemRect(&plot);
  band->setClipAxisRect(rect);
  // The grid layer is drawn before the main layer, so the band stays behind the lines and points.
  band->setLayer(QStringLiteral("grid"));
  PlaceAtSpeed(band->topLeft, rect, span.low, 0.0);
  PlaceAtSpeed(band->bottomRight, rect, span.high, 1.0);
  band->setPen(Qt::NoPen);
  band->setBrush(fill);
}

// A straight line runs on without end through its two points, so equal levels at the left and
// right edge give a horizontal line across any view.
void AddLevelLine(QCustomPlot& plot, QCPAxisRect* rect, double level, const QPen& pen) {
  auto* line = new QCPItemStraightLine(&plot);
  line->setClipAxisRect(rect);
  PlaceAtLevel(line->point1, rect, 0.0, level);
  PlaceAtLevel(line->point2, rect, 1.0, level);
  line->setPen(pen);
}

}  // namespace

CalibrationPlot::CalibrationPlot(QWidget* parent) : QCustomPlot(parent) {
  setObjectName(QStringLiteral("CalibrationPlot"));
  // Must come before CreateLayout, which copies font() into the axes and the legend.
  // PlaceVpotLabel also relies on a font with a valid pixel size.
  setFont(PixelFont(font()));
  setFocusPolicy(Qt::StrongFocus);
  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  // The picture follows the screen it is on (Qt gives the ratio of the window's screen).
  setBufferDevicePixelRatio(devicePixelRatioF());
  CreateLayout();
  ResetView();
}

// Runs once, from the constructor. Rebuild replaces only graphs and items, so the axis rects, the
// legend and the connections made here last as long as the widget.
void CalibrationPlot::CreateLayout() {
  value_rect_ = axisRect();
  residual_rect_ = new QCPAxisRect(this);
  plotLayout()->addElement(1, 0, residual_rect_);
  plotLayout()->setRowStretchFactor(0, 3.0);
  plotLayout()->setRowStretchFactor(1, 1.2);
  plotLayout()->setRowSpacing(4);
  // The margin group gives both parts the same left and right margins, whatever the width of their
  // value labels, so that equal speeds stand exactly above each other.
  auto* margins = new QCPMarginGroup(this);
  for (QCPAxisRect* rect : {value_rect_, residual_rect_}) {
    rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    for (QCPAxis* axis : rect->axes()) {
      UseNiceTicks(axis);
      axis->setLabelFont(font());
      axis->setTickLabelFont(font());
    }
    rect->axis(QCPAxis::atBottom)->grid()->setSubGridVisible(false);
    rect->axis(QCPAxis::atLeft)->grid()->setZeroLinePen(Qt::NoPen);
  }
  // One speed axis: the upper part's labels would repeat the lower part's.
  QCPAxis* value_speed = value_rect_->axis(QCPAxis::atBottom);
  QCPAxis* residual_speed = residual_rect_->axis(QCPAxis::atBottom);
  value_speed->setTickLabels(false);
  // The two connections form a loop that ends by itself: setRange does nothing and emits nothing
  // when the range is already the same.
  connect(value_speed, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), residual_speed,
          qOverload<const QCPRange&>(&QCPAxis::setRange));
  connect(residual_speed, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), value_speed,
          qOverload<const QCPRange&>(&QCPAxis::setRange));
  for (QCPAxis* axis : {value_speed, residual_speed, value_rect_->axis(QCPAxis::atLeft),
                        residual_rect_->axis(QCPAxis::atLeft)}) {
    // The signals arrive while setRange is still running, so the flag that ApplyView holds up
    // covers the forwarded speed range too. A drag, the wheel or ZoomBy leaves the flag down and
    // counts as a user change.
    connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] {
      if (!applying_view_) view_changed_by_user_ = true;
    });
  }
  // The legend in a row of its own above the plot, where it covers no point or label.
  legend->setVisible(true);
  legend->setFont(font());
  legend->setBorderPen(Qt::NoPen);
  // Entries fill a row from left to right and continue in the next one after as many columns as
  // setWrap allows, which FitLegendToWidth works out.
  legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  legend->setMargins(QMargins(8, 2, 8, 0));
  // take() releases the legend from the inset layout without deleting it. The inserted row then
  // moves the value part to row 1 and the residual part to row 2, together with their stretch
  // factors.
  value_rect_->insetLayout()->take(legend);
  plotLayout()->insertRow(0);
  plotLayout()->addElement(0, 0, legend);
  // A stretch factor must be positive; this tiny one leaves the legend little more than its
  // minimum height and gives the rest to the two plots.
  plotLayout()->setRowStretchFactor(0, 0.001);
  legend->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // One connection is enough, since a change of the lower speed axis reaches this axis as well.
  connect(value_speed, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &CalibrationPlot::PlaceVpotLabel);
}

// The ticks read the widget's locale and PointText reads locale_, so both are set together.
// Captions and the label in series_ are finished texts and keep their number format until the next
// SetSeries.
void CalibrationPlot::SetNumberLocale(const QLocale& locale) {
  locale_ = locale;
  setLocale(locale);
  replot();
}

// Rebuild comes first, while the old view is still set; if ApplyView then changes the speed range,
// its signal moves the new label to the proper side.
void CalibrationPlot::SetSeries(CalibrationSeries series) {
  series_ = std::move(series);
  Rebuild();
  if (!view_changed_by_user_) {
    ApplyView(series_.speed_range, series_.value_range, series_.residual_range);
  }
  replot();
}

void CalibrationPlot::FitLegendToWidth() {
  // As many entries in a row as the width holds: a squeezed entry would cut its text.
  int widest = 1;
  for (int i = 0; i < legend->itemCount(); ++i) {
    widest = std::max(widest, legend->item(i)->minimumOuterSizeHint().width());
  }
  // With a widget 600 px wide and a widest entry of 140 px, (600 - 20) / 140 gives 4 columns. A
  // narrow widget would give 0, which is raised to 1; widest starts at 1 so the division is valid
  // for an empty legend.
  legend->setWrap(std::max(1, (width() - 20) / widest));
}

void CalibrationPlot::resizeEvent(QResizeEvent* event) {
  // The wrap is set before the base class lays out and redraws the plot at the new size.
  FitLegendToWidth();
  QCustomPlot::resizeEvent(event);
}

// Recreates everything that depends on series_. Graphs on one layer are drawn in the order they
// are added, so lines come first, points lie over them and the mark lies on top; the legend
// follows the same order.
void CalibrationPlot::Rebuild() {
  clearGraphs();
  clearItems();
  // clearItems() has deleted the label, and PlaceVpotLabel can run on any range change, so the
  // pointer must not outlive it.
  vpot_label_ = nullptr;
  QCPAxis* speed = residual_rect_->axis(QCPAxis::atBottom);
  speed->setLabel(U(series_.speed_caption));
  value_rect_->axis(QCPAxis::atLeft)->setLabel(U(series_.value_caption));
  residual_rect_->axis(QCPAxis::atLeft)->setLabel(U(series_.residual_caption));
  AddLines();
  AddPointGraphs();
  AddVpotMarker();
  if (!series_.message.empty()) {
    auto* text = new QCPItemText(this);
    text->setClipAxisRect(value_rect_);
    text->position->setType(QCPItemPosition::ptAxisRectRatio);
    text->position->setAxisRect(value_rect_);
    text->position->setCoords(0.5, 0.5);
    text->setText(U(series_.message));
    text->setFont(font());
    text->setColor(kMessageColor);
  }
  // clearGraphs() deleted the previous mark graphs, so both pointers are renewed here before
  // ShowMarkedPoint writes through them.
  marked_value_ =
      addGraph(value_rect_->axis(QCPAxis::atBottom), value_rect_->axis(QCPAxis::atLeft));
  marked_residual_ =
      addGraph(residual_rect_->axis(QCPAxis::atBottom), residual_rect_->axis(QCPAxis::atLeft));
  for (QCPGraph* graph : {marked_value_, marked_residual_}) {
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(kMarkColor, 2.0), Qt::NoBrush, 13));
    graph->removeFromLegend();
  }
  ShowMarkedPoint();
  FitLegendToWidth();
}

void CalibrationPlot::AddLines() {
  QCPAxis* speed = value_rect_->axis(QCPAxis::atBottom);
  QCPAxis* value = value_rect_->axis(QCPAxis::atLeft);
  if (series_.dead_zone) AddSpeedBand(*this, value_rect_, *series_.dead_zone, kDeadZoneFill);
  // A missing segment adds no graph and so no legend entry. A present one becomes a graph of two
  // points joined by the default line style.
  const auto add_segment = [&](const std::optional<PlotSegment>& segment, const QPen& pen,
                               const char* name) {
    if (!segment) return;
    QCPGraph* graph = addGraph(speed, value);
    graph->setData({segment->x0, segment->x1}, {segment->y0, segment->y1});
    graph->setPen(pen);
    graph->setName(U(name));
  };
  add_segment(series_.fit_line, QPen(kFitColor, 2.0), "Прямая расчета");
  add_segment(series_.positive_branch, QPen(kPositiveBranchColor, 1.5, Qt::DashLine),
              "Ветвь Y > 0");
  add_segment(series_.negative_branch, QPen(kNegativeBranchColor, 1.5, Qt::DashLine),
              "Ветвь Y < 0");
  AddLevelLine(*this, residual_rect_, 0.0, QPen(kAxisLineColor, 1.0));
  for (const double level : {-series_.residual_limit, series_.residual_limit}) {
    AddLevelLine(*this, residual_rect_, level, QPen(kLimitColor, 1.0, Qt::DashLine));
  }
}

// Sorts the points into one graph per state and part, because a graph has a single marker style
// and legend entry.
void CalibrationPlot::AddPointGraphs() {
  struct Columns {
    std::vector<double> x, y, rx, ry;
  };
  std::array<Columns, 3> by_state;
  std::vector<double> ring_x;
  std::vector<double> ring_y;
  for (const PlotPoint& point : series_.points) {
    // The state's number is the array index, so the enumerators must stay within 0 to 2; a further
    // state needs a larger array.
    Columns& columns = by_state[static_cast<std::size_t>(point.state)];
    columns.x.push_back(point.x);
    columns.y.push_back(point.y);
    if (point.residual) {
      columns.rx.push_back(point.x);
      columns.ry.push_back(*point.residual);
      if (point.beyond_bonferroni) {
        ring_x.push_back(point.x);
        ring_y.push_back(*point.residual);
      }
    }
  }
  for (std::size_t state = 0; state < by_state.size(); ++state) {
    const PointLook look = LookOf(static_cast<PlotPointState>(state));
    QCPGraph* upper =
        addGraph(value_rect_->axis(QCPAxis::atBottom), value_rect_->axis(QCPAxis::atLeft));
    upper->setLineStyle(QCPGraph::lsNone);
    upper->setScatterStyle(look.style);
    upper->setName(U(look.name));
    // The points come in record order, not by speed; setData sorts them by x itself when it is not
    // told that they are sorted.
    upper->setData(Column(by_state[state].x), Column(by_state[state].y));
    if (by_state[state].x.empty()) upper->removeFromLegend();
    QCPGraph* lower =
        addGraph(residual_rect_->axis(QCPAxis::atBottom), residual_rect_->axis(QCPAxis::atLeft));
    lower->setLineStyle(QCPGraph::lsNone);
    lower->setScatterStyle(look.style);
    lower->setData(Column(by_state[state].rx), Column(by_state[state].ry));
    // The upper graph already stands for this state in the legend.
    lower->removeFromLegend();
  }
  QCPGraph* rings =
      addGraph(residual_rect_->axis(QCPAxis::atBottom), residual_rect_->axis(QCPAxis::atLeft));
  rings->setLineStyle(QCPGraph::lsNone);
  rings->setScatterStyle(
      QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kOutlierColor, 2.0), Qt::NoBrush, 14));
  rings->setName(U("За пределом Бонферрони"));
  rings->setData(Column(ring_x), Column(ring_y));
  if (ring_x.empty()) rings->removeFromLegend();
}

void CalibrationPlot::AddVpotMarker() {
  // Without a speed there is no marker, and a band alone is not drawn either.
  if (!series_.vpot_speed) return;
  for (QCPAxisRect* rect : {value_rect_, residual_rect_}) {
    if (series_.vpot_band) AddSpeedBand(*this, rect, *series_.vpot_band, kVpotBandFill);
    auto* marker = new QCPItemStraightLine(this);
    marker->setClipAxisRect(rect);
    PlaceAtSpeed(marker->point1, rect, *series_.vpot_speed, 0.0);
    PlaceAtSpeed(marker->point2, rect, *series_.vpot_speed, 1.0);
    marker->setPen(QPen(kVpotColor, 1.5));
  }
  if (series_.vpot_label.empty()) return;
  auto* label = new QCPItemText(this);
  vpot_label_ = label;
  label->setClipAxisRect(value_rect_);
  PlaceAtSpeed(label->position, value_rect_, *series_.vpot_speed, 0.02);
  // Only alignment and padding depend on the view, so this may run before the text is set.
  PlaceVpotLabel();
  label->setText(U(series_.vpot_label));
  label->setColor(kVpotColor);
  QFont bold = font();
  bold.setBold(true);
  label->setFont(bold);
}

void CalibrationPlot::PlaceVpotLabel() {
  if (vpot_label_ == nullptr || !series_.vpot_speed) return;
  // Beside the marker, on the side with more room, so the label stays whole in the view.
  const QCPRange view = value_rect_->axis(QCPAxis::atBottom)->range();
  // In a view of -20 to 100 the middle is 40; a marker at -5 lies left of it, so the text starts
  // at the marker and runs to the right. The wider padding, 5 px for a 12 px font, goes on the
  // side facing the marker.
  const bool left_half = *series_.vpot_speed < view.center();
  vpot_label_->setPositionAlignment(Qt::AlignTop | (left_half ? Qt::AlignLeft : Qt::AlignRight));
  const int gap = qRound(font().pixelSize() * 0.4);
  vpot_label_->setPadding(left_half ? QMargins(gap, 2, 4, 2) : QMargins(4, 2, gap, 2));
}

void CalibrationPlot::MarkRecord(std::optional<int> record) {
  // The record is kept even when the current series has no such point; the mark appears once a
  // later series contains it.
  marked_record_ = record;
  ShowMarkedPoint();
  replot();
}

void CalibrationPlot::ShowMarkedPoint() {
  // The mark graphs exist only after the first Rebuild; a record set earlier is shown then.
  if (marked_value_ == nullptr) return;
  QVector<double> x, y, rx, ry;
  const std::optional<std::size_t> index =
      marked_record_ ? PlotPointOfRecord(series_, *marked_record_) : std::nullopt;
  if (index) {
    const PlotPoint& point = series_.points[*index];
    x << point.x;
    y << point.y;
    if (point.residual) {
      rx << point.x;
      ry << *point.residual;
    }
  }
  // Empty columns clear the old mark. A point without a residual is marked in the upper part
  // alone.
  marked_value_->setData(x, y);
  marked_residual_->setData(rx, ry);
}

void CalibrationPlot::ApplyView(const PlotSpan& speed, const PlotSpan& value,
                                const PlotSpan& residual) {
  applying_view_ = true;
  // The lower speed axis needs no call of its own, as the connection from CreateLayout passes the
  // range on.
  value_rect_->axis(QCPAxis::atBottom)->setRange(speed.low, speed.high);
  value_rect_->axis(QCPAxis::atLeft)->setRange(value.low, value.high);
  residual_rect_->axis(QCPAxis::atLeft)->setRange(residual.low, residual.high);
  applying_view_ = false;
}

void CalibrationPlot::ResetView() {
  ApplyView(series_.speed_range, series_.value_range, series_.residual_range);
  // From here on SetSeries fits the view to new data again.
  view_changed_by_user_ = false;
  replot();
}

void CalibrationPlot::ZoomBy(double factor) {
  // Written this way round so that NaN is turned away along with zero and negative factors.
  if (!(factor > 0.0)) return;
  for (QCPAxisRect* rect : {value_rect_, residual_rect_}) {
    for (QCPAxis* axis : {rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft)}) {
      // Scaling the shared axis in both parts would apply the factor twice.
      if (rect == residual_rect_ && axis->orientation() == Qt::Horizontal) continue;  // shared
      // A factor of 1.25 scales the range by 0.8: 0 to 100 becomes 10 to 90.
      axis->scaleRange(1.0 / factor, axis->range().center());
    }
  }
  replot();
}

}  // namespace znt
