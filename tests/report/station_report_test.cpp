// The station's report read back from its PDF: every number of the worked station as the
// analysis computes it, in the window's rounding; its pages; the plot as vector paths; the
// write in one step; and the table never touched.
#include "report/station_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "analysis/analysis_summary.h"
#include "analysis/analysis_text.h"
#include "analysis/measured_points.h"
#include "errors/operator_error.h"
#include "export/file_size_limit.h"
#include "plot/widget_application.h"
#include "report/pdf_reading.h"
#include "report/report_pdf.h"
#include "report/station_fixture.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::OneLine;
using testing::PdfText;
using testing::TempDir;

// The analysis of the worked station as zntcli analyze computes it, independently of the
// report's own reading of the folder.
TableAnalysis WorkedAnalysis(const std::filesystem::path& folder, VelocitySource source) {
  // The description is taken from the fixture and not from the folder, so a value lost or changed
  // while the report reads its file shows as a difference. The fixture sets the pipe's diameter
  // and VPCF, which the dereferences below rely on.
  const StationDescription station = testing::WorkedDescription();
  AnalysisOptions options;
  options.pipe = PipeInputs{*station.pipe_id_mm, *station.vpcf, station.density_kg_m3,
                            station.viscosity_mpa_s};
  options.source = source;
  return AnalyzeTable(ReadMeasuredTable(folder / "zNT.DBF"), options);
}

// Takes the folder through the report's three steps: reading and analysing, laying out the
// document, writing the PDF. The report's date is fixed, so that a test can look for it in the
// text.
std::filesystem::path WriteReport(const std::filesystem::path& folder, char sep) {
  const ReportContext context{"03.01.2027 18:00:00", sep};
  const std::filesystem::path pdf = folder / "report.pdf";
  WriteReportPdf(StationReport(ReadStationReportData(folder), context), pdf);
  return pdf;
}

// Every text the report must hold for this analysis: each number of the analysis window's
// sections (name, value, unit) and of the points' table.
std::vector<std::string> ExpectedNumbers(const TableAnalysis& a, char sep) {
  std::vector<std::string> texts = {VelocityResultText(a.vpot, sep)};
  for (const SummarySection& section : AnalysisSummary(a, sep)) {
    if (section.title == "Две ветви") continue;  // shown only when asked for
    for (const SummaryRow& row : section.rows) {
      // The parts are joined by single blanks, as PdfText leaves them after collapsing the gaps
      // between cells. A row without a unit must not end in a blank, or it would ask for one more
      // in the page's text.
      texts.push_back(row.name + " " + row.value + (row.unit.empty() ? "" : " " + row.unit));
    }
  }
  for (const PointDiagnostics& d : a.diagnostics) {
    texts.push_back(SignificantText(d.residual, 4, sep));
    // A point of the fit is judged by its externally studentized residual, a point outside it by
    // its prediction residual. Cook's distance is expected for points of the fit only.
    texts.push_back(SignificantText(
        d.point.in_fit ? d.external_studentized : d.prediction_studentized, 4, sep));
    if (d.point.in_fit) texts.push_back(SignificantText(d.cooks_distance, 4, sep));
  }
  return texts;
}

// The analysis's worked example on this table (A = 1.99069767, SE(A) = 0.0226670,
// B = 5.11627907, SE(B) = 0.877888, s = 0.940064, R² = 0.999611, VPOT = 2.5700935,
// u = 0.466896, t = 3.182446, delta [1.08422, 4.05596], Fieller [1.13055, 4.10580]) to the
// digits their uncertainties allow, and its flow rate through 150 mm at VPCF 0.83
// (S = 0.0176715 m², Q = 0.83·2.5700935·S = 0.0376965 m³/h, u = 0.83·0.466896·S).
std::vector<std::string> WorkedResults(char sep) {
  // Every full stop is replaced, so the texts below may use it only as the decimal sign. The
  // ellipsis in the intervals is a single character of its own and stays. Working byte by byte is
  // harmless to the Cyrillic, since no byte of a multi-byte UTF-8 character equals '.'.
  const auto d = [sep](std::string text) {
    std::replace(text.begin(), text.end(), '.', sep);
    return text;
  };
  // Uncertainties keep two significant digits and the value is cut to the same place: 0.0226670
  // gives 0.023 and so A is 1.991. The daily rate is the hourly one times 24: 0.0376965 gives
  // 0.9047, shown as 0.90, and 0.006848 gives 0.164, shown as 0.16.
  return {d("A 1.991 ± 0.023"),
          d("B 5.12 ± 0.88"),
          d("Точек расчета n 5"),
          d("СКО остатков s 0.94"),
          d("R² 0.99961"),
          d("Vпот = 2.57 ± 0.47 м/ч (95 %: 1.13 … 4.11)"),
          d("95 % по дельта-методу 1.08 … 4.06 м/ч"),
          d("t (0.975) 3.182"),
          d("Внутренний диаметр ID 150 мм"),
          d("VPCF 0.83"),
          d("Плотность 850 кг/м³"),
          d("Вязкость 5 мПа·с"),
          d("Q 0.90 ± 0.16 м³/сут"),
          d("Q 0.0377 ± 0.0068 м³/ч")};
}

// The parameter is the decimal separator, so the numbers are checked once with a point and once
// with a comma.
class StationReportTest : public ::testing::TestWithParam<char> {};

TEST_P(StationReportTest, HoldsEveryNumberOfTheWorkedStation) {
  const char sep = GetParam();
  TempDir dir;
  const auto table = testing::WriteWorkedStation(dir.Path(), testing::WorkedDescription());
  const std::string table_before = testing::ReadFileBytes(table);
  const auto pdf = WriteReport(dir.Path(), sep);
  EXPECT_EQ(testing::ReadFileBytes(table), table_before);
  EXPECT_EQ(testing::ReadFileBytes(pdf).rfind("%PDF-", 0), 0u);
  // The count comes from the file's bytes and needs no tool, so it stands before the skip together
  // with the checks of the table and the header.
  const int pages = testing::PdfPageCount(pdf);
  EXPECT_GE(pages, 1);
  EXPECT_LE(pages, 2);

  const std::optional<std::string> text = PdfText(pdf);
  if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not available";
  const TableAnalysis analysis = WorkedAnalysis(dir.Path(), VelocitySource::kVpot);
  // These texts come from the same formatting functions as the analysis window, so they show that
  // nothing is missing from the report. The literal ones of WorkedResults show that the numbers
  // themselves are right.
  for (const std::string& expected : ExpectedNumbers(analysis, sep)) {
    EXPECT_NE(text->find(OneLine(expected)), std::string::npos) << expected;
  }
  for (const std::string& expected : WorkedResults(sep)) {
    EXPECT_NE(text->find(expected), std::string::npos) << expected;
  }
  // Only the depth follows the separator. The dates and the program's version in the list keep
  // their points in the run with a comma too.
  const std::string depth = std::string("1500") + sep + "5 м";
  for (const std::string& expected :
       {std::string("Скважина 112"), std::string("Месторождение Северное"),
        "Глубина станции " + depth, std::string("Дата исследования 02.01.2027"),
        std::string("Инженер Иванов И. И."), std::string("об/с"), std::string("проверка прибора"),
        std::string("не учитывать: помеха"), std::string("отбракована"),
        std::string("не учитывается"), std::string("Дата отчета 03.01.2027 18:00:00"),
        std::string("zNT 1.0"), "Страница 1 из " + std::to_string(pages),
        "из таблицы " + table.u8string() + " по расчету от " + testing::kCalculationDate}) {
    // The table's path and other long texts may wrap on the page; with both sides collapsed, a
    // line break there counts as one blank.
    EXPECT_NE(text->find(OneLine(expected)), std::string::npos) << expected;
  }
  // The two branches only when the description asks for them.
  EXPECT_EQ(text->find("Две ветви"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Separators, StationReportTest, ::testing::Values('.', ','));

// The flag in the description makes the report use the branches. WorkedAnalysis does not read that
// flag, so the matching source is passed to it by hand.
TEST(StationReport, TwoBranchesGiveTheirLinesThresholdAndTheRate) {
  TempDir dir;
  StationDescription station = testing::WorkedDescription();
  station.two_branches = true;
  testing::WriteWorkedStation(dir.Path(), station);
  const auto pdf = WriteReport(dir.Path(), '.');
  const std::optional<std::string> text = PdfText(pdf);
  if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not available";
  const TableAnalysis analysis = WorkedAnalysis(dir.Path(), VelocitySource::kBranches);
  const FlowRate& rate = *analysis.rate;
  std::vector<std::string> expected = {
      BranchesResultText(analysis.branches, '.'), "Скорость для дебита по двум ветвям",
      ValueWithUncertaintyText(rate.q_m3_day, rate.u_q_m3_day, '.') + " м³/сут"};
  for (const SummarySection& section : AnalysisSummary(analysis, '.')) {
    // The opposite choice to ExpectedNumbers: here only the section that it leaves out is
    // collected.
    if (section.title != "Две ветви") continue;
    for (const SummaryRow& row : section.rows) {
      expected.push_back(row.name + " " + row.value + (row.unit.empty() ? "" : " " + row.unit));
    }
  }
  for (const std::string& one : expected) {
    EXPECT_NE(text->find(OneLine(one)), std::string::npos) << one;
  }
}

TEST(StationReport, BlankLinesWhereTheDescriptionHasNothing) {
  TempDir dir;
  StationDescription bare;  // no pipe either: no flow rate
  testing::WriteWorkedStation(dir.Path(), bare);
  // The log holds the date of the calculation; without it the report must say that the date is
  // missing.
  std::filesystem::remove(dir.Path() / "!Res.txt");
  const auto pdf = WriteReport(dir.Path(), '.');
  const std::optional<std::string> text = PdfText(pdf);
  if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not available";
  // With empty values, the collapsed text has the labels directly one after another, so this one
  // search proves that each field is present and that nothing was printed between them.
  EXPECT_NE(text->find("Скважина Месторождение Глубина станции Дата исследования Инженер Папка"),
            std::string::npos)
      << *text;
  EXPECT_NE(text->find("Дебит не вычислен: в описании станции не задан внутренний диаметр ID."),
            std::string::npos);
  EXPECT_NE(text->find("журнала расчета !Res.txt с датой расчета в папке нет"), std::string::npos);
}

TEST(StationReport, PlotIsDrawnAsVectorsNotAsAnImage) {
  TempDir dir;
  testing::WriteWorkedStation(dir.Path(), testing::WorkedDescription());
  const auto pdf = WriteReport(dir.Path(), '.');
  // The listing goes to standard output by itself, so the usual " -" after the file is replaced by
  // nothing. pdftocairo below keeps it, to send its SVG there.
  const std::optional<std::string> images = testing::PopplerOutput("pdfimages", "-list", pdf, "");
  const std::optional<std::string> svg = testing::PopplerOutput("pdftocairo", "-svg", pdf);
  if (!images || !svg) GTEST_SKIP() << "pdfimages, pdftocairo (poppler-utils) are not available";
  // The listing's two title lines and no image.
  EXPECT_EQ(std::count(images->begin(), images->end(), '\n'), 2) << *images;
  // The points of the fit are filled shapes in the plot's colour (#1f4e9c), above and in the
  // residuals below; the rejected point's cross is stroked in its own (#c62828).
  const auto count = [&svg](const char* pattern) {
    const std::regex shape(pattern);
    return std::distance(std::sregex_iterator(svg->begin(), svg->end(), shape),
                         std::sregex_iterator());
  };
  // The SVG gives colours in per cent: 0x1f is 31/255 = 12.157 %, 0x4e is 30.588 % and 0x9c is
  // 61.176 %. The patterns fix the first decimal and leave the rest open. Five of the six points
  // are in the fit and each is drawn in both the plot and the residuals, hence 2 * 5.
  EXPECT_GE(count(R"(<path style="fill-rule:evenodd;fill:rgb\(12\.1\d*%,30\.5\d*%,61\.1\d*%\))"),
            2 * 5);
  EXPECT_GE(count(R"(<path style="fill:none;[^"]*stroke:rgb\(77\.6\d*%,15\.6\d*%,15\.6\d*%\))"), 2);
  const std::optional<std::string> text = PdfText(pdf);
  // The other poppler tools have run by now, so missing text is a failure here and no reason to
  // skip.
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("Ст. остаток"), std::string::npos);
  EXPECT_NE(text->find("Vпот = 2.57 ± 0.47 м/ч"), std::string::npos);
}

TEST(StationReport, AFailingWriteLeavesNoFileAndKeepsTheOldOne) {
  if (testing::kNoFileSizeLimit) GTEST_SKIP() << testing::kNoFileSizeLimit;
  TempDir dir;
  testing::WriteWorkedStation(dir.Path(), testing::WorkedDescription());
  // The document is built before any limit is set, so the write to the target is the only step
  // that can run into it.
  const ReportDocument document =
      StationReport(ReadStationReportData(dir.Path()), ReportContext{"now", '.'});
  const auto fresh = dir.Path() / "fresh.pdf";
  const auto old = dir.Path() / "old.pdf";
  testing::WriteFileBytes(old, "the old report");
  const auto before = testing::ReadFileBytes(dir.Path() / "zNT.DBF");
  // One target does not exist yet and the other holds an older report, so both promises go through
  // the same failure.
  for (const auto& target : {fresh, old}) {
    testing::FileSizeLimit limit(8 * 1024);  // the report is longer
    ASSERT_TRUE(limit.ok());
    try {
      WriteReportPdf(document, target);
      // ADD_FAILURE lets the loop go on, where FAIL would leave the test before the second target
      // and the checks after it.
      ADD_FAILURE() << "the write succeeded";
    } catch (const std::runtime_error& error) {
      // rfind from position 0 can match only at the start, so the message has to begin with this
      // text; the system's reason may follow it.
      EXPECT_EQ(std::string(error.what()).rfind("Cannot write file " + target.u8string(), 0), 0u)
          << error.what();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(testing::ReadFileBytes(old), "the old report");
  EXPECT_EQ(testing::ReadFileBytes(dir.Path() / "zNT.DBF"), before);
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    // Names with this prefix would be temporary files left behind by the failed write; no entry of
    // the folder may begin with it.
    EXPECT_EQ(entry.path().filename().string().rfind(".zNT~", 0), std::string::npos)
        << entry.path();
  }
}

TEST(StationReport, ATableThatCannotBeAnalysedIsRefusedNamingTheFolder) {
  TempDir dir;
  // Two points are too few for the analysis. The error is expected from the reading step itself,
  // before a document is laid out.
  testing::WriteTable(dir.Path(), {testing::Point(1, 10, 20), testing::Point(2, 20, 30)});
  try {
    ReadStationReportData(dir.Path());
    ADD_FAILURE() << "no error";
  } catch (const OperatorError& error) {
    // The English and the Russian message are built separately, so the folder is looked for in
    // both.
    EXPECT_NE(std::string(error.what()).find(dir.Path().u8string()), std::string::npos);
    EXPECT_NE(error.Russian().find("Отчет по папке " + dir.Path().u8string()), std::string::npos);
  }
}

}  // namespace
}  // namespace znt
