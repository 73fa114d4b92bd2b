#include "report/station_report.h"

#include <QLocale>
#include <QPainter>
#include <utility>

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

constexpr double kPlotHeightShare = 0.68;  // of the page's width
// The plot is laid out as on a screen of 96 pixels per inch: a pixel is 25.4 / 96 mm.
constexpr double kUnitsPerScreenPixel = 25.4 / 96.0 * kUnitsPerMm;

std::string WithUnit(const std::string& value, const std::string& unit) {
  return value == kUndefinedText ? value : value + " " + unit;
}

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
  Rows rows = {
      {U("Скважина"), U(s.well)},
      {U("Месторождение"), U(s.field)},
      {U("Глубина станции"), s.depth_m ? U(StoredValueText(s.depth_m, sep) + " м") : QString()},
      {U("Дата исследования"), U(s.survey_date)},
      {U("Инженер"), U(s.engineer)},
      {U("Папка"), U(data.folder.u8string())},
  };
  if (!s.note.empty()) rows.emplace_back(U("Примечание"), U(s.note));
  rows.emplace_back(U("Программа"), U(ProgramNameAndVersion()));
  rows.emplace_back(U("Дата отчета"), U(context.report_date));
  blocks.push_back(FieldsBlock(std::move(rows), 0.25));
}

void AddFit(ReportBlocks& blocks, const TableAnalysis& analysis, char sep) {
  const LineStatistics& fit = analysis.fit;
  blocks.push_back(HeadingBlock(U("Прямая Значение = A·V + B")));
  blocks.push_back(FieldsBlock(
      {
          {U("A"), U(SignificantText(fit.A(), 6, sep) +
                     "    SE(A) = " + SignificantText(fit.se_a, 6, sep))},
          {U("B"), U(SignificantText(fit.B(), 6, sep) +
                     "    SE(B) = " + SignificantText(fit.se_b, 6, sep))},
          {U("СКО остатков s"), U(SignificantText(fit.residual_sd, 6, sep))},
          {U("R²"), U(SignificantText(fit.r_squared, 6, sep))},
          {U("Точек расчета n"),
           U(std::to_string(fit.N()) + " (ν = " + std::to_string(fit.dof) + ")")},
      },
      0.25));
}

void AddVelocity(ReportBlocks& blocks, const TableAnalysis& analysis, char sep) {
  const VelocityEstimate& vpot = analysis.vpot;
  blocks.push_back(HeadingBlock(U("Скорость потока, м/час")));
  TextBlockStyle bold;
  bold.font = ReportFont(kBodyPoints, true);
  bold.space_after = 10.0;
  blocks.push_back(TextBlock(U(VelocitySentence(vpot, sep)), bold));
  blocks.push_back(FieldsBlock(
      {
          {U("u(Vпот)"), U(WithUnit(SignificantText(vpot.u, 6, sep), "м/час"))},
          {U(std::string("t (0") + sep + "975; ν = " + std::to_string(analysis.fit.dof) + ")"),
           U(SignificantText(vpot.t, 7, sep))},
          {U("95 % по дельта-методу"), U(WithUnit(IntervalText(vpot.delta_95, 6, sep), "м/час"))},
          {U("95 % по Филлеру"), vpot.fieller_bounded
                                     ? U(WithUnit(IntervalText(vpot.fieller_95, 6, sep), "м/час"))
                                     : U("не ограничен (наклон не отличим от нуля)")},
      },
      0.25));
}

void AddBranches(ReportBlocks& blocks, const BranchFit& branches, char sep) {
  blocks.push_back(HeadingBlock(U("Две ветви (Значение > 0 и < 0)")));
  blocks.push_back(FieldsBlock(
      {
          {U("Положительная"), U(BranchText(branches.positive, sep))},
          {U("Отрицательная"), U(BranchText(branches.negative, sep))},
          {U("Скорость и порог"), U(BranchesSentence(branches, sep))},
      },
      0.25));
}

void AddRate(ReportBlocks& blocks, const StationReportData& data, char sep) {
  const TableAnalysis& analysis = data.analysis;
  blocks.push_back(HeadingBlock(U("Дебит")));
  if (!analysis.pipe || !analysis.rate) {
    blocks.push_back(
        ParagraphBlock(U("Дебит не вычислен: в описании станции не задан внутренний диаметр ID.")));
    return;
  }
  const PipeInputs& pipe = *analysis.pipe;
  const FlowRate& rate = *analysis.rate;
  const auto given = [sep](std::optional<double> value, const char* unit) {
    return value ? U(SignificantText(value, 15, sep) + " " + unit) : U("не задана");
  };
  blocks.push_back(FieldsBlock(
      {
          {U("Внутренний диаметр ID"), U(SignificantText(pipe.id_mm, 15, sep) + " мм")},
          {U("VPCF"), U(SignificantText(pipe.vpcf, 15, sep))},
          {U("Плотность"), given(pipe.density_kg_m3, "кг/м³")},
          {U("Вязкость"), given(pipe.viscosity_mpa_s, "мПа·с")},
          {U("Скорость"),
           U(analysis.source == VelocitySource::kBranches ? "по двум ветвям" : "Vпот")},
          {U("Q"),
           U(WithUnit(ValueWithUncertaintyText(rate.q_m3_day, rate.u_q_m3_day, sep), "м³/сут"))},
          {U("Q"),
           U(WithUnit(ValueWithUncertaintyText(rate.q_m3_h, rate.u_q_m3_h, sep), "м³/час"))},
          {U("Число Рейнольдса Re"), U(SignificantText(rate.reynolds, 6, sep))},
          {U("Режим"), U(rate.regime ? RegimeRussian(*rate.regime) : kUndefinedText)},
      },
      0.25));
  for (const RateWarning warning : rate.warnings) {
    blocks.push_back(
        ParagraphBlock(U("Предупреждение: " + RateWarningRussian(warning, rate, sep))));
  }
  if (!data.rate_problem.empty()) blocks.push_back(ParagraphBlock(U(data.rate_problem)));
}

// Numbers on the plot's axes with the report's decimal separator, without group separators.
QLocale NumberLocale(char sep) {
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
  blocks.push_back(
      DrawingBlock(kPlotHeightShare, [series, locale](QPainter& painter, const QRectF& area) {
        DrawCalibrationPlot(painter, area, series, locale, kUnitsPerScreenPixel);
      }));
}

std::shared_ptr<const ReportBlock> ClosingLine(const StationReportData& data) {
  const std::string table = data.table_file.u8string();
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

std::string ProgramNameAndVersion() { return "zNT " ZNT_VERSION; }

ReportBlocks StationReportBlocks(const StationReportData& data, const ReportContext& context) {
  const char sep = context.decimal_separator;
  ReportBlocks blocks;
  AddHeader(blocks, data, context);
  AddPointsTable(blocks, data, sep);
  AddFit(blocks, data.analysis, sep);
  AddVelocity(blocks, data.analysis, sep);
  if (data.station.two_branches) AddBranches(blocks, data.analysis.branches, sep);
  AddRate(blocks, data, sep);
  AddPlot(blocks, data, sep);
  blocks.push_back(ClosingLine(data));
  return blocks;
}

ReportDocument StationReport(const StationReportData& data, const ReportContext& context) {
  ReportDocument document;
  document.blocks = StationReportBlocks(data, context);
  document.title = U(ProgramNameAndVersion() + " — отчет по станции " + data.folder.u8string());
  return document;
}

}  // namespace znt
