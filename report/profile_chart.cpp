/*
 * Draws the inflow profile of a well: flow rate across, depth downward. The ProfileChart
 * constructor scans the stations once to fix both axis ranges, and X() and Y() then map values
 * into the plot area for every drawing step. Draw() works from back to front: grid, interval bars,
 * station line and markers, frame, titles. All coordinates belong to a fixed canvas of kWidth ×
 * kHeight, which PaintProfileChart() scales onto the caller's area.
 */
#include "report/profile_chart.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/analysis_text.h"

namespace znt {
namespace {

constexpr int kWidth = kProfileChartWidth;
constexpr int kHeight = kProfileChartHeight;
// The margins hold the depth labels and caption on the left, the title above, and the flow labels
// and caption below.
const QRectF kPlotArea(90, 50, kWidth - 90 - 30, kHeight - 50 - 70);

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// About six round steps (1, 2 or 5 times a power of ten) over [low, high].
double TickStep(double low, double high) {
  // Needs high > low, which Pad() provides. For 0 to 100 the raw step is 16.7 and the power 10, so
  // 10 is too small and 20 is taken.
  const double raw = (high - low) / 6.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= raw) return factor * power;
  }
  // Reached when the raw step is above 5 powers: 7 gives 10.
  return 10.0 * power;
}

struct Range {
  double low;
  double high;
  void Include(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  // Widens an empty range and adds a margin of 5 % each side.
  void Pad(double empty_width) {
    // Call after the last Include(), since the margin is a share of the final width.
    if (high - low <= 0.0) {
      low -= empty_width / 2.0;
      high += empty_width / 2.0;
    }
    const double margin = (high - low) * 0.05;
    low -= margin;
    high += margin;
  }
};

class ProfileChart {
 public:
  // The depth of a station without a flow rate still counts. A flow rate brings its ±2u ends into
  // the range so that the error bar fits: with Q = 50 and u = 3 the axis covers 0 to 56, and −2.8
  // to 58.8 after padding.
  ProfileChart(const std::vector<Station>& profile, char decimal_separator)
      : profile_(profile), sep_(decimal_separator) {
    for (const Station& s : profile_) {
      depth_.Include(s.depth_m);
      if (!s.q_m3_day) continue;
      const double spread = 2.0 * s.u_q_m3_day.value_or(0.0);
      q_.Include(*s.q_m3_day - spread);
      q_.Include(*s.q_m3_day + spread);
      if (s.dq_m3_day) q_.Include(*s.dq_m3_day);
    }
    // A single station at 1000 m gets 995 to 1005, then the margin makes it 994.5 to 1005.5.
    depth_.Pad(10.0);
    q_.Pad(std::max(1.0, std::fabs(q_.high)));
  }

  void Draw(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, kWidth, kHeight), Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    DrawGrid(painter);
    DrawContributions(painter);
    DrawStations(painter);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(kPlotArea);
    DrawTitles(painter);
  }

 private:
  double X(double q) const {
    return kPlotArea.left() + (q - q_.low) / (q_.high - q_.low) * kPlotArea.width();
  }
  // Depth grows downward.
  double Y(double depth) const {
    return kPlotArea.top() + (depth - depth_.low) / (depth_.high - depth_.low) * kPlotArea.height();
  }

  void DrawGrid(QPainter& painter) const {
    painter.setPen(QPen(QColor(220, 220, 220), 1));
    const double q_step = TickStep(q_.low, q_.high);
    // Starts at the first multiple of the step inside the range: from −2.8 to 58.8 the step is 20
    // and the lines stand at 0, 20 and 40.
    for (double q = std::ceil(q_.low / q_step) * q_step; q <= q_.high; q += q_step) {
      painter.setPen(QPen(QColor(220, 220, 220), 1));
      painter.drawLine(QPointF(X(q), kPlotArea.top()), QPointF(X(q), kPlotArea.bottom()));
      painter.setPen(Qt::black);
      // Repeated addition can miss zero by a rounding error; a value that small against the step
      // is labelled 0.
      painter.drawText(QRectF(X(q) - 50, kPlotArea.bottom() + 4, 100, 18), Qt::AlignCenter,
                       Text(SignificantText(std::fabs(q) < q_step / 1e6 ? 0.0 : q, 6, sep_)));
    }
    const double d_step = TickStep(depth_.low, depth_.high);
    for (double d = std::ceil(depth_.low / d_step) * d_step; d <= depth_.high; d += d_step) {
      painter.setPen(QPen(QColor(220, 220, 220), 1));
      painter.drawLine(QPointF(kPlotArea.left(), Y(d)), QPointF(kPlotArea.right(), Y(d)));
      painter.setPen(Qt::black);
      painter.drawText(QRectF(0, Y(d) - 9, kPlotArea.left() - 6, 18),
                       Qt::AlignRight | Qt::AlignVCenter, Text(SignificantText(d, 6, sep_)));
    }
    if (q_.low < 0.0 && q_.high > 0.0) {
      painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
      painter.drawLine(QPointF(X(0), kPlotArea.top()), QPointF(X(0), kPlotArea.bottom()));
    }
  }

  // ΔQ of each interval: a bar from 0 to ΔQ spanning the interval's depths.
  void DrawContributions(QPainter& painter) const {
    // A station's ΔQ belongs to the interval down to the next entry, so the last station has no
    // bar. Comparing i + 1 also keeps an empty profile from wrapping the unsigned size.
    for (std::size_t i = 0; i + 1 < profile_.size(); ++i) {
      const Station& upper = profile_[i];
      if (!upper.dq_m3_day) continue;
      // A negative ΔQ ends left of the zero line and would give a rectangle of negative width;
      // normalized() swaps its sides.
      const QRectF bar = QRectF(QPointF(X(0), Y(upper.depth_m)),
                                QPointF(X(*upper.dq_m3_day), Y(profile_[i + 1].depth_m)))
                             .normalized();
      painter.setPen(QPen(QColor(70, 130, 180), 1));
      painter.setBrush(QColor(70, 130, 180, 60));
      painter.drawRect(bar);
      painter.setPen(QColor(30, 70, 120));
      // The text box runs 200 pixels past the bar, so a narrow bar still has room for its label.
      painter.drawText(
          bar.adjusted(4, 0, 200, 0), Qt::AlignLeft | Qt::AlignVCenter,
          Text("ΔQ = " + ValueWithUncertaintyText(upper.dq_m3_day, upper.u_dq_m3_day, sep_)));
    }
  }

  void DrawStations(QPainter& painter) const {
    // Stations without Q are skipped, and the line runs straight between their neighbours.
    QPainterPath line;
    bool started = false;
    for (const Station& s : profile_) {
      if (!s.q_m3_day) continue;
      const QPointF at(X(*s.q_m3_day), Y(s.depth_m));
      if (started) {
        line.lineTo(at);
      } else {
        line.moveTo(at);
        started = true;
      }
    }
    painter.setPen(QPen(QColor(200, 0, 0), 1.5));
    // The bar drawing leaves its brush set, and drawPath() would fill the line's outline with it.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    // A second pass, so that error bars and markers lie on top of the finished line.
    for (const Station& s : profile_) {
      if (!s.q_m3_day) continue;
      const double y = Y(s.depth_m);
      // Without an uncertainty the station gets its dot alone.
      if (s.u_q_m3_day) {
        const double left = X(*s.q_m3_day - 2.0 * *s.u_q_m3_day);
        const double right = X(*s.q_m3_day + 2.0 * *s.u_q_m3_day);
        painter.setPen(QPen(Qt::black, 1.5));
        painter.drawLine(QPointF(left, y), QPointF(right, y));
        painter.drawLine(QPointF(left, y - 5), QPointF(left, y + 5));
        painter.drawLine(QPointF(right, y - 5), QPointF(right, y + 5));
      }
      painter.setPen(QPen(QColor(200, 0, 0), 1.5));
      painter.setBrush(QColor(200, 0, 0));
      painter.drawEllipse(QPointF(X(*s.q_m3_day), y), 4, 4);
    }
  }

  void DrawTitles(QPainter& painter) const {
    painter.setPen(Qt::black);
    // The bold font stays set for the axis captions too, which is harmless only because the titles
    // are drawn last.
    QFont title = painter.font();
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(0, 10, kWidth, 24), Qt::AlignCenter,
                     Text("Профиль притока: Q по станциям (± 2u) и вклад интервалов ΔQ"));
    painter.drawText(QRectF(kPlotArea.left(), kHeight - 40, kPlotArea.width(), 24), Qt::AlignCenter,
                     Text("Дебит Q, м³/сут"));
    painter.save();
    // Moves the origin to the middle of the left margin and turns it, so the caption reads upward,
    // centred on the plot's height.
    painter.translate(22, kPlotArea.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-150, -12, 300, 24), Qt::AlignCenter, Text("Глубина, м"));
    painter.restore();
  }

  // Held by reference: the vector must outlive the chart.
  const std::vector<Station>& profile_;
  char sep_;
  Range depth_{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  // Starting from 0 to 0 keeps zero on the flow axis, where the bars begin.
  Range q_{0.0, 0.0};
};

}  // namespace

void PaintProfileChart(QPainter& painter, const QRectF& area, const std::vector<Station>& profile,
                       char decimal_separator) {
  // Draw() changes the font, pens and render hint; the save and restore pair hides that from the
  // caller. The two axes scale separately, so an area of other proportions stretches the chart.
  painter.save();
  painter.translate(area.topLeft());
  painter.scale(area.width() / kWidth, area.height() / kHeight);
  ProfileChart(profile, decimal_separator).Draw(painter);
  painter.restore();
}

}  // namespace znt
