#pragma once

#include <qcustomplot.h>

#include <optional>
#include <vector>

#include "flow_profile/flow_profile.h"
#include "flow_profile/flow_profile_files.h"

namespace znt {

struct BinSteps;

// The flow profile as depth tracks side by side, depth increasing downward on a shared
// vertical axis: the spinner reading of each pass; VPOT with its ±u band and the bins
// flagged poor (orange) or few/flat (grey) marked; and, with flow rates, Q with its band,
// the zones and the ΔQ between them. The wheel zooms and a drag pans the depth; a drag with
// Shift held marks a new zone; hovering names the bin under the pointer.
class FlowDepthTracks : public QCustomPlot {
  Q_OBJECT

 public:
  explicit FlowDepthTracks(QWidget* parent = nullptr);

  // Draws these passes and their profile (both must outlive the next SetProfile call).
  // The depth view follows the profile's interval when it changed, else stays.
  void SetProfile(const std::vector<FlowPass>* passes, const FlowProfile* profile,
                  const FlowProfileNames& names);
  // The decimal separator of the labels (the user's).
  void SetDecimalSeparator(char separator);

  // The tracks as drawn: graphs by their object names for tests ("spinner 1", "vpot",
  // "vpot-u", "vpot+u", "poor", "few", "q", "q-u", "q+u"), the zones and labels.
  QCPGraph* Graph(const QString& name) const;
  int ZoneCount() const { return static_cast<int>(zone_items_.size()); }
  QStringList ContributionLabels() const;
  // The axis rects of the tracks, left to right.
  const std::vector<QCPAxisRect*>& Tracks() const { return tracks_; }

 signals:
  // The bin under the pointer changed (nullopt: the pointer is off the bins).
  void BinHovered(std::optional<std::size_t> bin);
  // A zone marked with Shift and a drag: its top and base in the index's unit.
  void ZoneDragged(double top, double base);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QCPAxisRect* AddTrack(const QString& title);
  QCPGraph* AddGraph(QCPAxisRect* track, const QString& name, const QPen& pen);
  void Rebuild();
  void DrawSpinner(QCPAxisRect* track);
  void DrawVelocity(QCPAxisRect* track);
  void DrawRates(QCPAxisRect* track);
  void DrawZones(QCPAxisRect* track);
  void DrawSteps(QCPAxisRect* track, const QString& name, const BinSteps& steps,
                 const QColor& colour);
  void ShareDepthRange(const QCPRange& range);
  std::optional<double> DepthAt(const QPointF& position) const;

  const std::vector<FlowPass>* passes_ = nullptr;
  const FlowProfile* profile_ = nullptr;
  FlowProfileNames names_;
  std::vector<QCPAxisRect*> tracks_;
  std::vector<QCPAbstractItem*> zone_items_;
  std::vector<QCPItemText*> labels_;
  std::optional<double> drag_from_;
  std::optional<std::size_t> hovered_;
  double shown_top_ = 0.0;
  double shown_base_ = 0.0;
  bool sharing_ = false;
  char decimal_separator_ = '.';
};

}  // namespace znt
