#pragma once

#include <QByteArray>
#include <QLocale>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <filesystem>
#include <optional>

#include "plot/calibration_series.h"

namespace znt {

class CalibrationPlot;

enum class PlotFormat { kPng, kSvg, kPdf };

// The format a file's extension names (.png, .svg, .pdf, any case); nullopt otherwise.
std::optional<PlotFormat> PlotFormatOfPath(const std::filesystem::path& file);
// False where the build has no SVG writer (a Qt without Qt Svg).
bool SvgAvailable();

// The plot of `series` drawn into `target` of any painter, as vector drawing (lines, text
// and shapes, so a PDF or SVG page stays sharp): laid out as a plot of target's size divided
// by `units_per_pixel` pixels (a painter in points on a page: 0.75), scaled to fill target.
void DrawCalibrationPlot(QPainter& painter, const QRectF& target, const CalibrationSeries& series,
                         const QLocale& locale, double units_per_pixel = 1.0);

// The picture of `plot` as it is in view, `size` in pixels (the page in points for PDF):
// PNG at `pixel_ratio` device pixels per pixel, SVG and PDF as vector drawing. Throws
// OperatorError for SVG where SvgAvailable() is false.
QByteArray RenderPlot(CalibrationPlot& plot, PlotFormat format, QSize size, double pixel_ratio);

// A plot of `series` (whole view) written to `file` in the format of its extension, replaced
// in one step. Throws OperatorError for an unknown extension or a file that cannot be
// written.
void SaveCalibrationPlot(const CalibrationSeries& series, const std::filesystem::path& file,
                         QSize size, double pixel_ratio, const QLocale& locale);
// The same for the plot in view.
void SavePlotFile(CalibrationPlot& plot, const std::filesystem::path& file, QSize size,
                  double pixel_ratio);

}  // namespace znt
