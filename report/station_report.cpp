/*
 * Turns a station's data into the ordered blocks of its report and the document around them.
 * StationReportBlocks calls the Add functions in reading order, and they append to the same list:
 * header, points, numbers, plot, closing line. Numbers in the text blocks become strings here,
 * with the separator taken from the context, while the plot is only prepared and gets drawn when
 * its block is painted. StationReport adds the foot's title and the table's path.
 */
#include "report/station_report.h"

#include <QLocale>
#include <QPainter>
#include <utility>

#include "analysis/analysis_summary.h"
#include "analysis/analysis_text.h"
#include "plot/calibration_series.h"
#include "plot/plot_export.h"
#include "report/report_blocks.h"
#include "report/report_style.h"
#include "report/station_points_table.h"
#include "znt_version.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

using Rows = std::vector<std::pair<QString, QString>>;

constexpr double kLabelShare = 0.25;       // of the width, for the names of the numbers
// At 1780 units wide the plot is about 1210 high, less than half of the 2670 units above the foot.
constexpr double kPlotHeightShare = 0.68;  // of the page's width
// AnalysisSummary's sections, in its order (the rate and its inputs only with a pipe).
constexpr std::size_t kVelocitySection = 0;
// These are positions in the summary, not the printed order: AddNumbers prints the line, section
// 1, before the velocity, section 0.
constexpr std::size_t kLineSection = 1;
constexpr std::size_t kBranchesSection = 2;
constexpr std::size_t kRateSection = 3;
constexpr std::size_t kInputsSection = 4;
// The plot is laid out as on a screen of 96 pixels per inch: a pixel is 25.4 / 96 mm.
constexpr double kUnitsPerScreenPixel = 25.4 / 96.0 * kUnitsPerMm;

void AddTitle(ReportBlocks& blocks, const QString& title, const QString& subtitle) {
  TextBlockStyle big;
  big.font = ReportFont(kTitlePoints, true);
  big.alignment = Qt::AlignHCenter;
  blocks.push_back(TextBlock(title, big));
  TextBlockStyle small;
  small.font = ReportFont(kBodyPoints);
  small.alignment = Qt::AlignHCenter;
  small.space_after = 30.0;
  blocks.push_back(TextBlock(subtitle, small));
}

void AddHeader(ReportBlocks& blocks, const StationReportData& data, const ReportContext& context) {
  const StationDescription& s = data.station;
  const char sep = context.decimal_separator;
  AddTitle(blocks, U("ОТЧЕТ ПО СТАНЦИИ"),
           U("Скорость потока флюида по данным механической расходометрии"));
  // An empty value keeps its row: FieldsBlock draws a dotted line there to be filled in by hand.
  // An unset depth is passed as an empty string, without its unit.
  Rows rows = {
      {U("Скважина"), U(s.well)},
      {U("Месторождение"), U(s.field)},
      {U("Глубина станции"), s.depth_m ? U(StoredValueText(s.depth_m, sep) + " м") : QString()},
      {U("Дата исследования"), U(s.survey_date)},
      {U("Инженер"), U(s.engineer)},
      {U("Папка"), U(data.folder.u8string())},
  };
  // Unlike the rows above, a missing note leaves no line behind.
  if (!s.note.empty()) rows.emplace_back(U("Примечание"), U(s.note));
  rows.emplace_back(U("Программа"), U(ProgramNameAndVersion()));
  rows.emplace_back(U("Дата отчета"), U(context.report_date));
  // One block for all rows, so the header is not split between pages.
  blocks.push_back(FieldsBlock(std::move(rows), kLabelShare));
}

// A section of the analysis window's numbers: name, then value and unit.
std::shared_ptr<const ReportBlock> SectionBlock(const SummarySection& section) {
  Rows rows;
  for (const SummaryRow& row : section.rows) {
    rows.emplace_back(U(row.name), U(row.unit.empty() ? row.value : row.value + " " + row.unit));
  }
  return FieldsBlock(std::move(rows), kLabelShare);
}

std::shared_ptr<const ReportBlock> ResultLine(const std::string& text) {
  TextBlockStyle bold;
  bold.font = ReportFont(kBodyPoints, true);
  bold.space_after = 10.0;
  return TextBlock(U(text), bold);
}

// The line, the velocity, the two branches when the description asks for them, and the
// flow rate with its inputs: the analysis window's sections, with its digits.
void AddNumbers(ReportBlocks& blocks, const StationReportData& data, char sep) {
  const TableAnalysis& analysis = data.analysis;
  const std::vector<SummarySection> sections = AnalysisSummary(analysis, sep);
  const auto section = [&sections](std::size_t index) -> const SummarySection& {
    // at() throws when the summary has fewer sections than the index needs.
    return sections.at(index);
  };
  blocks.push_back(HeadingBlock(U(section(kLineSection).title)));
  blocks.push_back(SectionBlock(section(kLineSection)));
  blocks.push_back(HeadingBlock(U(section(kVelocitySection).title)));
  blocks.push_back(ResultLine(VelocityResultText(analysis.vpot, sep)));
  blocks.push_back(SectionBlock(section(kVelocitySection)));
  if (data.station.two_branches) {
    blocks.push_back(HeadingBlock(U(section(kBranchesSection).title)));
    blocks.push_back(ResultLine(BranchesResultText(analysis.branches, sep)));
    blocks.push_back(SectionBlock(section(kBranchesSection)));
  }
  blocks.push_back(HeadingBlock(U("Дебит")));
  // Without a pipe the summary has no sections 3 and 4, so the return must come before they are
  // asked for; the reader gets a sentence under the heading instead.
  if (!analysis.rate || !analysis.pipe) {
    blocks.push_back(
        ParagraphBlock(U("Дебит не вычислен: в описании станции не задан внутренний диаметр ID.")));
    return;
  }
  blocks.push_back(SectionBlock(section(kInputsSection)));
  blocks.push_back(SectionBlock(section(kRateSection)));
  // A rate problem is added below the numbers, not in place of them.
  if (!data.rate_problem.empty()) blocks.push_back(ParagraphBlock(U(data.rate_problem)));
}

// Numbers on the plot's axes with the report's decimal separator, without group separators.
QLocale NumberLocale(char sep) {
  // A comma picks the Russian locale, which writes 1.5 as 1,5; other separators get the C locale
  // and its point. Without group separators 1000 stays 1000.
  QLocale locale = sep == ',' ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

// The engineer's plot across the page: the points, the line and −VPOT with its band above,
// the studentized residuals below.
void AddPlot(ReportBlocks& blocks, const StationReportData& data, char sep) {
  SeriesOptions options;
  options.two_branches = data.station.two_branches;
  options.value_unit = data.station.value_unit;
  options.decimal_separator = sep;
  const CalibrationSeries series = BuildCalibrationSeries(data.analysis, options);
  const QLocale locale = NumberLocale(sep);
  blocks.push_back(HeadingBlock(U("График")));
  // The lambda holds copies of the series and the locale, because it runs when the block is
  // painted, after this function's locals are gone.
  blocks.push_back(
      DrawingBlock(kPlotHeightShare, [series, locale](QPainter& painter, const QRectF& area) {
        // One screen pixel is about 2.65 units, so 1780 units of width are laid out like a plot of
        // some 673 pixels.
        DrawCalibrationPlot(painter, area, series, locale, kUnitsPerScreenPixel);
      }));
}

std::shared_ptr<const ReportBlock> ClosingLine(const StationReportData& data) {
  const std::string table = data.table_file.u8string();
  // An empty calculation date selects the wording that says the folder holds no dated journal.
  const std::string text = data.calculation_date.empty()
                               ? "Числа отчета — из таблицы " + table +
                                     "; журнала расчета !Res.txt с датой расчета в папке нет."
                               : "Числа отчета — из таблицы " + table + " по расчету от " +
                                     data.calculation_date + " (журнал !Res.txt).";
  TextBlockStyle style;
  style.font = ReportFont(kSmallPoints);
  style.space_before = 40.0;
  return TextBlock(U(text), style);
}

}  // namespace

// Adjacent literals are joined at compile time, so ZNT_VERSION has to be a string literal.
std::string ProgramNameAndVersion() { return "zNT " ZNT_VERSION; }

ReportBlocks StationReportBlocks(const StationReportData& data, const ReportContext& context) {
  const char sep = context.decimal_separator;
  ReportBlocks blocks;
  AddHeader(blocks, data, context);
  AddPointsTable(blocks, data, sep);
  AddNumbers(blocks, data, sep);
  AddPlot(blocks, data, sep);
  blocks.push_back(ClosingLine(data));
  return blocks;
}

ReportDocument StationReport(const StationReportData& data, const ReportContext& context) {
  ReportDocument document;
  document.blocks = StationReportBlocks(data, context);
  // WriteReportPdf refuses a target that is one of these files, which keeps the report from
  // replacing the table its numbers came from.
  document.tables = {data.table_file};
  document.title = U(ProgramNameAndVersion() + " — отчет по станции " + data.folder.u8string());
  return document;
}

}  // namespace znt
