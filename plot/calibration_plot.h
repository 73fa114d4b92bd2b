#pragma once

#include <qcustomplot.h>

#include <QLocale>
#include <optional>

#include "plot/calibration_series.h"

namespace znt {

// The engineer's plot as a widget: the upper part shows the value against the speed (points
// by state, the fitted line, the two branches with the dead zone, −VPOT with its 95 % band
// and label), the lower part the studentized residuals against the same speed axis (lines at
// 0 and ±2, points beyond the Bonferroni limit ringed).
//
// Mouse: the wheel zooms and a drag pans, both axes or, with Ctrl, the speed axis alone and,
// with Shift, the value axis alone; a double click shows the whole again; hovering a point
// shows its number, V, value and residual; clicking one reports its record. Keys (with
// focus): + and − zoom, 0 shows the whole. Ctrl+C copies the picture.
class CalibrationPlot : public QCustomPlot {
  Q_OBJECT

 public:
  explicit CalibrationPlot(QWidget* parent = nullptr);

  // Shows new content. A view the operator zoomed or panned stays; otherwise the view
  // follows the data.
  void SetSeries(CalibrationSeries series);
  const CalibrationSeries& Series() const { return series_; }
  // Number texts (ticks, hover) in this locale; the default is the system's.
  void SetNumberLocale(const QLocale& locale);

  // Marks the point of a record (the grid's current row), or none.
  void MarkRecord(std::optional<int> record);
  std::optional<int> MarkedRecord() const { return marked_record_; }

  // The whole of the data in view.
  void ResetView();
  // Zooms both parts about the middle of the view by `factor` (> 1 zooms in).
  void ZoomBy(double factor);
  bool ViewChangedByUser() const { return view_changed_by_user_; }

  // The point nearest to a widget position, within a few pixels, in either part.
  std::optional<std::size_t> PointAt(const QPointF& position) const;
  // The hover text of a point: "№ 4: V = 10 м/ч, значение 3,2, остаток 1,3".
  QString PointText(std::size_t index) const;

  // The picture on the clipboard, at the screen's pixel ratio.
  void CopyToClipboard();

  QCPAxisRect* ValueRect() const { return value_rect_; }
  QCPAxisRect* ResidualRect() const { return residual_rect_; }

 signals:
  // The operator clicked the point of this record.
  void RecordClicked(int record);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateLayout();
  void Rebuild();
  void AddPointGraphs();
  void AddLines();
  void AddVpotMarker();
  void ShowMarkedPoint();
  void PlaceVpotLabel();
  void FitLegendToWidth();
  void ApplyView(const PlotSpan& speed, const PlotSpan& value, const PlotSpan& residual);
  // Ctrl: the speed axis alone, Shift: the value axis alone, else both.
  void ChooseAxesForModifiers(Qt::KeyboardModifiers modifiers);

  CalibrationSeries series_;
  QLocale locale_;
  QCPAxisRect* value_rect_ = nullptr;
  QCPAxisRect* residual_rect_ = nullptr;
  QCPItemText* vpot_label_ = nullptr;
  QCPGraph* marked_value_ = nullptr;
  QCPGraph* marked_residual_ = nullptr;
  std::optional<int> marked_record_;
  bool view_changed_by_user_ = false;
  bool applying_view_ = false;
  QPoint press_position_;
  bool press_moved_ = false;
};

}  // namespace znt
