// zntcli run as a process on temporary copies of tables: its output, exit status and the
// files it writes, checked against the library and against the stored records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "calc/flow_calculation.h"
#include "cli/zntcli_process.h"
#include "core/cp1251.h"
#include "core/measurement_record.h"
#include "core/number_text.h"
#include "core/table_cursor.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::Cp;
using testing::CpText;
using testing::Point;
using testing::ReadFileBytes;
using testing::RunZntcli;
using testing::TempDir;
using testing::ZntcliRun;

using testing::kZntcli;
const std::filesystem::path kDeliveredTable =
    std::filesystem::path(ZNT_SOURCE_DIR) / "data" / "zNT.DBF";

std::vector<std::string> SplitLines(const std::string& text, const std::string& ending) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(ending, start)) != std::string::npos;
       start = end + ending.size()) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the last line has no ending";
  return lines;
}

// RFC 4180 rows: fields split at commas, quoted fields with doubled quotes and line breaks.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    std::string& cell = rows.back().back();
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      rows.emplace_back(1);
    } else {
      cell += c;
    }
  }
  EXPECT_FALSE(quoted);
  EXPECT_EQ(rows.back(), std::vector<std::string>(1)) << "the output must end with a line break";
  rows.pop_back();
  return rows;
}

std::vector<MeasurementRecord> StoredRecords(const std::filesystem::path& table) {
  TableCursor cursor(TableAtPath(table));
  cursor.Open();
  std::vector<MeasurementRecord> records;
  for (int row = 0; row < cursor.RecordCount(); ++row) records.push_back(cursor.RecordAt(row));
  return records;
}

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Equal values, reals bit for bit (sign of 0 included).
bool SameBits(const FieldValue& a, const FieldValue& b) {
  const auto* da = std::get_if<double>(&a);
  const auto* db = std::get_if<double>(&b);
  if (da != nullptr && db != nullptr) return Bits(*da) == Bits(*db);
  return a == b;
}

// One dumped cell against the stored value it stands for.
void ExpectCellShows(const std::string& cell, const FieldValue& value, const std::string& where) {
  SCOPED_TRACE(where + " = \"" + cell + "\"");
  if (std::holds_alternative<std::monostate>(value)) {
    EXPECT_EQ(cell, "");
  } else if (const auto* real = std::get_if<double>(&value)) {
    EXPECT_EQ(cell.find_first_not_of("-0123456789."), std::string::npos);
    const std::optional<double> parsed = ParseRealText(cell);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(SameBits(*parsed, *real)) << *parsed << " vs " << *real;
  } else if (const auto* integer = std::get_if<std::int32_t>(&value)) {
    EXPECT_EQ(cell, std::to_string(*integer));
  } else {
    EXPECT_EQ(cell, Utf8FromCp1251(std::get<Cp1251Text>(value)));
  }
}

class ZntcliTest : public ::testing::Test {
 protected:
  std::filesystem::path Folder(const std::string& name, const std::filesystem::path& table) {
    auto folder = dir_.Path() / name;
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(table, folder / "zNT.DBF",
                               std::filesystem::copy_options::overwrite_existing);
    return folder;
  }
  TempDir dir_;
};

// calc on a copy of the delivered table gives what the library gives on another copy, and
// dump shows every stored value exactly; numbers keep a full stop in a Russian locale.
TEST_F(ZntcliTest, CalcAndDumpOnTheDeliveredTable) {
  ASSERT_TRUE(std::filesystem::exists(kDeliveredTable));
  const auto by_library = Folder("library", kDeliveredTable);
  VectorLogSink library_log;
  TableCursor table2(TableAtPath(by_library / "zNT.DBF"));
  RunFlowCalculation(table2, library_log, Cp1251Text(), by_library / "!Res.txt");
  const std::vector<MeasurementRecord> expected = StoredRecords(by_library / "zNT.DBF");
  ASSERT_FALSE(expected.empty());

  struct LocaleCase {
    const char* locale;
    const char* date_time_pattern;  // line 1 after "Дата расчета="
  };
#ifdef _WIN32
  // A Windows program takes its locale from the system, not from the environment.
  const LocaleCase locales[] = {{"C", ".+"}};
#else
  const LocaleCase locales[] = {{"C", ".+"},
                                {"ru_RU.UTF-8", R"(\d\d\.\d\d\.\d{4} \d{1,2}:\d\d:\d\d)"}};
#endif
  std::string first_dump;
  for (const LocaleCase& c : locales) {
    SCOPED_TRACE(c.locale);
    const auto folder = Folder(c.locale, kDeliveredTable);
    const ZntcliRun calc = RunZntcli(dir_.Path(), c.locale, {"calc", folder.string()});
    ASSERT_EQ(calc.status, 0) << calc.err;
    EXPECT_EQ(calc.err, "");

    // The log on stdout (UTF-8) is the library's log; the file holds it in Windows-1251.
    const std::vector<std::string> lines = SplitLines(calc.out, "\n");
    ASSERT_EQ(lines.size(), library_log.Lines().size());
    const std::string date_prefix = "Дата расчета=";
    ASSERT_EQ(lines[0].substr(0, date_prefix.size()), date_prefix);
    EXPECT_TRUE(
        std::regex_match(lines[0].substr(date_prefix.size()), std::regex(c.date_time_pattern)))
        << lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i], Utf8FromCp1251(library_log.Lines()[i]));
    }
    std::string file_bytes;
    for (const std::string& line : lines) file_bytes += Cp(line) + "\r\n";
    EXPECT_EQ(ReadFileBytes(folder / "!Res.txt"), file_bytes);

    const std::vector<MeasurementRecord> stored = StoredRecords(folder / "zNT.DBF");
    ASSERT_EQ(stored.size(), expected.size());
    for (std::size_t r = 0; r < stored.size(); ++r) {
      for (const FieldInfo& info : AllFields()) {
        EXPECT_TRUE(SameBits(stored[r][info.field], expected[r][info.field]))
            << "record " << r << " " << info.name;
      }
    }

    const ZntcliRun dump = RunZntcli(dir_.Path(), c.locale, {"dump", folder.string()});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::vector<std::vector<std::string>> rows = ParseCsv(dump.out);
    ASSERT_EQ(rows.size(), stored.size() + 1);
    std::vector<std::string> header;
    for (const FieldInfo& info : AllFields()) header.emplace_back(info.name);
    EXPECT_EQ(rows[0], header);
    for (std::size_t r = 0; r < stored.size(); ++r) {
      ASSERT_EQ(rows[r + 1].size(), header.size());
      for (std::size_t f = 0; f < header.size(); ++f) {
        ExpectCellShows(rows[r + 1][f], stored[r][AllFields()[f].field],
                        "row " + std::to_string(r + 1) + " " + header[f]);
      }
    }
    if (first_dump.empty()) {
      first_dump = dump.out;
    } else {
      EXPECT_EQ(dump.out, first_dump);
    }
  }
}

// The text forms of dump: shortest exact reals in plain notation, empty fields empty, notes
// quoted only when a comma, a quote or a line break needs it.
TEST_F(ZntcliTest, DumpWritesExactNumbersAndQuotesNotes) {
  const auto folder = dir_.Path() / "notes";
  std::filesystem::create_directory(folder);
  testing::WriteTable(
      folder, {testing::MakeRecord({{Field::NUM, 1.0},
                                    {Field::X, 0.1},
                                    {Field::Y, -2.5},
                                    {Field::METKA, std::int32_t{-1}},
                                    {Field::PRIM, testing::CpText("скв. 12")}}),
               testing::MakeRecord({{Field::NUM, 2.0},
                                    {Field::X, 1e20},
                                    {Field::Y, 1e-7},
                                    {Field::PRIM, testing::CpText("a,b \"c\"")}}),
               testing::MakeRecord(
                   {{Field::NUM, 3.0}, {Field::PRIM, Cp1251Text::FromAscii("two\nlines")}})});
  const ZntcliRun dump = RunZntcli(dir_.Path(), "C", {"dump", folder.string()});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out,
            "NUM,X,Y,Y1,D,D1,BRAK,METKA,PRIM,VPOT,DVPOT,A,B,SNESM,GAMMA\n"
            "1,0.1,-2.5,,,,,-1,скв. 12,,,,,,\n"
            "2,100000000000000000000,0.0000001,,,,,,\"a,b \"\"c\"\"\",,,,,,\n"
            "3,,,,,,,,\"two\nlines\",,,,,,\n");
}

// Exit status 0 for success and help, 1 for a failed command with its message on stderr,
// 2 for a wrong command line with the usage on stderr.
TEST_F(ZntcliTest, ExitStatusAndMessages) {
  const std::string missing = (dir_.Path() / "missing").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* in_out;  // expected in stdout
    const char* in_err;  // expected in stderr
  };
  const Case cases[] = {
      {{}, 2, "", "Usage: zntcli COMMAND"},
      {{"--help"}, 0, "calc FOLDER", ""},
      {{"-h"}, 0, "dump FOLDER", ""},
      {{"help"}, 0, "help [COMMAND]", ""},
      {{"help", "calc"}, 0, "Usage: zntcli calc FOLDER", ""},
      {{"calc", "--help"}, 0, "Usage: zntcli calc FOLDER", ""},
      {{"help", "frob"}, 2, "", "frob"},
      {{"frob"}, 2, "", "Usage: zntcli COMMAND"},
      {{"calc"}, 2, "", "Usage: zntcli calc FOLDER"},
      {{"dump", "a", "b"}, 2, "", "Usage: zntcli dump FOLDER"},
      {{"calc", missing}, 1, "", "zNT.DBF"},
      {{"dump", missing}, 1, "", "zNT.DBF"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& arg : c.args) joined += " " + arg;
    SCOPED_TRACE("zntcli" + joined);
    const ZntcliRun outcome = RunZntcli(dir_.Path(), "C", c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_NE(outcome.out.find(c.in_out), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.err.find(c.in_err), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.empty(), c.status == 0) << outcome.err;
  }
}

// A calculation that stops: status 1, the Russian message on stderr, the log lines so far
// on stdout, no log file.
TEST_F(ZntcliTest, StoppedCalculationReportsTheReason) {
  const auto folder = dir_.Path() / "one-speed";
  std::filesystem::create_directory(folder);
  testing::WriteTable(folder, {Point(1, 7, 1), Point(2, 7, 2), Point(3, 7, 3), Point(4, 7, 5)});
  const ZntcliRun calc = RunZntcli(dir_.Path(), "ru_RU.UTF-8", {"calc", folder.string()});
  EXPECT_EQ(calc.status, 1);
  EXPECT_NE(calc.err.find("одной скорости"), std::string::npos) << calc.err;
  const std::vector<std::string> lines = SplitLines(calc.out, "\n");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5], "1-й этап расчета");
  EXPECT_FALSE(std::filesystem::exists(folder / "!Res.txt"));
}

#ifndef _WIN32
// dump whose output waits (a pager the user has not scrolled) holds no lock meanwhile: a
// calculation on the same table goes ahead instead of giving up after its wait.
TEST_F(ZntcliTest, ADumpWhoseOutputWaitsHoldsNoLock) {
  const auto folder = dir_.Path() / "paged";
  std::filesystem::create_directory(folder);
  std::vector<MeasurementRecord> points;
  for (int i = 0; i < 3000; ++i) points.push_back(Point(i + 1, 10 + i % 5, 2.5 * i + i % 5));
  testing::WriteTable(folder, points);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t dump = ::fork();
  if (dump == 0) {
    ::dup2(pipe_ends[1], 1);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ::execl(kZntcli.c_str(), kZntcli.c_str(), "dump", folder.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  // The output far exceeds what the pipe holds: dump waits in its write from here on.
  char first = 0;
  ASSERT_EQ(::read(pipe_ends[0], &first, 1), 1);
  const ZntcliRun calc = RunZntcli(dir_.Path(), "C", {"calc", folder.string()});
  EXPECT_EQ(calc.status, 0) << calc.err;
  ::close(pipe_ends[0]);  // dump ends on the broken pipe
  int status = 0;
  ::waitpid(dump, &status, 0);
}
#endif

}  // namespace
}  // namespace znt
