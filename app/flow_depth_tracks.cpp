/*
 * Draws a flow profile as side-by-side tracks over a shared depth range: spinner passes, velocity,
 * and flow rate when some bin has one. SetProfile stores pointers to the data and calls Rebuild,
 * which discards the graphs, items and tracks and draws them anew. Each track's depth axis reports
 * its range to ShareDepthRange, which copies it to the others, so setting, dragging or zooming one
 * moves them all. The mouse handlers turn positions into depths with DepthAt, for the hovered bin
 * and for a zone marked by a Shift drag.
 */
#include "app/flow_depth_tracks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "analysis/analysis_text.h"
#include "plot/nice_axis_ticker.h"
#include "plot/plot_style.h"

namespace znt {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const QColor kVelocityColour(200, 0, 0);
const QColor kRateColour(0, 90, 200);
const QColor kZoneFill(0, 160, 0, 35);
const QColor kZoneColour(0, 120, 0);
const QColor kPoorColour(255, 140, 0);
const QColor kFewColour(150, 150, 150);

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

void UseNiceTicks(QCPAxis* axis) {
  const int spacing_px = axis->orientation() == Qt::Horizontal ? 50 : 45;
  axis->setTicker(QSharedPointer<NiceAxisTicker>::create(axis, spacing_px));
}

// A position with x as a fraction of the track's width and y a depth.
void PlaceAtDepth(QCPItemPosition* position, QCPAxisRect* track, double ratio_x, double depth) {
  position->setAxes(track->axis(QCPAxis::atBottom), track->axis(QCPAxis::atLeft));
  position->setAxisRect(track);
  position->setTypeX(QCPItemPosition::ptAxisRectRatio);
  position->setTypeY(QCPItemPosition::ptPlotCoords);
  position->setCoords(ratio_x, depth);
}

void PlaceAt(QCPItemPosition* position, QCPAxisRect* track, double x, double depth) {
  position->setAxes(track->axis(QCPAxis::atBottom), track->axis(QCPAxis::atLeft));
  position->setAxisRect(track);
  position->setType(QCPItemPosition::ptPlotCoords);
  position->setCoords(x, depth);
}

// The value axis over these values with 5 % to spare each side.
void FitValueAxis(QCPAxis* axis, double low, double high) {
  // Written as a negation so that it catches NaN as well as the starting limits of +infinity and
  // -infinity, which remain when there was no value; the axis then runs from -1.1 to 1.1.
  if (!(low <= high)) {
    low = -1.0;
    high = 1.0;
  }
  if (high - low <= 0.0) {
    // Equal limits need a width: 100 becomes 95 to 105, while 2 becomes 1.5 to 2.5, since 5 % of
    // it is below the 0.5 minimum. The margin is added after this.
    const double half = std::max(std::fabs(low) * 0.05, 0.5);
    low -= half;
    high += half;
  }
  const double margin = (high - low) * 0.05;
  axis->setRange(low - margin, high + margin);
}

}  // namespace

QLocale NumberLocale(char decimal_separator) {
  QLocale locale =
      decimal_separator == ',' ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

FlowDepthTracks::FlowDepthTracks(QWidget* parent) : QCustomPlot(parent) {
  setObjectName(QStringLiteral("FlowDepthTracks"));
  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  // Move events must arrive with no button held for the hover in mouseMoveEvent to work.
  setMouseTracking(true);
  setMinimumSize(480, 360);
  Rebuild();
}

// DrawZones puts the separator into the labels as it draws them, so it has to be set before
// SetProfile to show there.
void FlowDepthTracks::SetDecimalSeparator(char separator) {
  decimal_separator_ = separator;
  setLocale(NumberLocale(separator));
}

QCPAxisRect* FlowDepthTracks::AddTrack(const QString& title) {
  const int column = static_cast<int>(tracks_.size());
  auto* heading = new QCPTextElement(this, title);
  plotLayout()->addElement(0, column, heading);
  auto* track = new QCPAxisRect(this);
  plotLayout()->addElement(1, column, track);
  QCPAxis* depth = track->axis(QCPAxis::atLeft);
  depth->setRangeReversed(true);
  UseNiceTicks(depth);
  UseNiceTicks(track->axis(QCPAxis::atBottom));
  if (column > 0) depth->setTickLabels(false);
  track->setRangeDrag(Qt::Vertical);
  track->setRangeZoom(Qt::Vertical);
  track->setRangeDragAxes(nullptr, depth);
  track->setRangeZoomAxes(nullptr, depth);
  connect(depth, QOverload<const QCPRange&>::of(&QCPAxis::rangeChanged), this,
          &FlowDepthTracks::ShareDepthRange);
  tracks_.push_back(track);
  return track;
}

// Depth is the key axis, so each curve runs down the track and the same value may occur at many
// depths. The object name is what Graph searches by.
QCPGraph* FlowDepthTracks::AddGraph(QCPAxisRect* track, const QString& name, const QPen& pen) {
  QCPGraph* graph = addGraph(track->axis(QCPAxis::atLeft), track->axis(QCPAxis::atBottom));
  graph->setName(name);
  graph->setObjectName(name);
  graph->setPen(pen);
  return graph;
}

QCPGraph* FlowDepthTracks::Graph(const QString& name) const {
  for (int i = 0; i < graphCount(); ++i) {
    if (graph(i)->objectName() == name) return graph(i);
  }
  return nullptr;
}

QStringList FlowDepthTracks::ContributionLabels() const {
  QStringList texts;
  for (const QCPItemText* label : labels_) texts << label->text();
  return texts;
}

// Keeps the pointers, not copies, so passes and profile must stay alive until the next call
// replaces them.
void FlowDepthTracks::SetProfile(const std::vector<FlowPass>* passes, const FlowProfile* profile,
                                 const FlowProfileNames& names) {
  passes_ = passes;
  profile_ = profile;
  names_ = names;
  // Read before Rebuild destroys the tracks. The range is put back if the new profile covers the
  // same interval, so a zoom survives a new profile of the same depths.
  const std::optional<QCPRange> kept =
      tracks_.empty() ? std::nullopt
                      : std::optional<QCPRange>(tracks_.front()->axis(QCPAxis::atLeft)->range());
  Rebuild();
  if (profile_ == nullptr) return;
  QCPRange depth(profile_->top, profile_->base);
  if (kept && profile_->top == shown_top_ && profile_->base == shown_base_) {
    depth = *kept;
  } else {
    // The margin is at least half a bin: for 1000 to 1100 with step 5, 2 % is 2 and half a step
    // 2.5, so the axis shows 997.5 to 1102.5.
    const double margin = std::max((profile_->base - profile_->top) * 0.02, profile_->step / 2);
    depth = QCPRange(profile_->top - margin, profile_->base + margin);
    shown_top_ = profile_->top;
    shown_base_ = profile_->base;
  }
  tracks_.front()->axis(QCPAxis::atLeft)->setRange(depth);
  replot(QCustomPlot::rpQueuedReplot);
}

void FlowDepthTracks::ShareDepthRange(const QCPRange& range) {
  // A setRange below that changes an axis emits rangeChanged and would call this method again; the
  // flag ends that recursion at its first step.
  if (sharing_) return;
  sharing_ = true;
  for (QCPAxisRect* track : tracks_) track->axis(QCPAxis::atLeft)->setRange(range);
  sharing_ = false;
}

// clearItems deletes the items that zone_items_ and labels_ point to, and clearing the layout
// deletes the tracks, so the lists are emptied along with them.
void FlowDepthTracks::Rebuild() {
  clearGraphs();
  clearItems();
  zone_items_.clear();
  labels_.clear();
  plotLayout()->clear();
  tracks_.clear();
  // One bin with a rate is enough for the third track; DrawZones relies on this when it counts the
  // tracks.
  const bool rates = profile_ != nullptr && !profile_->bins.empty() &&
                     std::any_of(profile_->bins.begin(), profile_->bins.end(),
                                 [](const FlowBin& bin) { return bin.q.has_value(); });
  const std::string value_unit = names_.value_unit.empty() ? "показания" : names_.value_unit;
  QCPAxisRect* spinner = AddTrack(U("Вертушка, " + value_unit));
  QCPAxisRect* velocity = AddTrack(U("Vпот ± u, м/ч"));
  QCPAxisRect* rate = rates ? AddTrack(U("Q ± u, м³/сут")) : nullptr;
  spinner->axis(QCPAxis::atLeft)
      ->setLabel(U("Глубина" + (names_.index_unit.empty() ? "" : ", " + names_.index_unit)));
  // The tracks' plotting areas line up: the same margins top and bottom.
  auto* margins = new QCPMarginGroup(this);
  for (QCPAxisRect* track : tracks_) track->setMarginGroup(QCP::msTop | QCP::msBottom, margins);
  if (profile_ == nullptr || passes_ == nullptr) return;
  DrawSpinner(spinner);
  DrawVelocity(velocity);
  if (rate != nullptr) DrawRates(rate);
  DrawZones(rate != nullptr ? rate : velocity);
}

void FlowDepthTracks::DrawSpinner(QCPAxisRect* track) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (std::size_t k = 0; k < passes_->size(); ++k) {
    const FlowPass& pass = (*passes_)[k];
    const std::size_t size = std::min(pass.depth.size(), pass.value.size());
    QVector<double> depth(static_cast<int>(size));
    QVector<double> value(static_cast<int>(size));
    bool sorted = true;
    for (std::size_t i = 0; i < size; ++i) {
      depth[static_cast<int>(i)] = pass.depth[i];
      value[static_cast<int>(i)] = pass.value[i];
      // True while depths do not decrease. The flag tells setData whether it may skip sorting, so
      // a pass stored from the bottom up, such as 1010 then 1009, must yield false.
      sorted = sorted && (i == 0 || !(pass.depth[i] < pass.depth[i - 1]));
      // Readings outside the profile's interval are still plotted but do not stretch the value
      // axis.
      if (pass.depth[i] >= profile_->top && pass.depth[i] <= profile_->base) {
        low = std::min(low, pass.value[i]);
        high = std::max(high, pass.value[i]);
      }
    }
    QCPGraph* graph = AddGraph(track, QStringLiteral("spinner %1").arg(k + 1),
                               QPen(kPassColours[k % kPassColours.size()], 1.0));
    graph->setData(depth, value, sorted);
  }
  FitValueAxis(track->axis(QCPAxis::atBottom), low, high);
}

// Each bin's value (and value ∓ u) over the bin's whole height: two points per bin, at its
// top and base; a bin without the value is a gap.
struct BinSteps {
  QVector<double> depth, value, lower, upper;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();

  // A bin from 100 to 105 with v = 3 and u = 0.5 adds depths 100 and 105, value 3 twice, lower 2.5
  // and upper 3.5. A missing u counts as 0, giving a band of no width; a missing v puts NaN in all
  // three curves and leaves the limits alone.
  void Add(const FlowBin& bin, std::optional<double> v, std::optional<double> u) {
    for (const double at : {bin.top, bin.base}) {
      depth << at;
      value << v.value_or(kNaN);
      lower << (v ? *v - u.value_or(0.0) : kNaN);
      upper << (v ? *v + u.value_or(0.0) : kNaN);
    }
    if (v) {
      low = std::min(low, lower.back());
      high = std::max(high, upper.back());
    }
  }
};

// The band is the area between two graphs without a pen. The line is added last to lie over the
// fill. Data are passed as sorted, so the bins must come in order of depth.
void FlowDepthTracks::DrawSteps(QCPAxisRect* track, const QString& name, const BinSteps& steps,
                                const QColor& colour) {
  QCPGraph* band_low = AddGraph(track, name + QStringLiteral("-u"), Qt::NoPen);
  QCPGraph* band_high = AddGraph(track, name + QStringLiteral("+u"), Qt::NoPen);
  QCPGraph* line = AddGraph(track, name, QPen(colour, 1.5));
  band_low->setData(steps.depth, steps.lower, true);
  band_high->setData(steps.depth, steps.upper, true);
  QColor fill = colour;
  fill.setAlpha(50);
  band_high->setBrush(fill);
  band_high->setChannelFillGraph(band_low);
  line->setData(steps.depth, steps.value, true);
}

void FlowDepthTracks::DrawVelocity(QCPAxisRect* track) {
  BinSteps steps;
  QVector<double> poor_depth, poor_vpot, few_depth;
  for (const FlowBin& bin : profile_->bins) {
    steps.Add(bin, bin.vpot, bin.u);
    if (bin.flag == BinFlag::kPoor) {
      poor_depth << bin.depth;
      // A poor bin must have a velocity, as the value is taken without a test.
      poor_vpot << *bin.vpot;
    } else if (bin.flag == BinFlag::kFew || bin.flag == BinFlag::kFlat) {
      few_depth << bin.depth;
    }
  }
  QCPAxis* axis = track->axis(QCPAxis::atBottom);
  // Has to come before the marks' left edge is worked out from the axis range below; a range of 0
  // to 50 puts them at 1.
  FitValueAxis(axis, steps.low, steps.high);
  DrawSteps(track, QStringLiteral("vpot"), steps, kVelocityColour);
  QCPGraph* poor = AddGraph(track, QStringLiteral("poor"), Qt::NoPen);
  poor->setLineStyle(QCPGraph::lsNone);
  poor->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kPoorColour, kPoorColour, 6));
  poor->setData(poor_depth, poor_vpot, true);
  // Bins without a velocity are marked at the track's left edge.
  QCPGraph* few = AddGraph(track, QStringLiteral("few"), Qt::NoPen);
  few->setLineStyle(QCPGraph::lsNone);
  few->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, kFewColour, kFewColour, 5));
  const double edge = axis->range().lower + axis->range().size() * 0.02;
  few->setData(few_depth, QVector<double>(few_depth.size(), edge), true);
}

void FlowDepthTracks::DrawRates(QCPAxisRect* track) {
  BinSteps steps;
  for (const FlowBin& bin : profile_->bins) steps.Add(bin, bin.q, bin.u_q);
  double low = steps.low;
  double high = steps.high;
  for (const FlowZone& zone : profile_->zones) {
    // Zone rates count too, or a zone's line could fall outside the axis.
    if (zone.q) low = std::min(low, *zone.q), high = std::max(high, *zone.q);
  }
  FitValueAxis(track->axis(QCPAxis::atBottom), low, high);
  DrawSteps(track, QStringLiteral("q"), steps, kRateColour);
}

// Each zone as a light band over its depths with its Q (or VPOT without rates) as a line,
// and ΔQ written beside each interval between two zones.
void FlowDepthTracks::DrawZones(QCPAxisRect* track) {
  const bool rates = tracks_.size() == 3;
  for (const FlowZone& zone : profile_->zones) {
    auto* band = new QCPItemRect(this);
    band->setClipAxisRect(track);
    // The grid layer is painted beneath the curves, so the band does not cover them.
    band->setLayer(QStringLiteral("grid"));
    PlaceAtDepth(band->topLeft, track, 0.0, zone.top);
    PlaceAtDepth(band->bottomRight, track, 1.0, zone.base);
    band->setPen(Qt::NoPen);
    band->setBrush(kZoneFill);
    zone_items_.push_back(band);
    const std::optional<double> value = rates ? zone.q : zone.vpot;
    if (!value) continue;
    auto* line = new QCPItemLine(this);
    line->setClipAxisRect(track);
    PlaceAt(line->start, track, *value, zone.top);
    PlaceAt(line->end, track, *value, zone.base);
    line->setPen(QPen(kZoneColour, 3.0));
  }
  for (const FlowContribution& c : profile_->contributions) {
    if (!c.dq) continue;
    auto* label = new QCPItemText(this);
    label->setClipAxisRect(track);
    PlaceAtDepth(label->position, track, 0.03, (c.top + c.base) / 2.0);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setColor(kZoneColour);
    label->setText(U("ΔQ = " + ValueWithUncertaintyText(c.dq, c.u, decimal_separator_)));
    labels_.push_back(label);
  }
}

std::optional<double> FlowDepthTracks::DepthAt(const QPointF& position) const {
  for (QCPAxisRect* track : tracks_) {
    if (track->rect().contains(position.toPoint())) {
      return track->axis(QCPAxis::atLeft)->pixelToCoord(position.y());
    }
  }
  return std::nullopt;
}

void FlowDepthTracks::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)) {
    drag_from_ = DepthAt(event->position());
    if (drag_from_) return;  // a zone is being marked: no pan
  }
  QCustomPlot::mousePressEvent(event);
}

void FlowDepthTracks::mouseMoveEvent(QMouseEvent* event) {
  std::optional<std::size_t> bin;
  const std::optional<double> depth = DepthAt(event->position());
  if (depth && profile_ != nullptr && *depth >= profile_->top && *depth <= profile_->base) {
    const double k = std::floor((*depth - profile_->top) / profile_->step);
    // With top 1000 and step 5, depth 1012 gives bin 2. A depth equal to the base would give one
    // past the last bin, hence the upper limit.
    bin = std::min(static_cast<std::size_t>(std::max(k, 0.0)), profile_->bins.size() - 1);
  }
  // Signalled on a change of bin, including the change to none, and not for each pixel moved.
  if (bin != hovered_) {
    hovered_ = bin;
    emit BinHovered(bin);
  }
  if (drag_from_) return;
  QCustomPlot::mouseMoveEvent(event);
}

void FlowDepthTracks::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_from_) {
    const std::optional<double> to = DepthAt(event->position());
    const double from = *drag_from_;
    // Cleared before the signal, so a slot that redraws or opens a dialog finds no drag in
    // progress.
    drag_from_.reset();
    // Either direction of drag gives the smaller depth first; a release outside the tracks or at
    // the starting depth marks nothing.
    if (to && *to != from) emit ZoneDragged(std::min(from, *to), std::max(from, *to));
    return;
  }
  QCustomPlot::mouseReleaseEvent(event);
}

}  // namespace znt
