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

#include "analysis/analysis_text.h"
#include "analysis/measured_points.h"
#include "core/operator_error.h"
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
  const StationDescription station = testing::WorkedDescription();
  AnalysisOptions options;
  options.pipe = PipeInputs{*station.pipe_id_mm, *station.vpcf, station.density_kg_m3,
                            station.viscosity_mpa_s};
  options.source = source;
  return AnalyzeTable(ReadMeasuredTable(folder / "zNT.DBF"), options);
}

std::filesystem::path WriteReport(const std::filesystem::path& folder, char sep) {
  const ReportContext context{"03.01.2027 18:00:00", sep};
  const std::filesystem::path pdf = folder / "report.pdf";
  WriteReportPdf(StationReport(ReadStationReportData(folder), context), pdf);
  return pdf;
}

// Every text the report must hold for this analysis, in the analysis window's forms.
std::vector<std::string> ExpectedNumbers(const TableAnalysis& a, char sep) {
  const FlowRate& rate = *a.rate;
  std::vector<std::string> texts = {
      SignificantText(a.fit.A(), 6, sep),
      "SE(A) = " + SignificantText(a.fit.se_a, 6, sep),
      SignificantText(a.fit.B(), 6, sep),
      "SE(B) = " + SignificantText(a.fit.se_b, 6, sep),
      SignificantText(a.fit.residual_sd, 6, sep),
      SignificantText(a.fit.r_squared, 6, sep),
      "5 (ν = 3)",
      VelocitySentence(a.vpot, sep),
      SignificantText(a.vpot.u, 6, sep) + " м/час",
      SignificantText(a.vpot.t, 7, sep),
      IntervalText(a.vpot.delta_95, 6, sep) + " м/час",
      IntervalText(a.vpot.fieller_95, 6, sep) + " м/час",
      "150 мм",
      SignificantText(0.83, 15, sep),
      "850 кг/м³",
      "5 мПа·с",
      ValueWithUncertaintyText(rate.q_m3_day, rate.u_q_m3_day, sep) + " м³/сут",
      ValueWithUncertaintyText(rate.q_m3_h, rate.u_q_m3_h, sep) + " м³/час",
      SignificantText(rate.reynolds, 6, sep),
      RegimeRussian(*rate.regime),
  };
  for (const PointDiagnostics& d : a.diagnostics) {
    texts.push_back(SignificantText(d.residual, 4, sep));
    texts.push_back(SignificantText(
        d.point.in_fit ? d.external_studentized : d.prediction_studentized, 4, sep));
    if (d.point.in_fit) texts.push_back(SignificantText(d.cooks_distance, 4, sep));
  }
  return texts;
}

class StationReportTest : public ::testing::TestWithParam<char> {};

TEST_P(StationReportTest, HoldsEveryNumberOfTheWorkedStation) {
  const char sep = GetParam();
  TempDir dir;
  const auto table = testing::WriteWorkedStation(dir.Path(), testing::WorkedDescription());
  const std::string table_before = testing::ReadFileBytes(table);
  const auto pdf = WriteReport(dir.Path(), sep);
  EXPECT_EQ(testing::ReadFileBytes(table), table_before);
  EXPECT_EQ(testing::ReadFileBytes(pdf).rfind("%PDF-", 0), 0u);
  const int pages = testing::PdfPageCount(pdf);
  EXPECT_GE(pages, 1);
  EXPECT_LE(pages, 2);

  const std::optional<std::string> text = PdfText(pdf);
  if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not available";
  const TableAnalysis analysis = WorkedAnalysis(dir.Path(), VelocitySource::kVpot);
  for (const std::string& expected : ExpectedNumbers(analysis, sep)) {
    EXPECT_NE(text->find(OneLine(expected)), std::string::npos) << expected;
  }
  const std::string depth = std::string("1500") + sep + "5 м";
  for (const std::string& expected :
       {std::string("Скважина 112"), std::string("Месторождение Северное"),
        "Глубина станции " + depth, std::string("Дата исследования 02.01.2027"),
        std::string("Инженер Иванов И. И."), std::string("об/с"), std::string("проверка прибора"),
        std::string("не учитывать: помеха"), std::string("отбракована"),
        std::string("не учитывается"), std::string("Дата отчета 03.01.2027 18:00:00"),
        std::string("zNT 1.0"), "Страница 1 из " + std::to_string(pages),
        "из таблицы " + table.u8string() + " по расчету от " + testing::kCalculationDate}) {
    EXPECT_NE(text->find(OneLine(expected)), std::string::npos) << expected;
  }
  // The two branches only when the description asks for them.
  EXPECT_EQ(text->find("Две ветви"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Separators, StationReportTest, ::testing::Values('.', ','));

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
  for (const std::string& expected :
       {std::string("Две ветви"), BranchText(analysis.branches.positive, '.'),
        BranchText(analysis.branches.negative, '.'), BranchesSentence(analysis.branches, '.'),
        std::string("Скорость по двум ветвям"),
        ValueWithUncertaintyText(rate.q_m3_day, rate.u_q_m3_day, '.') + " м³/сут"}) {
    EXPECT_NE(text->find(OneLine(expected)), std::string::npos) << expected;
  }
}

TEST(StationReport, BlankLinesWhereTheDescriptionHasNothing) {
  TempDir dir;
  StationDescription bare;  // no pipe either: no flow rate
  testing::WriteWorkedStation(dir.Path(), bare);
  std::filesystem::remove(dir.Path() / "!Res.txt");
  const auto pdf = WriteReport(dir.Path(), '.');
  const std::optional<std::string> text = PdfText(pdf);
  if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not available";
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
  EXPECT_GE(count(R"(<path style="fill-rule:evenodd;fill:rgb\(12\.1\d*%,30\.5\d*%,61\.1\d*%\))"),
            2 * 5);
  EXPECT_GE(count(R"(<path style="fill:none;[^"]*stroke:rgb\(77\.6\d*%,15\.6\d*%,15\.6\d*%\))"), 2);
  const std::optional<std::string> text = PdfText(pdf);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("Стьюд. остаток"), std::string::npos);
  EXPECT_NE(text->find("Vпот = 2.57 ± 0.47 м/ч"), std::string::npos);
}

TEST(StationReport, AFailingWriteLeavesNoFileAndKeepsTheOldOne) {
  if (testing::kNoFileSizeLimit) GTEST_SKIP() << testing::kNoFileSizeLimit;
  TempDir dir;
  testing::WriteWorkedStation(dir.Path(), testing::WorkedDescription());
  const ReportDocument document =
      StationReport(ReadStationReportData(dir.Path()), ReportContext{"now", '.'});
  const auto fresh = dir.Path() / "fresh.pdf";
  const auto old = dir.Path() / "old.pdf";
  testing::WriteFileBytes(old, "the old report");
  const auto before = testing::ReadFileBytes(dir.Path() / "zNT.DBF");
  for (const auto& target : {fresh, old}) {
    testing::FileSizeLimit limit(8 * 1024);  // the report is longer
    ASSERT_TRUE(limit.ok());
    try {
      WriteReportPdf(document, target);
      ADD_FAILURE() << "the write succeeded";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()).rfind("Cannot write file " + target.u8string(), 0), 0u)
          << error.what();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(testing::ReadFileBytes(old), "the old report");
  EXPECT_EQ(testing::ReadFileBytes(dir.Path() / "zNT.DBF"), before);
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    EXPECT_EQ(entry.path().filename().string().rfind(".zNT~", 0), std::string::npos)
        << entry.path();
  }
}

TEST(StationReport, ATableThatCannotBeAnalysedIsRefusedNamingTheFolder) {
  TempDir dir;
  testing::WriteTable(dir.Path(), {testing::Point(1, 10, 20), testing::Point(2, 20, 30)});
  try {
    ReadStationReportData(dir.Path());
    ADD_FAILURE() << "no error";
  } catch (const OperatorError& error) {
    EXPECT_NE(std::string(error.what()).find(dir.Path().u8string()), std::string::npos);
    EXPECT_NE(error.Russian().find("Отчет по папке " + dir.Path().u8string()), std::string::npos);
  }
}

}  // namespace
}  // namespace znt
