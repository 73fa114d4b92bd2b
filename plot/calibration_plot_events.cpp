// The operator's hand on the plot: hover, click, wheel, drag, keys and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QToolTip>
#include <cmath>
#include <limits>

#include "analysis/analysis_text.h"
#include "plot/calibration_plot.h"

namespace znt {
namespace {

constexpr double kPickRadiusPx = 7.0;
constexpr double kKeyZoomFactor = 1.25;
// The sum of the horizontal and vertical movement: (2, 1) gives 3 and is still a click, (2, 2)
// gives 4 and is a drag.
constexpr int kDragSlackPx = 3;

double Distance(const QPointF& a, const QPointF& b) {
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QPointF PixelOf(const QCPAxisRect* rect, double x, double y) {
  return {rect->axis(QCPAxis::atBottom)->coordToPixel(x),
          rect->axis(QCPAxis::atLeft)->coordToPixel(y)};
}

}  // namespace

// Distances are measured in pixels, since speed and value have different units and scales. The
// result is an index into series_.points and holds only until the next SetSeries.
std::optional<std::size_t> CalibrationPlot::PointAt(const QPointF& position) const {
  const QCPAxisRect* rect = nullptr;
  if (value_rect_->rect().contains(position.toPoint())) rect = value_rect_;
  if (residual_rect_->rect().contains(position.toPoint())) rect = residual_rect_;
  if (rect == nullptr) return std::nullopt;
  std::optional<std::size_t> nearest;
  double best = kPickRadiusPx;
  for (std::size_t i = 0; i < series_.points.size(); ++i) {
    const PlotPoint& point = series_.points[i];
    double y = point.y;
    if (rect == residual_rect_) {
      // Such a point is not drawn in the lower part, so it cannot be picked there.
      if (!point.residual) continue;
      y = *point.residual;
    }
    const double distance = Distance(PixelOf(rect, point.x, y), position);
    // A point exactly at the radius still counts, and of several at the same distance the last in
    // the list wins.
    if (distance <= best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

// An index outside the list throws std::out_of_range.
QString CalibrationPlot::PointText(std::size_t index) const {
  const PlotPoint& point = series_.points.at(index);
  // Fifteen significant digits show a decimal such as 3.2 without binary rounding noise. The
  // residual below gets three, so 1.2849 reads as 1.28.
  const QString number =
      point.num ? locale_.toString(*point.num, 'g', 15) : QString::fromUtf8(kUndefinedText);
  QString text = QStringLiteral("№ %1: V = %2 м/ч, %3 %4")
                     .arg(number, locale_.toString(point.x, 'g', 15), QString::fromUtf8("значение"),
                          locale_.toString(point.y, 'g', 15));
  if (point.residual) {
    text += QStringLiteral(", ") + QString::fromUtf8("остаток ") +
            locale_.toString(*point.residual, 'g', 3);
  }
  switch (point.state) {
    case PlotPointState::kInFit:
      break;
    case PlotPointState::kRejected:
      text += QString::fromUtf8(" (отбракована)");
      break;
    case PlotPointState::kLeftOut:
      text += QString::fromUtf8(" (не учитывается)");
      break;
  }
  return text;
}

void CalibrationPlot::ChooseAxesForModifiers(Qt::KeyboardModifiers modifiers) {
  Qt::Orientations axes = Qt::Horizontal | Qt::Vertical;
  if (modifiers & Qt::ControlModifier) axes = Qt::Horizontal;
  // Tested last, so Shift wins when both keys are held.
  if (modifiers & Qt::ShiftModifier) axes = Qt::Vertical;
  for (QCPAxisRect* rect : {value_rect_, residual_rect_}) {
    rect->setRangeDrag(axes);
    rect->setRangeZoom(axes);
  }
}

void CalibrationPlot::mousePressEvent(QMouseEvent* event) {
  // The axes are chosen before the base class starts the drag, so the modifiers at the press
  // decide for the gesture.
  ChooseAxesForModifiers(event->modifiers());
  press_position_ = event->pos();
  press_moved_ = false;
  QCustomPlot::mousePressEvent(event);
}

void CalibrationPlot::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::NoButton) {
    // Once set, the flag stays until the next press: a drag that returns to its start is not a
    // click.
    if ((event->pos() - press_position_).manhattanLength() > kDragSlackPx) press_moved_ = true;
    QCustomPlot::mouseMoveEvent(event);
    return;
  }
  const std::optional<std::size_t> point = PointAt(event->position());
  if (point) {
    QToolTip::showText(event->globalPosition().toPoint(), PointText(*point), this);
  } else {
    QToolTip::hideText();
  }
  QCustomPlot::mouseMoveEvent(event);
}

void CalibrationPlot::mouseReleaseEvent(QMouseEvent* event) {
  // The base class ends its drag before the signal goes out, so a slot may give the plot a new
  // series. The record is passed as a plain number.
  const bool click = event->button() == Qt::LeftButton && !press_moved_;
  QCustomPlot::mouseReleaseEvent(event);
  if (!click) return;
  if (const std::optional<std::size_t> point = PointAt(event->position())) {
    emit RecordClicked(series_.points[*point].record);
  }
}

void CalibrationPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  QCustomPlot::mouseDoubleClickEvent(event);
  ResetView();
}

void CalibrationPlot::wheelEvent(QWheelEvent* event) {
  ChooseAxesForModifiers(event->modifiers());
  QCustomPlot::wheelEvent(event);
}

void CalibrationPlot::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopyToClipboard();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is Shift and the equals key, so zooming in works without Shift.
    case Qt::Key_Equal:
      ZoomBy(kKeyZoomFactor);
      return;
    case Qt::Key_Minus:
      // The exact inverse step: 0.8 undoes 1.25.
      ZoomBy(1.0 / kKeyZoomFactor);
      return;
    case Qt::Key_0:
      ResetView();
      return;
    default:
      // Other keys go to the base class, so that the parent widget can still get them.
      QCustomPlot::keyPressEvent(event);
  }
}

void CalibrationPlot::CopyToClipboard() {
  const double ratio = devicePixelRatioF();
  // The third argument scales the pixel count: 800 x 600 at a ratio of 1.5 gives 1200 x 900
  // pixels. Setting the ratio on the pixmap keeps its logical size at 800 x 600.
  QPixmap picture = toPixmap(width(), height(), ratio);
  picture.setDevicePixelRatio(ratio);
  QApplication::clipboard()->setPixmap(picture);
}

}  // namespace znt
