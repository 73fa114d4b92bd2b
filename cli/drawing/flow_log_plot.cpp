/*
 * Draws a flow-log result as tracks side by side over a common depth axis and writes the picture
 * as SVG, PDF or PNG. A chart object is built first: its constructor gathers the value ranges and
 * lays out the tracks, and drawing only reads them, so the same drawing code serves each format.
 * Values become horizontal positions through X and depths become vertical ones through Y. The
 * chart holds the result by reference, so the result must outlive it. The coordinates belong to a
 * fixed frame of 1000 by 800 units, which becomes pixels or points depending on the format.
 */
#include "cli/drawing/flow_log_plot.h"

#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#ifdef ZNT_HAVE_SVG
#include <QSvgGenerator>
#endif
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/analysis_text.h"
#include "errors/operator_error.h"
#include "plot/plot_style.h"

namespace znt::cli {
namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
// The tracks lie between x 80 and 980 and y 70 and 750. The margins hold the depth labels on the
// left, the titles above and the value labels below.
constexpr double kTop = 70;
constexpr double kBottom = kHeight - 50;
constexpr double kLeft = 80;
constexpr double kRight = kWidth - 20;
constexpr double kGap = 24;

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
QString Number(double value) { return Text(SignificantText(value, 6, '.')); }

// About `count` round steps (1, 2 or 5 times a power of ten) over [low, high].
double TickStep(double low, double high, double count) {
  // Needs high above low, which Range::Pad provides; otherwise the logarithm has no finite value.
  // For 995 to 1105 and a count of 10, raw is 11 and power is 10; the factor 1 gives 10, which is
  // too small, so the step is 20.
  const double raw = (high - low) / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= raw) return factor * power;
  }
  // Reached when raw is more than five times the power: a raw step of 7 becomes 10.
  return 10.0 * power;
}

// Starts inverted, so the first value included sets both ends, and low <= high tells whether there
// was one.
struct Range {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void Include(double value) {
    // A NaN or an infinity would spoil every position computed from the range.
    if (!std::isfinite(value)) return;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  // An empty range becomes [-1, 1] or a width around its one value; 5 % margins each side.
  void Pad() {
    if (!(low <= high)) low = -1.0, high = 1.0;
    if (high - low <= 0.0) {
      // A single value of 200 gets a half-width of 10, then a margin of 1, and ends as 189 to 211.
      // The floor of 0.5 keeps a width when the value is 0.
      const double half = std::max(std::fabs(low) * 0.05, 0.5);
      low -= half;
      high += half;
    }
    const double margin = (high - low) * 0.05;
    low -= margin;
    high += margin;
  }
};

class FlowLogChart {
 public:
  explicit FlowLogChart(const FlowLogResult& result) : result_(result) {
    const FlowProfile& profile = result.profile;
    depth_.Include(profile.top);
    depth_.Include(profile.base);
    depth_.Pad();
    for (const FlowPass& pass : result.passes) {
      for (std::size_t i = 0; i < pass.depth.size() && i < pass.value.size(); ++i) {
        // Readings outside the profile's depths do not stretch the scale. A NaN depth fails both
        // comparisons and is left out too.
        if (pass.depth[i] >= profile.top && pass.depth[i] <= profile.base) {
          spinner_.Include(pass.value[i]);
        }
      }
    }
    with_rates_ = false;
    for (const FlowBin& bin : profile.bins) {
      if (bin.vpot) {
        // Both ends of the uncertainty band are included, so the band fits in the track; a missing
        // u counts as 0.
        vpot_.Include(*bin.vpot - bin.u.value_or(0.0));
        vpot_.Include(*bin.vpot + bin.u.value_or(0.0));
      }
      if (bin.q) {
        q_.Include(*bin.q - bin.u_q.value_or(0.0));
        q_.Include(*bin.q + bin.u_q.value_or(0.0));
      }
    }
    // The zone bars share this track with the bins, so their rates widen its range too.
    for (const FlowZone& zone : profile.zones) {
      if (zone.q) q_.Include(*zone.q);
    }
    // Must come before q_.Pad(), which gives even an empty range finite ends; after it the test
    // would hold for any result.
    with_rates_ = q_.low <= q_.high;
    spinner_.Pad();
    vpot_.Pad();
    q_.Pad();
    const int tracks = with_rates_ ? 3 : 2;
    // Three tracks are 284 wide each, (900 - 48) / 3; two are 438 wide, (900 - 24) / 2.
    const double width = (kRight - kLeft - kGap * (tracks - 1)) / tracks;
    for (int i = 0; i < tracks; ++i) {
      const double left = kLeft + i * (width + kGap);
      tracks_.emplace_back(left, kTop, width, kBottom - kTop);
    }
  }

  // Later items cover earlier ones, so the background and the depth grid go first and the curves
  // of each track follow its frame and value grid.
  void Draw(QPainter& painter) const {
    painter.fillRect(QRectF(0, 0, kWidth, kHeight), Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    DrawDepthGrid(painter);
    DrawTrack(painter, tracks_[0], spinner_, "Вертушка, " + ValueUnit());
    DrawSpinner(painter, tracks_[0]);
    DrawTrack(painter, tracks_[1], vpot_, "Vпот ± u, м/ч");
    DrawVelocity(painter, tracks_[1]);
    if (with_rates_) {
      DrawTrack(painter, tracks_[2], q_, "Q ± u, м³/сут");
      DrawRates(painter, tracks_[2]);
    }
    painter.setPen(Qt::black);
    QFont title = painter.font();
    title.setBold(true);
    title.setPixelSize(14);
    painter.setFont(title);
    painter.drawText(QRectF(0, 8, kWidth, 22), Qt::AlignCenter,
                     Text("Профиль притока по глубине: " + std::to_string(result_.passes.size()) +
                          " проход(ов), шаг " + SignificantText(result_.profile.step, 6, '.') +
                          " " + result_.names.index_unit));
  }

 private:
  std::string ValueUnit() const {
    return result_.names.value_unit.empty() ? std::string("показания") : result_.names.value_unit;
  }
  // Maps the low end to the left edge and the high end to the right. The range must be padded, or
  // the division could be by zero.
  static double X(const QRectF& track, const Range& range, double value) {
    return track.left() + (value - range.low) / (range.high - range.low) * track.width();
  }
  // Depth grows downwards: with a range of 995 to 1105, depth 1050 is halfway and lands at 410.
  double Y(double depth) const {
    return kTop + (depth - depth_.low) / (depth_.high - depth_.low) * (kBottom - kTop);
  }

  void DrawDepthGrid(QPainter& painter) const {
    const double step = TickStep(depth_.low, depth_.high, 10.0);
    // The first line is the first multiple of the step inside the range: from 995 with step 20 it
    // is 1000, then 1020 and so on.
    for (double d = std::ceil(depth_.low / step) * step; d <= depth_.high; d += step) {
      painter.setPen(QPen(QColor(225, 225, 225), 1));
      for (const QRectF& track : tracks_) {
        painter.drawLine(QPointF(track.left(), Y(d)), QPointF(track.right(), Y(d)));
      }
      painter.setPen(Qt::black);
      painter.drawText(QRectF(0, Y(d) - 8, kLeft - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                       Number(d));
    }
    // The title is turned to read upwards along the axis. Without the restore, the shift and the
    // rotation would apply to everything drawn later.
    painter.save();
    painter.translate(16, (kTop + kBottom) / 2);
    painter.rotate(-90);
    painter.drawText(QRectF(-150, -10, 300, 20), Qt::AlignCenter,
                     Text("Глубина, " + result_.names.index_unit));
    painter.restore();
  }

  void DrawTrack(QPainter& painter, const QRectF& track, const Range& range,
                 const std::string& title) const {
    // Asks for fewer steps than the depth axis, as the labels stand side by side here and need
    // more room.
    const double step = TickStep(range.low, range.high, 4.0);
    for (double x = std::ceil(range.low / step) * step; x <= range.high; x += step) {
      const double at = X(track, range, x);
      painter.setPen(QPen(QColor(225, 225, 225), 1));
      painter.drawLine(QPointF(at, track.top()), QPointF(at, track.bottom()));
      painter.setPen(Qt::black);
      // Adding up steps can leave a tiny remainder where zero is meant, so a value below a
      // millionth of a step is labelled 0.
      painter.drawText(QRectF(at - 40, track.bottom() + 4, 80, 16), Qt::AlignCenter,
                       Number(std::fabs(x) < step / 1e6 ? 0.0 : x));
    }
    if (range.low < 0.0 && range.high > 0.0) {
      painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
      const double zero = X(track, range, 0.0);
      painter.drawLine(QPointF(zero, track.top()), QPointF(zero, track.bottom()));
    }
    painter.setPen(Qt::black);
    // With a brush left set, the rectangle would be filled and hide the grid.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(track);
    painter.drawText(QRectF(track.left(), track.top() - 24, track.width(), 20), Qt::AlignCenter,
                     Text(title));
  }

  void DrawSpinner(QPainter& painter, const QRectF& track) const {
    painter.save();
    // Readings outside the scaled depths or values are still in the line; the clip keeps them from
    // running over the neighbouring tracks.
    painter.setClipRect(track);
    for (std::size_t k = 0; k < result_.passes.size(); ++k) {
      const FlowPass& pass = result_.passes[k];
      // The colours repeat when there are more passes than colours.
      painter.setPen(QPen(kPassColours[k % kPassColours.size()], 1));
      QPolygonF line;
      // Draws the run gathered so far and starts a new one, so a NaN leaves a gap instead of a
      // straight line across it. A run of one point draws nothing.
      const auto flush = [&] {
        if (line.size() > 1) painter.drawPolyline(line);
        line.clear();
      };
      for (std::size_t i = 0; i < pass.depth.size() && i < pass.value.size(); ++i) {
        if (std::isnan(pass.value[i]) || std::isnan(pass.depth[i])) {
          flush();
          continue;
        }
        line << QPointF(X(track, spinner_, pass.value[i]), Y(pass.depth[i]));
      }
      // The last run has no NaN after it to end it.
      flush();
    }
    painter.restore();
  }

  // The band VPOT ± u over each bin with a velocity, the line through the bins' VPOT, and a
  // mark beside each bin flagged poor (orange) or few/flat (grey).
  void DrawVelocity(QPainter& painter, const QRectF& track) const {
    painter.save();
    painter.setClipRect(track);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 0, 0, 50));
    QPolygonF line;
    for (const FlowBin& bin : result_.profile.bins) {
      // A bin without a velocity adds no point, so the line joins its neighbours directly across
      // it.
      if (!bin.vpot) continue;
      const double u = bin.u.value_or(0.0);
      painter.drawRect(QRectF(QPointF(X(track, vpot_, *bin.vpot - u), Y(bin.top)),
                              QPointF(X(track, vpot_, *bin.vpot + u), Y(bin.base))));
      line << QPointF(X(track, vpot_, *bin.vpot), Y(bin.depth));
    }
    painter.setPen(QPen(QColor(200, 0, 0), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
    // A second loop, so that the marks lie over the bands and the line. Bins without a velocity
    // are marked here as well.
    for (const FlowBin& bin : result_.profile.bins) {
      if (bin.flag == BinFlag::kOk) continue;
      const QColor colour =
          bin.flag == BinFlag::kPoor ? QColor(255, 140, 0) : QColor(150, 150, 150);
      painter.fillRect(
          QRectF(QPointF(track.right() - 8, Y(bin.top)), QPointF(track.right(), Y(bin.base))),
          colour);
    }
    painter.restore();
  }

  // Q ± u of the bins, each zone's Q as a bar over its depths, and ΔQ beside each interval.
  void DrawRates(QPainter& painter, const QRectF& track) const {
    painter.save();
    painter.setClipRect(track);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 90, 200, 50));
    QPolygonF line;
    for (const FlowBin& bin : result_.profile.bins) {
      if (!bin.q) continue;
      const double u = bin.u_q.value_or(0.0);
      painter.drawRect(QRectF(QPointF(X(track, q_, *bin.q - u), Y(bin.top)),
                              QPointF(X(track, q_, *bin.q + u), Y(bin.base))));
      line << QPointF(X(track, q_, *bin.q), Y(bin.depth));
    }
    painter.setPen(QPen(QColor(0, 90, 200), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
    for (const FlowZone& zone : result_.profile.zones) {
      // The shading comes before the test of the zone's rate, so a zone without one still shows
      // its depths.
      painter.fillRect(
          QRectF(QPointF(track.left(), Y(zone.top)), QPointF(track.right(), Y(zone.base))),
          QColor(0, 160, 0, 30));
      if (!zone.q) continue;
      painter.setPen(QPen(QColor(0, 120, 0), 3));
      const double x = X(track, q_, *zone.q);
      painter.drawLine(QPointF(x, Y(zone.top)), QPointF(x, Y(zone.base)));
    }
    painter.setPen(QColor(0, 90, 0));
    for (const FlowContribution& c : result_.profile.contributions) {
      if (!c.dq) continue;
      // The label is centred on the middle of the interval between the two zones' facing edges or
      // whatever depths the contribution spans.
      const double y = (Y(c.top) + Y(c.base)) / 2.0;
      painter.drawText(QRectF(track.left() + 4, y - 9, track.width() - 8, 18),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       Text("ΔQ = " + ValueWithUncertaintyText(c.dq, c.u, '.')));
    }
    painter.restore();
  }

  const FlowLogResult& result_;
  Range depth_;
  Range spinner_;
  Range vpot_;
  Range q_;
  bool with_rates_ = false;
  std::vector<QRectF> tracks_;
};

std::string LowerExtension(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

void WriteFlowLogPlot(const FlowLogResult& result, const std::filesystem::path& file,
                      const std::filesystem::path& format_of) {
  const FlowLogChart chart(result);
  const QString name = QString::fromStdString(file.u8string());
  const std::string extension = LowerExtension(format_of);
  const OperatorError failure("cannot write the plot " + format_of.u8string(),
                              "не удается записать график " + format_of.u8string());
  if (extension == ".svg") {
#ifndef ZNT_HAVE_SVG
    throw OperatorError("this zntcli was built without SVG support; " +
                            std::string(failure.what()) + " (a .png or .pdf file can be written)",
                        "эта сборка zntcli не умеет писать SVG; график " + format_of.u8string() +
                            " не записан (файл .png или .pdf записать можно)");
#else
    QSvgGenerator svg;
    svg.setFileName(name);
    svg.setSize(QSize(kWidth, kHeight));
    svg.setViewBox(QRect(0, 0, kWidth, kHeight));
    svg.setTitle(QStringLiteral("Flow profile over depth"));
    QPainter painter;
    // Calling begin and end explicitly lets both results be checked. The painter is declared after
    // its device, so it is destroyed first.
    if (!painter.begin(&svg)) throw failure;
    chart.Draw(painter);
    if (!painter.end()) throw failure;
    return;
#endif
  }
  if (extension == ".pdf") {
    QPdfWriter pdf(name);
    // At 72 dots per inch one drawing unit is one point, so the frame fills the page of 1000 by
    // 800 points exactly. Page size and margins are set before painting begins, so that they apply
    // to the first page.
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(kWidth, kHeight), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(QStringLiteral("Flow profile over depth"));
    QPainter painter;
    if (!painter.begin(&pdf)) throw failure;
    chart.Draw(painter);
    if (!painter.end()) throw failure;
    return;
  }
  // The new image's pixels are uninitialised; Draw fills the whole frame with white before
  // anything else.
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    chart.Draw(painter);
  }
  // The format is named explicitly, so the extension of the output file has no say in it.
  if (!image.save(name, "PNG")) throw failure;
}

}  // namespace znt::cli
