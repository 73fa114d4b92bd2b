/*
 * Draws a station profile into a picture file, as SVG or PNG. The extension alone picks the
 * format, and both branches hand a painter to the same PaintProfileChart with the same rectangle,
 * so the two formats share one layout. A build without ZNT_HAVE_SVG refuses an .svg name before
 * drawing anything.
 */
#include "cli/drawing/profile_plot.h"

#include <QImage>
#include <QPainter>
#ifdef ZNT_HAVE_SVG
#include <QSvgGenerator>
#endif
#include <algorithm>
#include <cctype>
#include <string>

#include "errors/operator_error.h"
#include "report/profile_chart.h"

namespace znt::cli {
namespace {

[[noreturn]] void ThrowNotWritten(const std::filesystem::path& file) {
  throw OperatorError("cannot write the plot " + file.u8string(),
                      "не удается записать график " + file.u8string());
}

constexpr int kWidth = kProfileChartWidth;
constexpr int kHeight = kProfileChartHeight;

// Ignores case, so "Q.SVG" counts as SVG. The unsigned char parameter matters: std::tolower is
// undefined for negative values.
bool IsSvg(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".svg";
}

}  // namespace

void WriteProfilePlot(const std::vector<Station>& profile, const std::filesystem::path& file) {
  const QString name = QString::fromStdString(file.u8string());
  if (IsSvg(file)) {
#ifndef ZNT_HAVE_SVG
    throw OperatorError("this zntcli was built without SVG support; cannot write the plot " +
                            file.u8string() + " (a .png file can be written)",
                        "эта сборка zntcli не умеет писать SVG; график " + file.u8string() +
                            " не записан (файл .png записать можно)");
#else
    QSvgGenerator svg;
    svg.setFileName(name);
    svg.setSize(QSize(kWidth, kHeight));
    // A view box equal to the size makes one chart unit one pixel.
    svg.setViewBox(QRect(0, 0, kWidth, kHeight));
    svg.setTitle(QStringLiteral("Flow profile"));
    QPainter painter;
    // Starting the painter opens the file, so a path that cannot be written shows here.
    if (!painter.begin(&svg)) ThrowNotWritten(file);
    PaintProfileChart(painter, QRectF(0, 0, kWidth, kHeight), profile, '.');
    painter.end();
    return;
#endif
  }
  // The painter's block ends before the save, so that painting is finished when the image is
  // encoded.
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    PaintProfileChart(painter, QRectF(0, 0, kWidth, kHeight), profile, '.');
  }
  // The format is named explicitly: "q.dat" also receives PNG data.
  if (!image.save(name, "PNG")) ThrowNotWritten(file);
}

}  // namespace znt::cli
