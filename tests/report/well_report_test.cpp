// The well's report of three stations read back from its PDF: the profile's table with
// each ΔQ as the stations' flow rates give it, the stations in depth order, a page per
// station, and the refusals that name the station.
#include "report/well_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysis_text.h"
#include "analysis/measured_points.h"
#include "errors/operator_error.h"
#include "plot/widget_application.h"
#include "report/pdf_reading.h"
#include "report/report_pdf.h"
#include "report/station_fixture.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::OneLine;
using testing::TempDir;

struct WellStation {
  const char* name;
  double depth;
  double scale;  // of the values: a different flow at each station
};

// Three stations in the folder `well`, written in an order that is not their depths'.
const WellStation kStations[] = {
    {"st1300", 1300, 0.8}, {"st1100", 1100, 2.0}, {"st1200", 1200, 1.3}};

void WriteWell(const std::filesystem::path& well) {
  for (const WellStation& s : kStations) {
    StationDescription station = testing::WorkedDescription();
    station.depth_m = s.depth;
    testing::WriteWorkedStation(well / s.name, station, s.scale);
  }
}

std::optional<double> StationQ(const std::filesystem::path& folder) {
  const StationDescription station = testing::WorkedDescription();
  AnalysisOptions options;
  options.pipe = PipeInputs{*station.pipe_id_mm, *station.vpcf, station.density_kg_m3,
                            station.viscosity_mpa_s};
  return AnalyzeTable(ReadMeasuredTable(folder / "zNT.DBF"), options).rate->q_m3_day;
}

TEST(WellReport, ProfileTableGivesEachIntervalsContribution) {
  TempDir dir;
  WriteWell(dir.Path());
  // A folder of station folders, each at the depth its description records.
  const WellReportData well = ReadWellReportData(WellStationArguments({dir.Path().u8string()}));
  ASSERT_EQ(well.profile.size(), 3u);
  EXPECT_EQ(well.profile[0].depth_m, 1100);
  EXPECT_EQ(well.profile[2].depth_m, 1300);
  EXPECT_EQ(well.stations[0].folder.filename(), "st1100");

  const auto pdf = dir.Path() / "well.pdf";
  const int pages = WriteReportPdf(WellReport(well, ReportContext{"now", '.'}), pdf);
  EXPECT_EQ(pages, testing::PdfPageCount(pdf));
  // The profile on a page of its own, then the stations' reports of two pages each.
  EXPECT_EQ(pages, 7);

  const std::optional<std::string> text = testing::PdfText(pdf);
  if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not available";
  const std::optional<double> q1100 = StationQ(dir.Path() / "st1100");
  const std::optional<double> q1200 = StationQ(dir.Path() / "st1200");
  const std::optional<double> q1300 = StationQ(dir.Path() / "st1300");
  ASSERT_TRUE(q1100 && q1200 && q1300);
  const Station& s1100 = well.profile[0];
  const Station& s1200 = well.profile[1];
  // ΔQ = Q(shallower) − Q(deeper), from the stations' own rates.
  EXPECT_DOUBLE_EQ(*s1100.dq_m3_day, *q1100 - *q1200);
  EXPECT_DOUBLE_EQ(*s1200.dq_m3_day, *q1200 - *q1300);
  const std::string rows[] = {
      "1100 " + ValueWithUncertaintyText(s1100.velocity, s1100.u, '.') + " " +
          ValueWithUncertaintyText(s1100.q_m3_day, s1100.u_q_m3_day, '.') + " 1100 – 1200 " +
          ValueWithUncertaintyText(*q1100 - *q1200, s1100.u_dq_m3_day, '.') + " st1100",
      "1200 " + ValueWithUncertaintyText(s1200.velocity, s1200.u, '.') + " " +
          ValueWithUncertaintyText(s1200.q_m3_day, s1200.u_q_m3_day, '.') + " 1200 – 1300 " +
          ValueWithUncertaintyText(*q1200 - *q1300, s1200.u_dq_m3_day, '.') + " st1200",
      "1300 " + ValueWithUncertaintyText(well.profile[2].velocity, well.profile[2].u, '.') + " " +
          ValueWithUncertaintyText(q1300, well.profile[2].u_q_m3_day, '.') + " st1300",
  };
  for (const std::string& row : rows) EXPECT_NE(text->find(row), std::string::npos) << row;
  const std::optional<std::string> first_page = testing::PdfPageText(pdf, 1);
  ASSERT_TRUE(first_page);
  EXPECT_NE(first_page->find("ПРОФИЛЬ ПРИТОКА ПО СТАНЦИЯМ"), std::string::npos);
  EXPECT_NE(first_page->find("Дебит Q, м³/сут"), std::string::npos);  // the plot's axis
  EXPECT_EQ(first_page->find("ОТЧЕТ ПО СТАНЦИИ"), std::string::npos);
  // Each station's report from a page of its own, in depth order, numbered out of the whole.
  for (int station = 0; station < 3; ++station) {
    const int page = 2 + 2 * station;
    const std::optional<std::string> text_of_page = testing::PdfPageText(pdf, page);
    ASSERT_TRUE(text_of_page);
    EXPECT_EQ(text_of_page->find("ОТЧЕТ ПО СТАНЦИИ"), 0u) << page;
    EXPECT_NE(text_of_page->find(
                  "Папка " + well.stations[static_cast<std::size_t>(station)].folder.u8string()),
              std::string::npos);
    EXPECT_NE(text_of_page->find("Страница " + std::to_string(page) + " из 7"), std::string::npos);
  }
  EXPECT_LT(well.stations[0].station.depth_m, well.stations[1].station.depth_m);
  EXPECT_LT(well.stations[1].station.depth_m, well.stations[2].station.depth_m);
}

TEST(WellReport, AGivenDepthWinsAndAMissingOneIsRefused) {
  TempDir dir;
  WriteWell(dir.Path());
  const std::string st1100 = (dir.Path() / "st1100").u8string();
  const std::string st1200 = (dir.Path() / "st1200").u8string();
  const WellReportData well = ReadWellReportData(WellStationArguments({"1250=" + st1100, st1200}));
  ASSERT_EQ(well.profile.size(), 2u);
  EXPECT_EQ(well.profile[0].depth_m, 1200);
  EXPECT_EQ(well.profile[1].depth_m, 1250);

  const struct {
    std::vector<std::string> arguments;
    std::string english;
  } refused[] = {
      {{"1200=" + st1100, st1200}, "two stations at depth 1200 m"},
      {{st1100, (dir.Path() / "bare").u8string()}, "has no depth in its description"},
      {{}, "at least one station folder"},
  };
  StationDescription bare = testing::WorkedDescription();
  bare.depth_m.reset();
  testing::WriteWorkedStation(dir.Path() / "bare", bare);
  for (const auto& one : refused) {
    try {
      ReadWellReportData(WellStationArguments(one.arguments));
      ADD_FAILURE() << "accepted: " << one.english;
    } catch (const OperatorError& error) {
      EXPECT_NE(std::string(error.what()).find(one.english), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace znt
