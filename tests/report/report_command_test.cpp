// zntcli report as a process: the station's PDF in EXPORT by default beside an export that
// stays as it was, a well's into the file named, and wrong command lines and failures told
// with their exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/zntcli_process.h"
#include "report/pdf_reading.h"
#include "report/station_fixture.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::ReadFileBytes;
using testing::RunZntcli;
using testing::TempDir;
using testing::ZntcliRun;

// The export runs first because it makes the EXPORT folder and the two Result files. Their bytes
// and the table's are taken between the two commands, so a later difference can only come from the
// report.
TEST(ReportCommand, WritesTheStationsReportIntoExportBesideTheExport) {
  TempDir dir;
  TempDir scratch;
  const auto table = testing::WriteWorkedStation(dir.Path(), testing::WorkedDescription());
  ASSERT_EQ(RunZntcli(scratch.Path(), {"export", dir.Path().u8string()}).status, 0);
  const auto exported = dir.Path() / "EXPORT";
  const std::string result_txt = ReadFileBytes(exported / "Result.txt");
  const std::string result_bmp = ReadFileBytes(exported / "Result.bmp");
  const std::string table_bytes = ReadFileBytes(table);

  const ZntcliRun run = RunZntcli(scratch.Path(), {"report", dir.Path().u8string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto pdf = exported / std::filesystem::u8path("Отчет.pdf");
  // The whole of the standard output is compared, so an extra line would fail here as well as a
  // wrong path or page count.
  EXPECT_EQ(run.out, "Report written to " + pdf.u8string() + " (2 pages)\n");
  EXPECT_EQ(testing::PdfPageCount(pdf), 2);
  EXPECT_EQ(ReadFileBytes(exported / "Result.txt"), result_txt);
  EXPECT_EQ(ReadFileBytes(exported / "Result.bmp"), result_bmp);
  EXPECT_EQ(ReadFileBytes(table), table_bytes);
}

// Two stations take their depth from their own descriptions; the third gets it on the command line
// as a prefix to its folder.
TEST(ReportCommand, WritesAWellsReportIntoTheFileNamed) {
  TempDir dir;
  TempDir scratch;
  StationDescription station = testing::WorkedDescription();
  for (const double depth : {1100.0, 1200.0}) {
    station.depth_m = depth;
    // The cast keeps the folder names short: to_string of the double would give st1100.000000. The
    // scale becomes 1.1 and 1.2, so the two stations differ in their values.
    testing::WriteWorkedStation(dir.Path() / ("st" + std::to_string(static_cast<int>(depth))),
                                station, depth / 1000.0);
  }
  // This description still says 1500.5 m, so a depth of 1300 in the report can only come from the
  // "1300=" prefix below.
  testing::WriteWorkedStation(dir.Path() / "deep", testing::WorkedDescription(), 0.5);
  const auto pdf = dir.Path() / "well.pdf";
  const ZntcliRun run = RunZntcli(
      scratch.Path(),
      {"report", "--well", (dir.Path() / "st1100").u8string(), (dir.Path() / "st1200").u8string(),
       "1300=" + (dir.Path() / "deep").u8string(), "--out", pdf.u8string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Report written to " + pdf.u8string() + " (7 pages)\n");
  const std::optional<std::string> first = testing::PdfPageText(pdf, 1);
  // The exit code and the page count are checked before this point, so they are tested even where
  // the text cannot be read.
  if (!first) GTEST_SKIP() << "pdftotext (poppler-utils) is not available";
  EXPECT_NE(first->find("1300 "), std::string::npos);
  // The interval joins the depth of a description with the one from the command line, so both
  // kinds have to end up in one ordered list.
  EXPECT_NE(first->find("1200 – 1300"), std::string::npos);
}

TEST(ReportCommand, WrongCommandLinesAndFailuresAreTold) {
  TempDir dir;
  TempDir scratch;
  // One point is too few for the analysis, so the well-formed command on this folder gets as far
  // as the table and fails there.
  testing::WriteTable(dir.Path(), {testing::Point(1, 10, 20)});
  const std::string folder = dir.Path().u8string();
  // Status 2 stands for a command line that is wrong in itself, 1 for a correct one whose work
  // failed. The error is a part of the expected message, looked for anywhere in the error output.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string error;
  } cases[] = {
      {{"report"}, 2, "expected one FOLDER"},
      {{"report", folder, folder}, 2, "expected one FOLDER"},
      {{"report", "--well", folder}, 2, "--well needs --out FILE.pdf"},
      {{"report", "--well", "--out", "x.pdf"}, 2, "--well needs at least one FOLDER"},
      {{"report", folder, "--out"}, 2, "--out needs FILE.pdf"},
      {{"report", folder, "--size", "1x1"}, 2, "unknown option --size"},
      {{"report", folder}, 1, "cannot report on " + folder + ": the analysis needs"},
      {{"report", (dir.Path() / "none").u8string()}, 1, "none"},
  };
  // A station that can be reported, whose table must not become the report.
  TempDir good;
  // The station has to be a good one: with the one-point table above, the command would fail in
  // the analysis and the refusal to overwrite would not be reached.
  const auto good_table = testing::WriteWorkedStation(good.Path(), testing::WorkedDescription());
  const std::string good_bytes = ReadFileBytes(good_table);
  const std::vector<std::string> over_table = {"report", good.Path().u8string(), "--out",
                                               good_table.u8string()};
  {
    const ZntcliRun run = RunZntcli(scratch.Path(), over_table);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("will not write the report over the table"), std::string::npos)
        << run.err;
    // The message alone would not show that the refusal came before the file was opened for
    // writing, so the bytes are compared too.
    EXPECT_EQ(ReadFileBytes(good_table), good_bytes);
  }
  for (const auto& one : cases) {
    const ZntcliRun run = RunZntcli(scratch.Path(), one.args);
    EXPECT_EQ(run.status, one.status) << one.error << ": " << run.err;
    EXPECT_NE(run.err.find(one.error), std::string::npos) << run.err;
  }
  // EXPORT is where a report without --out goes, so the folder would betray a failed run that had
  // already begun its output.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "EXPORT"));  // nothing made for a failure
}

}  // namespace
}  // namespace znt
