// The plot written as PNG, SVG and PDF and read back: the PNG's size at a pixel ratio, the
// SVG parsed as XML, the PDF's text and page through poppler's tools; and the same plot on
// a page of another painter.
#include "plot/plot_export.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <string>

#include "analysis/table_analysis.h"
#include "errors/operator_error.h"
#include "plot_fixtures.h"
#include "support/test_support.h"
#include "widget_application.h"

namespace znt {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WorkedExampleWithLeftOut;

CalibrationSeries WorkedSeries() {
  return BuildCalibrationSeries(AnalyzeTable(WorkedExampleWithLeftOut(), {}), {});
}

const QLocale kRussian(QLocale::Russian, QLocale::Russia);

// The output of a poppler tool, or nullopt when it is not installed (it is on Linux, from
// scripts/install-deps.sh; not under Wine).
std::optional<QString> RunTool(const QString& tool, const QStringList& arguments) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) return std::nullopt;
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The colours on a grid of pixels: a plot has points, lines and bands in several.
int DistinctColours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

QString PathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.u8string());
}

TEST(PlotExport, PngHasTheSizeTimesThePixelRatio) {
  TempDir dir;
  const std::filesystem::path file = dir.Path() / "plot.png";
  SaveCalibrationPlot(WorkedSeries(), file, QSize(640, 400), 2.0, kRussian);
  QImage image;
  ASSERT_TRUE(image.load(PathText(file)));
  EXPECT_EQ(image.size(), QSize(1280, 800));
  EXPECT_GE(DistinctColours(image), 4);
}

TEST(PlotExport, SvgIsWellFormedWithTheTexts) {
  if (!SvgAvailable()) GTEST_SKIP() << "this build has no SVG writer";
  TempDir dir;
  const std::filesystem::path file = dir.Path() / "plot.SVG";
  SaveCalibrationPlot(WorkedSeries(), file, QSize(640, 400), 1.0, kRussian);
  const QByteArray bytes = QByteArray::fromStdString(ReadFileBytes(file));
  QXmlStreamReader xml(bytes);
  QString texts;
  int elements = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement) {
      ++elements;
      if (elements == 1) {
        EXPECT_EQ(xml.name(), QStringLiteral("svg"));
        EXPECT_EQ(xml.attributes().value(QStringLiteral("viewBox")), QStringLiteral("0 0 640 400"));
      }
      // A text may come in runs, one per script (Latin, Cyrillic).
      if (xml.name() == QStringLiteral("text")) texts += xml.readElementText();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Vпот = 2,57 ± 0,47 м/ч"))) << texts.toStdString();
  EXPECT_TRUE(texts.contains(QString::fromUtf8("V, м/ч")));
}

TEST(PlotExport, PdfIsAVectorPageWithTheTexts) {
  TempDir dir;
  const std::filesystem::path file = dir.Path() / "plot.pdf";
  SaveCalibrationPlot(WorkedSeries(), file, QSize(640, 400), 1.0, kRussian);
  const std::string bytes = ReadFileBytes(file);
  ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
  const std::optional<QString> info = RunTool(QStringLiteral("pdfinfo"), {PathText(file)});
  if (!info) GTEST_SKIP() << "poppler-utils are not installed";
  EXPECT_TRUE(info->contains(QStringLiteral("640 x 400 pts"))) << info->toStdString();
  const QString text = *RunTool(QStringLiteral("pdftotext"), {PathText(file), QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QString::fromUtf8("Vпот = 2,57 ± 0,47 м/ч"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("V, м/ч")));
  // Rendered by another program, the page shows the plot.
  RunTool(
      QStringLiteral("pdftoppm"),
      QStringList{QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("48"),
                  QStringLiteral("-singlefile"), PathText(file), PathText(dir.Path() / "page")});
  QImage page;
  ASSERT_TRUE(page.load(PathText(dir.Path() / "page.png")));
  EXPECT_EQ(page.size(), QSize(427, 267));
  EXPECT_GE(DistinctColours(page), 4);
}

TEST(PlotExport, DrawsOnAnotherPaintersPage) {
  TempDir dir;
  const std::filesystem::path file = dir.Path() / "page.pdf";
  {
    QPdfWriter writer(PathText(file));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(1200);
    QPainter painter(&writer);
    // Half the page's width, laid out as a plot of 96 pixels per inch.
    const double units_per_pixel = 1200.0 / 96.0;
    DrawCalibrationPlot(painter, QRectF(600, 600, 4800, 3000), WorkedSeries(), kRussian,
                        units_per_pixel);
  }
  const std::optional<QString> text =
      RunTool(QStringLiteral("pdftotext"), {PathText(file), QStringLiteral("-")});
  if (!text) GTEST_SKIP() << "poppler-utils are not installed";
  EXPECT_TRUE(text->contains(QString::fromUtf8("Vпот = 2,57 ± 0,47 м/ч"))) << text->toStdString();
  EXPECT_TRUE(text->contains(QString::fromUtf8("V, м/ч")));
}

TEST(PlotExport, AnUnknownExtensionIsRefusedAndNothingIsWritten) {
  TempDir dir;
  const std::filesystem::path file = dir.Path() / "plot.bmp";
  try {
    SaveCalibrationPlot(WorkedSeries(), file, QSize(100, 100), 1.0, kRussian);
    FAIL() << "no error";
  } catch (const OperatorError& error) {
    EXPECT_NE(std::string(error.what()).find(".png, .svg or .pdf"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(PlotExport, AFileThatCannotBeWrittenIsToldInRussianWithItsReason) {
  TempDir dir;
  const std::filesystem::path file = dir.Path() / "no such folder" / "plot.png";
  try {
    SaveCalibrationPlot(WorkedSeries(), file, QSize(100, 100), 1.0, kRussian);
    FAIL() << "no error";
  } catch (const OperatorError& error) {
    const std::string russian = error.Russian();
    EXPECT_NE(russian.find("Не удалось записать график"), std::string::npos) << russian;
    // The system's reason is Russian too: no English text of the failure inside.
    EXPECT_EQ(russian.find(error.what()), std::string::npos) << russian;
  }
}

}  // namespace
}  // namespace znt
