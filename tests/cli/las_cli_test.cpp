// zntcli las and import-las run as processes: the JSON keys, four synthetic passes imported
// and calculated, and imports that must write nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "cli/zntcli_process.h"
#include "core/cp1251.h"
#include "core/measurement_record.h"
#include "core/table_cursor.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::ReadFileBytes;
using testing::RunZntcli;
using testing::TempDir;
using testing::WriteFileBytes;
using testing::ZntcliRun;

// Runs zntcli as a separate process and judges it by its exit status, its two output streams and
// the table it leaves on disk. The LasCliTest cases give `las` a sample or a small file written on
// the spot and check the JSON or the message. ImportLasTest writes four passes into one temporary
// folder, imports them into another and opens the resulting zNT.DBF through TableCursor. Exit
// status 0 means done, 1 that the data or the table was refused, 2 that the command line was
// wrong.
const std::filesystem::path kLasData =
    std::filesystem::path(ZNT_SOURCE_DIR) / "tests" / "las" / "data";

// Gives the keys as a set, so a comparison ignores their order but fails on a missing key as well
// as on an added one.
std::set<std::string> Keys(const nlohmann::json& object) {
  std::set<std::string> keys;
  for (const auto& item : object.items()) keys.insert(item.key());
  return keys;
}

TEST(LasCliTest, JsonHasExactlyTheDocumentedKeys) {
  const TempDir scratch;
  // This form of RunZntcli uses the C locale and catches both streams in files of the scratch
  // folder, so the folder must outlive the run.
  const ZntcliRun run =
      RunZntcli(scratch.Path(), {"las", (kLasData / "sample_2.0.las").string(), "--json"});
  // An ASSERT, because parsing the output of a failed run would throw and hide the message in
  // `run.err`.
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json las = nlohmann::json::parse(run.out);
  EXPECT_EQ(Keys(las), (std::set<std::string>{"version", "wrap", "null", "sections", "curves",
                                              "rows", "index", "warnings"}));
  // A file without warnings still has the key, holding an empty array and not null.
  EXPECT_EQ(las["warnings"], nlohmann::json::array());
  EXPECT_EQ(las["version"], "2.0");
  EXPECT_EQ(las["wrap"], false);
  EXPECT_EQ(las["null"], -999.25);
  EXPECT_EQ(las["rows"], 3);
  EXPECT_EQ(Keys(las["sections"]),
            (std::set<std::string>{"Version", "Well", "Curve", "Parameter", "Other"}));
  for (const auto& section : las["sections"].items()) {
    for (const auto& item : section.value()) {
      EXPECT_EQ(Keys(item), (std::set<std::string>{"mnemonic", "unit", "value", "description"}));
    }
  }
  EXPECT_EQ(las["sections"]["Well"][4]["value"], "ANY OIL COMPANY INC.");
  // An ASSERT, because the checks below index into the curves.
  ASSERT_EQ(las["curves"].size(), 8u);
  for (const auto& curve : las["curves"]) {
    EXPECT_EQ(Keys(curve), (std::set<std::string>{"mnemonic", "unit", "description", "count", "min",
                                                  "max", "mean"}));
  }
  EXPECT_EQ(las["curves"][0]["mnemonic"], "DEPT");
  // Over the three rows (1670 + 1669.875 + 1669.75) / 3 = 1669.875. These are multiples of 1/8,
  // which a double holds exactly, so plain equality will do.
  EXPECT_EQ(las["curves"][0]["mean"], 1669.875);
  EXPECT_EQ(las["curves"][2]["count"], 3);
  // The depth falls down this file, so `first` is larger than `last`: they follow the order of the
  // rows and are not a minimum and a maximum.
  EXPECT_EQ(las["index"], nlohmann::json::parse(
                              R"({"mnemonic":"DEPT","unit":"M","first":1670.0,"last":1669.75})"));
}

TEST(LasCliTest, JsonNullsForWhatTheFileLacksAndUtf8ForWindows1251) {
  const TempDir scratch;
  // There is no NULL line and no row after ~A, which is what makes the nulls and zero counts
  // below. Only the Cyrillic word goes through Cp1251FromUtf8; the rest is ASCII, whose bytes are
  // the same in both encodings.
  WriteFileBytes(scratch.Path() / "cp.las", "~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nCOMP. " +
                                                Cp1251FromUtf8("Каротаж").Bytes() +
                                                " : company\n~C\nDEPT.M :\nA. :\n~A\n");
  const ZntcliRun run =
      RunZntcli(scratch.Path(), {"las", (scratch.Path() / "cp.las").string(), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json las = nlohmann::json::parse(run.out);
  EXPECT_TRUE(las["null"].is_null());
  EXPECT_EQ(las["rows"], 0);
  EXPECT_TRUE(las["index"]["first"].is_null());
  EXPECT_TRUE(las["curves"][1]["min"].is_null());
  EXPECT_EQ(las["curves"][1]["count"], 0);
  EXPECT_EQ(las["sections"]["Well"][0]["value"], "Каротаж");
}

TEST(LasCliTest, MalformedFileFailsWithItsLine) {
  const TempDir scratch;
  WriteFileBytes(scratch.Path() / "bad.las", "~V\nVERS. 2.0 :\n~C\nDEPT.M :\nA. :\n~A\n1 2\n3\n");
  const ZntcliRun run = RunZntcli(scratch.Path(), {"las", (scratch.Path() / "bad.las").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("bad.las, line 8: expected 2 values"), std::string::npos) << run.err;

  // The texts of a Windows-1251 file in the message are shown in UTF-8, beside a UTF-8 name.
  WriteFileBytes(scratch.Path() / std::filesystem::u8path("плохой.las"),
                 Cp1251FromUtf8("~V\nVERS. 2.0 :\n~C\nГЛУБ.M :\nСКОР. :\n~A\n1 два\n").Bytes());
  // RunZntcli takes its arguments as UTF-8, hence u8string() for a Cyrillic name: on Windows
  // string() would give the system code page.
  const ZntcliRun cp = RunZntcli(
      scratch.Path(), {"las", (scratch.Path() / std::filesystem::u8path("плохой.las")).u8string()});
  EXPECT_EQ(cp.status, 1);
  EXPECT_NE(cp.err.find("плохой.las, line 7: expected a number for curve СКОР, found \"два\""),
            std::string::npos)
      << cp.err;
}

// A file from the field not quite to the standard: read, each warning a line on standard
// error and an entry of the JSON.
TEST(LasCliTest, WarningsOnStandardErrorAndInTheJson) {
  const TempDir scratch;
  const std::filesystem::path file = scratch.Path() / "field.las";
  WriteFileBytes(file,
                 "~V\nWRAP. NO :\n~W\nNULL. -999.25 :\n~C\nDEPT.M :\nGR.API :\nGR.API :\n~A\n"
                 "-999.25 1 2\n1 3 4\n");
  const ZntcliRun text = RunZntcli(scratch.Path(), {"las", file.string()});
  ASSERT_EQ(text.status, 0) << text.err;
  // The whole of standard error is compared, so an extra warning, a lost one or a changed order
  // fails the test.
  EXPECT_EQ(text.err, "zntcli las: warning: " + file.string() +
                          ", line 1: the ~V section has no VERS line: read as LAS 2.0\n"
                          "zntcli las: warning: " +
                          file.string() + ", line 8: a second curve GR: read as GR:1\n");
  EXPECT_NE(text.out.find("  GR:1\tAPI\t2\t"), std::string::npos) << text.out;
  const ZntcliRun json = RunZntcli(scratch.Path(), {"las", file.string(), "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json las = nlohmann::json::parse(json.out);
  EXPECT_EQ(las["warnings"], nlohmann::json::parse(R"([
      {"line": 1, "message": "the ~V section has no VERS line: read as LAS 2.0"},
      {"line": 8, "message": "a second curve GR: read as GR:1"}])"));
  // The NULL index is absent: neither counted nor the first of the range.
  EXPECT_EQ(las["curves"][0]["count"], 1);
  EXPECT_EQ(las["index"]["first"], 1.0);
}

// One pass: depth 99.5..102.5 m, the interval 100..102 holding `speeds` and `values` at
// 100, 101 and 102 m (a NULL speed at 100.5 m), wild values outside it.
void WritePass(const std::filesystem::path& file, const std::string& speed_unit,
               const std::string& speeds, const std::string& values) {
  // The three speeds and three values once split; the rows below index both as 0 to 2, so each
  // string must hold at least three numbers.
  std::vector<std::string> s;
  std::vector<std::string> v;
  for (const auto& [text, out] : {std::pair{speeds, &s}, std::pair{values, &v}}) {
    std::size_t start = 0;
    // Takes the text before each space. The last number has no space after it and is added behind
    // the loop: "1.25 1.5 1.75" gives two pieces here and "1.75" there. Two spaces in a row would
    // give an empty piece.
    for (std::size_t end; (end = text.find(' ', start)) != std::string::npos; start = end + 1) {
      out->push_back(text.substr(start, end - start));
    }
    out->push_back(text.substr(start));
  }
  // The row at 100.5 m has a real value, 77, beside its NULL speed, so the expected means hold
  // only if the whole row is dropped. In the first pass 7.5, 7.625 and 7.75 average 7.625; with 77
  // among them the mean would be about 24.97.
  WriteFileBytes(file,
                 "~Version\r\nVERS. 2.0 :\r\nWRAP. NO :\r\n~Well\r\nNULL. -999.25 :\r\n"
                 "~Curve\r\nDEPT.M : depth\r\nCS." +
                     speed_unit +
                     " : cable speed\r\nRPS.RPS : spinner\r\n~A\r\n"
                     "99.5 5000 5000\r\n100.0 " +
                     s[0] + " " + v[0] + "\r\n100.5 -999.25 77\r\n101.0 " + s[1] + " " + v[1] +
                     "\r\n102.0 " + s[2] + " " + v[2] + "\r\n102.5 -5000 -5000\r\n");
}

// Passes and table live in separate folders, so the table folder starts without a zNT.DBF. Each
// test gets a new fixture and may overwrite a pass to spoil it without touching the other tests.
class ImportLasTest : public ::testing::Test {
 protected:
  // The units differ on purpose: metres per minute are multiplied by 60 and metres per hour are
  // taken as they are, in either letter case. Only the means lie on the line, not the single rows:
  // 1.25 M/MIN is 75 m/h, for which the line gives 6.6875 and not 7.5.
  void SetUp() override {
    // Two passes down and two up on the line value = speed / 16 + 2, so VPOT = 2 * 16 = 32.
    WritePass(Pass(0), "M/MIN", "1.25 1.5 1.75", "7.5 7.625 7.75");   // 90 m/h, 7.625
    WritePass(Pass(1), "m/h", "170 180 190", "13 13.25 13.5");        // 180 m/h, 13.25
    WritePass(Pass(2), "M/HR", "-50 -60 -70", "-1.5 -1.75 -2");       // -60 m/h, -1.75
    WritePass(Pass(3), "m/min", "-2.5 -2 -1.5", "-5.25 -5.5 -5.75");  // -120 m/h, -5.5
  }
  // The index counts from 0 but the file name from 1, so a message about Pass(1) names
  // проход_2.las.
  std::filesystem::path Pass(int i) const {
    return passes_.Path() / std::filesystem::u8path("проход_" + std::to_string(i + 1) + ".las");
  }
  // Builds the command line for all four passes, with the options in `extra` placed before the
  // file names. The order of the files matters, since the tests expect the records in that order.
  std::vector<std::string> Import(const std::filesystem::path& folder,
                                  std::vector<std::string> extra = {}) const {
    std::vector<std::string> args{"import-las", folder.string(), "--speed", "CS",     "--value",
                                  "RPS",        "--top",         "100",     "--base", "102"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (int i = 0; i < 4; ++i) args.push_back(Pass(i).u8string());
    return args;
  }

  TempDir passes_;
  TempDir table_;
};

TEST_F(ImportLasTest, FourPassesImportedAndCalculated) {
  const ZntcliRun imported = RunZntcli(table_.Path(), Import(table_.Path()));
  ASSERT_EQ(imported.status, 0) << imported.err;
  TableCursor table(TableAtPath(table_.Path() / "zNT.DBF"));
  table.Open();
  // An ASSERT, because the loop below indexes `expected` by row and more than four records would
  // run past its end.
  ASSERT_EQ(table.RecordCount(), 4);
  const double expected[4][2] = {{90, 7.625}, {180, 13.25}, {-60, -1.75}, {-120, -5.5}};
  int row = 0;
  for (table.First(); !table.AtEnd(); table.Next(), ++row) {
    EXPECT_EQ(table.ReadReal(Field::NUM), row + 1);
    // Plain equality works here too: the expected means are whole numbers or multiples of 1/8.
    EXPECT_EQ(table.ReadReal(Field::X), expected[row][0]);
    EXPECT_EQ(table.ReadReal(Field::Y), expected[row][1]);
    EXPECT_EQ(table.ReadInteger(Field::METKA), 1);
    EXPECT_EQ(Utf8FromCp1251(table.ReadText(Field::PRIM, '.')),
              "проход_" + std::to_string(row + 1) + ".las 100-102 M");
  }
  // The cursor is closed while calc, another process, works on the table, and is opened again to
  // read the results from the file.
  table.Close();

  const ZntcliRun calculated = RunZntcli(table_.Path(), {"calc", table_.Path().string()});
  ASSERT_EQ(calculated.status, 0) << calculated.err;
  table.Open();
  // The fitted line is value = A * speed + B, and VPOT = B / A = 2 * 16 = 32. A fit may round in
  // its last bits, hence EXPECT_DOUBLE_EQ. Open() leaves the cursor on the first record, which is
  // the one read here.
  EXPECT_DOUBLE_EQ(table.ReadReal(Field::A), 1.0 / 16);
  EXPECT_DOUBLE_EQ(table.ReadReal(Field::B), 2.0);
  EXPECT_DOUBLE_EQ(table.ReadReal(Field::VPOT), 32.0);
}

TEST_F(ImportLasTest, AppendNumbersAfterTheHighest) {
  testing::WriteTable(table_.Path(), testing::WorkedExample());
  const ZntcliRun imported = RunZntcli(table_.Path(), Import(table_.Path(), {"--append"}));
  ASSERT_EQ(imported.status, 0) << imported.err;
  TableCursor table(TableAtPath(table_.Path() / "zNT.DBF"));
  table.Open();
  // Four passes make ten records, so the worked example brings six. The last pass must then be
  // number 10, with the -120 m/h of Pass(3).
  EXPECT_EQ(table.RecordCount(), 10);
  table.Last();
  EXPECT_EQ(table.ReadReal(Field::NUM), 10.0);
  EXPECT_EQ(table.ReadReal(Field::X), -120.0);
}

TEST_F(ImportLasTest, NothingIsWrittenWhenAnyFileFails) {
  // Renames only the curve's mnemonic, at the same length. The broken pass is the last one, so an
  // import that stored each pass as it read it would already have written three records.
  WriteFileBytes(Pass(3), ReadFileBytes(Pass(3)).replace(ReadFileBytes(Pass(3)).find("RPS.RPS"), 7,
                                                         "RPM.RPS"));
  const ZntcliRun created = RunZntcli(table_.Path(), Import(table_.Path()));
  EXPECT_EQ(created.status, 1);
  EXPECT_NE(created.err.find("проход_4.las: no curve RPS"), std::string::npos) << created.err;
  EXPECT_FALSE(std::filesystem::exists(table_.Path() / "zNT.DBF"));

  testing::WriteTable(table_.Path(), testing::WorkedExample());
  // The file is compared byte for byte, so even a change to its header alone would show.
  const std::string before = ReadFileBytes(table_.Path() / "zNT.DBF");
  EXPECT_EQ(RunZntcli(table_.Path(), Import(table_.Path(), {"--append"})).status, 1);
  EXPECT_EQ(ReadFileBytes(table_.Path() / "zNT.DBF"), before);
  // Without --append an existing table is refused.
  WritePass(Pass(3), "M/MIN", "1 1 1", "1 1 1");
  // Pass(3) has its RPS curve again, so the refusal can come only from the table already there.
  const ZntcliRun refused = RunZntcli(table_.Path(), Import(table_.Path()));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("exists already"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFileBytes(table_.Path() / "zNT.DBF"), before);
}

// A folder that does not exist yet is created; a pass read with warnings imports with them
// on standard error.
TEST_F(ImportLasTest, IntoANewFolderWithWarnings) {
  std::string pass = ReadFileBytes(Pass(2));
  const std::string vers = "VERS. 2.0 :\r\n";
  pass.erase(pass.find(vers), vers.size());
  WriteFileBytes(Pass(2), pass);
  // Two levels, neither of which exists, so the import has to create the parent folder too.
  const std::filesystem::path folder = table_.Path() / "well 112" / "station 1500";
  const ZntcliRun imported = RunZntcli(table_.Path(), Import(folder));
  ASSERT_EQ(imported.status, 0) << imported.err;
  // An exact match, which also shows that the other three passes give no warning.
  EXPECT_EQ(imported.err, "zntcli import-las: warning: " + Pass(2).u8string() +
                              ", line 1: the ~V section has no VERS line: read as LAS 2.0\n");
  TableCursor table(TableAtPath(folder / "zNT.DBF"));
  table.Open();
  EXPECT_EQ(table.RecordCount(), 4);
  // With --append the table must be there: no folder is made for it.
  const ZntcliRun appended =
      RunZntcli(table_.Path(), Import(table_.Path() / "elsewhere", {"--append"}));
  EXPECT_EQ(appended.status, 1);
  EXPECT_FALSE(std::filesystem::exists(table_.Path() / "elsewhere"));
}

// What cannot give a point is refused naming the LAS file: a FIFO (at once, not waiting for
// a writer), and a mean too large for a number.
TEST_F(ImportLasTest, RefusalsNameTheLasFile) {
  // Both readings are finite, but their sum, 2e308, is beyond the largest double, about 1.8e308;
  // so is 1e308 M/S once multiplied by 3600 to get metres per hour.
  WriteFileBytes(Pass(1),
                 "~V\nVERS. 2.0 :\n~C\nDEPT.M :\nCS.M/S :\nRPS.RPS :\n~A\n"
                 "100 1e308 1\n101 1e308 1\n");
  const ZntcliRun huge = RunZntcli(table_.Path(), Import(table_.Path()));
  EXPECT_EQ(huge.status, 1);
  EXPECT_NE(huge.err.find("проход_2.las: the mean of curve CS is too large"), std::string::npos)
      << huge.err;
#ifndef _WIN32
  // mkfifo fails on a path that exists, so the ordinary file has to go first.
  std::filesystem::remove(Pass(1));
  ASSERT_EQ(mkfifo(Pass(1).c_str(), 0600), 0);
  // Opening a FIFO to read normally blocks until a writer comes, and RunZntcli waits for the
  // process without a time limit: an import that opened it that way would hang the test instead of
  // failing it.
  const ZntcliRun fifo = RunZntcli(table_.Path(), Import(table_.Path()));
  EXPECT_EQ(fifo.status, 1);
  EXPECT_NE(fifo.err.find("проход_2.las: is not a regular file"), std::string::npos) << fifo.err;
  const ZntcliRun las = RunZntcli(table_.Path(), {"las", Pass(1).u8string()});
  EXPECT_EQ(las.status, 1);
  EXPECT_NE(las.err.find("проход_2.las: is not a regular file"), std::string::npos) << las.err;
#endif
  // Checked after all the refusals, so it covers the huge mean and, where it is run, the FIFO.
  EXPECT_FALSE(std::filesystem::exists(table_.Path() / "zNT.DBF"));
}

// The mnemonics are typed in UTF-8; a Windows-1251 file spells Cyrillic ones in its bytes.
TEST_F(ImportLasTest, CyrillicMnemonicsOfAWindows1251File) {
  WriteFileBytes(Pass(0), Cp1251FromUtf8("~V\nVERS. 2.0 :\nWRAP. NO :\n~C\nГЛУБ.M :\n"
                                         "СКОР.M/MIN : скорость\nОБОР.RPS :\n~A\n"
                                         "100 2 5\n101 4 7\n")
                              .Bytes());
  // Without --top and --base every row of the file counts.
  const ZntcliRun imported =
      RunZntcli(table_.Path(), {"import-las", table_.Path().string(), "--speed", "СКОР", "--value",
                                "ОБОР", Pass(0).u8string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  TableCursor table(TableAtPath(table_.Path() / "zNT.DBF"));
  table.Open();
  // The mean speed is (2 + 4) / 2 = 3 M/MIN, or 180 m/h, and the mean value (5 + 7) / 2 = 6.
  EXPECT_EQ(table.ReadReal(Field::X), 180.0);
  EXPECT_EQ(table.ReadReal(Field::Y), 6.0);
}

TEST_F(ImportLasTest, UnknownSpeedUnitNeedsAFactor) {
  // Only the unit differs from the usual second pass, so the mean is still 180.
  WritePass(Pass(1), "RPM", "170 180 190", "13 13.25 13.5");
  const ZntcliRun refused = RunZntcli(table_.Path(), Import(table_.Path()));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("проход_2.las: the speed curve CS is in \"RPM\""), std::string::npos)
      << refused.err;
  const ZntcliRun imported =
      RunZntcli(table_.Path(), Import(table_.Path(), {"--speed-factor", "0.5"}));
  ASSERT_EQ(imported.status, 0) << imported.err;
  TableCursor table(TableAtPath(table_.Path() / "zNT.DBF"));
  table.Open();
  // Moves from the first record to the second, that of Pass(1): 180 * 0.5 = 90.
  table.Next();
  EXPECT_EQ(table.ReadReal(Field::X), 90.0);
}

TEST_F(ImportLasTest, CommandLineErrors) {
  // Each case leaves out or spoils one thing, and `fragment` is the part of the message that must
  // name it.
  const struct {
    std::vector<std::string> args;
    const char* fragment;
  } cases[] = {
      {{"import-las", table_.Path().string(), "--value", "RPS", Pass(0).u8string()},
       "--speed MNEM is required"},
      {{"import-las", table_.Path().string(), "--speed", "CS", "--value", "RPS", "--top", "1",
        Pass(0).u8string()},
       "--top and --base go together"},
      {{"import-las", table_.Path().string(), "--speed", "CS", "--value", "RPS", "--top", "x",
        "--base", "1", Pass(0).u8string()},
       "--top expects a number"},
      {{"import-las", table_.Path().string(), "--speed", "CS", "--value", "RPS"},
       "at least one LAS FILE"},
  };
  for (const auto& c : cases) {
    const ZntcliRun run = RunZntcli(table_.Path(), c.args);
    // Status 2 sets a wrong command line apart from refused data, which gives 1. The fragment is
    // printed on failure to tell which case of the loop it was.
    EXPECT_EQ(run.status, 2) << c.fragment;
    EXPECT_NE(run.err.find(c.fragment), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace znt
