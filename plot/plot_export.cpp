/*
 * Renders a calibration plot to PNG, SVG or PDF bytes, writes such bytes to a file, or draws the
 * plot as vectors into a caller's painter. Each path ends in CalibrationPlot::toPainter() with a
 * QCPPainter; what differs is the device behind it: an image, a PDF writer, an SVG generator or a
 * recorded picture. Saving takes the format from the extension, renders the whole picture in
 * memory and only then replaces the file. The functions that build their own plot check for a
 * QApplication before constructing it.
 */
#include "plot/plot_export.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPicture>
#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/atomic_file.h"
#include "errors/operator_error.h"
#include "plot/calibration_plot.h"

#if defined(ZNT_HAVE_SVG)
#include <QSvgGenerator>
#endif

namespace znt {
namespace {

std::string Lower(std::string text) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which the
  // bytes of a UTF-8 extension can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The plot is a widget: without a widget application Qt would end the process.
void RequireWidgetApplication() {
  // The cast gives null both when there is no application at all and when it is not a widget one.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    throw std::logic_error("the calibration plot is drawn by a widget: it needs a QApplication");
  }
}

// Vector drawing: no cached pixmaps, cosmetic pens kept as they are.
void UseVectorMode(QCPPainter& painter) {
  // Each call switches one flag on, so the second mode adds to the first.
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
}

QByteArray RenderPng(CalibrationPlot& plot, QSize size, double pixel_ratio) {
  QImage image(QSize(qRound(size.width() * pixel_ratio), qRound(size.height() * pixel_ratio)),
               QImage::Format_ARGB32_Premultiplied);
  // Set before painting, so that the plot is laid out in logical pixels: 800 × 600 at ratio 2
  // fills an image of 1600 × 1200.
  image.setDevicePixelRatio(pixel_ratio);
  image.fill(Qt::white);
  {
    // The inner scope ends the painter before the image is changed and saved.
    QCPPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    plot.toPainter(&painter, size.width(), size.height());
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Rendered at the ratio, shown at the size: the PNG says so by its resolution.
  image.setDotsPerMeterX(qRound(pixel_ratio * 96.0 / 0.0254));
  // 96 dpi is about 3780 dots per metre; ratio 2 gives 7559.
  image.setDotsPerMeterY(qRound(pixel_ratio * 96.0 / 0.0254));
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray RenderPdf(CalibrationPlot& plot, QSize size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setCreator(QStringLiteral("zNT"));
  // ExactMatch keeps the requested size from being snapped to a nearby standard page.
  writer.setPageLayout(
      QPageLayout(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch),
                  QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QCPPainter painter(&writer);
  UseVectorMode(painter);
  // The writer's own units are much finer than points, so the window maps `size` onto the full
  // page; without it the plot would fill only a corner.
  painter.setWindow(QRect(QPoint(0, 0), size));
  plot.toPainter(&painter, size.width(), size.height());
  // Ending here writes the closing part of the document. Left to the destructor, that would happen
  // after the return value is formed.
  painter.end();
  return bytes;
}

QByteArray RenderSvg(CalibrationPlot& plot, QSize size) {
#if defined(ZNT_HAVE_SVG)
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setTitle(QStringLiteral("zNT"));
  QCPPainter painter(&generator);
  UseVectorMode(painter);
  plot.toPainter(&painter, size.width(), size.height());
  // As for PDF, the output must be finished before `bytes` is returned.
  painter.end();
  return bytes;
#else
  (void)plot;
  (void)size;
  throw OperatorError("this build of zNT cannot write SVG pictures; use .png or .pdf",
                      "Эта сборка zNT не пишет рисунки SVG; выберите .png или .pdf.");
#endif
}

}  // namespace

std::optional<PlotFormat> PlotFormatOfPath(const std::filesystem::path& file) {
  const std::string extension = Lower(file.extension().u8string());
  if (extension == ".png") return PlotFormat::kPng;
  if (extension == ".svg") return PlotFormat::kSvg;
  if (extension == ".pdf") return PlotFormat::kPdf;
  return std::nullopt;
}

bool SvgAvailable() {
#if defined(ZNT_HAVE_SVG)
  return true;
#else
  return false;
#endif
}

void DrawCalibrationPlot(QPainter& painter, const QRectF& target, const CalibrationSeries& series,
                         const QLocale& locale, double units_per_pixel) {
  // Written as a negation so that a NaN scale is refused too.
  if (!(units_per_pixel > 0.0) || target.isEmpty()) return;
  RequireWidgetApplication();
  // A target 480 points wide at 0.75 units per pixel is laid out as 640 pixels.
  const QSize size(qRound(target.width() / units_per_pixel),
                   qRound(target.height() / units_per_pixel));
  CalibrationPlot plot;
  plot.SetNumberLocale(locale);
  plot.resize(size);
  plot.SetSeries(series);
  // Recorded as drawing commands and played into the caller's painter: the plot library
  // draws only through its own painter class, on a device of its own.
  QPicture picture;
  {
    // The recorder has to end before the picture can be played, hence the scope.
    QCPPainter recorder(&picture);
    UseVectorMode(recorder);
    plot.toPainter(&recorder, size.width(), size.height());
  }
  painter.save();
  painter.translate(target.topLeft());
  // Playing a picture scales it by the device's resolution over 96 dpi itself.
  const QPaintDevice* device = painter.device();
  const double played_x = device != nullptr ? device->logicalDpiX() / 96.0 : 1.0;
  const double played_y = device != nullptr ? device->logicalDpiY() / 96.0 : 1.0;
  // Dividing by the played factor cancels the picture's own scaling. On a 1200 dpi device that
  // factor is 12.5: a 4800-unit target for 640 pixels gets 4800 / 640 / 12.5 = 0.6, and playing
  // brings it to the needed 7.5.
  painter.scale(target.width() / size.width() / played_x,
                target.height() / size.height() / played_y);
  // In scaled coordinates this rectangle is exactly the target; intersecting keeps the caller's
  // own clip in force.
  painter.setClipRect(QRectF(0, 0, size.width() * played_x, size.height() * played_y),
                      Qt::IntersectClip);
  painter.drawPicture(0, 0, picture);
  painter.restore();
}

QByteArray RenderPlot(CalibrationPlot& plot, PlotFormat format, QSize size, double pixel_ratio) {
  switch (format) {
    case PlotFormat::kPng:
      return RenderPng(plot, size, pixel_ratio);
    case PlotFormat::kSvg:
      return RenderSvg(plot, size);
    case PlotFormat::kPdf:
      return RenderPdf(plot, size);
  }
  return {};
}

void SavePlotFile(CalibrationPlot& plot, const std::filesystem::path& file, QSize size,
                  double pixel_ratio) {
  const std::optional<PlotFormat> format = PlotFormatOfPath(file);
  if (!format) {
    throw OperatorError(
        "the plot is written as .png, .svg or .pdf, not \"" + file.u8string() + "\"",
        "График сохраняется в файл .png, .svg или .pdf, а не «" + file.u8string() + "».");
  }
  // Outside the try block: a refusal to write SVG keeps its own message, and the file has not been
  // touched yet.
  const QByteArray bytes = RenderPlot(plot, *format, size, pixel_ratio);
  try {
    WriteBytesReplacing(
        file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const OperatorError& error) {
    // Only the Russian text gains the file name; what() passes on unchanged.
    throw OperatorError(error.what(),
                        "Не удалось записать график «" + file.u8string() + "»: " + error.Russian());
  }
}

void SaveCalibrationPlot(const CalibrationSeries& series, const std::filesystem::path& file,
                         QSize size, double pixel_ratio, const QLocale& locale) {
  RequireWidgetApplication();
  CalibrationPlot plot;
  plot.SetNumberLocale(locale);
  plot.resize(size);
  plot.SetSeries(series);
  SavePlotFile(plot, file, size, pixel_ratio);
}

}  // namespace znt
