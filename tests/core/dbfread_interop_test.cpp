// The engine's table files as another program reads them: Python's dbfread (Debian's
// python3-dbfread) must see every value the engine stored, bit for bit, and the notes in
// the code page the header declares.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp1251.h"
#include "core/measurement_record.h"
#include "core/measurement_table.h"
#include "core/table_cursor.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::Cp;
using testing::CpText;
using testing::MakeRecord;
using testing::TempDir;

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kSmallestNormal = std::numeric_limits<double>::min();
constexpr double kSmallest = std::numeric_limits<double>::denorm_min();

// What the dump script printed: the field names and one row of cells per live record.
struct Dump {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    cells.push_back(line.substr(start, tab - start));
  }
  cells.push_back(line.substr(start));
  return cells;
}

std::string Unescaped(const std::string& cell) {
  std::string text;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\' || i + 1 == cell.size()) {
      text += cell[i];
      continue;
    }
    const char code = cell[++i];
    text += code == 't' ? '\t' : code == 'r' ? '\r' : code == 'n' ? '\n' : code;
  }
  return text;
}

// A double from Python's float.hex() ("-0x1.8000000000000p+1", "0x0.0p+0").
std::optional<double> FromPythonHex(const std::string& cell) {
  std::string_view text = cell;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.substr(0, 2) != "0x") return std::nullopt;
  text.remove_prefix(2);
  double value = 0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::hex);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The interpreters to try: $ZNT_PYTHON alone when set; otherwise python3 on PATH, then
// Debian's own, which is where python3-dbfread installs when PATH leads to another Python.
std::vector<std::string> PythonCandidates() {
  if (const char* chosen = std::getenv("ZNT_PYTHON"); chosen && *chosen) return {chosen};
  return {"python3", "/usr/bin/python3"};
}

std::string ShellQuoted(const std::string& text) { return "'" + text + "'"; }

#ifdef _WIN32
int ExitCode(int status) { return status; }  // _pclose gives the exit code itself
// The Windows build runs under Wine on the build machine, whose Python is not a Windows
// program; the Linux run checks the same files, which are written the same way.
#define SKIP_WHERE_DBFREAD_CANNOT_RUN() \
  GTEST_SKIP() << "dbfread is a Python module of the build machine, not a Windows program"
#else
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
#define SKIP_WHERE_DBFREAD_CANNOT_RUN() static_cast<void>(0)
#endif

// Runs tests/core/dbf_dump.py on the file with the first interpreter that has dbfread.
// Fails (the test never skips) when no interpreter has it.
::testing::AssertionResult DumpWithDbfread(const std::filesystem::path& file, Dump* dump) {
  const std::string script = std::string(ZNT_SOURCE_DIR) + "/tests/core/dbf_dump.py";
  for (const std::string& path : {script, file.string()}) {
    if (path.find('\'') != std::string::npos) {
      return ::testing::AssertionFailure() << "cannot pass a path holding a quote: " << path;
    }
  }
  std::string tried;
  for (const std::string& python : PythonCandidates()) {
    const std::string command = ShellQuoted(python) + " " + ShellQuoted(script) + " " +
                                ShellQuoted(file.string()) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) continue;
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      output.append(buffer, got);
    }
    const int status = pclose(pipe);
    const int code = ExitCode(status);
    tried += "\n  " + python + ": exit status " + std::to_string(code);
    if (code == 3 || code == 126 || code == 127) continue;  // no dbfread, or no interpreter
    if (code != 0) {
      return ::testing::AssertionFailure()
             << command << " failed with exit status " << code << ":\n"
             << output;
    }
    std::istringstream lines(output);
    std::string line;
    if (std::getline(lines, line)) dump->names = SplitTabs(line);
    while (std::getline(lines, line)) dump->rows.push_back(SplitTabs(line));
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "No python3 with the module dbfread was found; install python3-dbfread "
            "(apt-get install python3-dbfread) or set ZNT_PYTHON to an interpreter that has "
            "it. Tried:"
         << tried;
}

// Checks that the dump holds exactly these records, field by field and bit for bit.
void ExpectDumpHolds(const Dump& dump, const std::vector<MeasurementRecord>& expected) {
  std::vector<std::string> names;
  for (const FieldInfo& info : AllFields()) names.emplace_back(info.name);
  ASSERT_EQ(dump.names, names);
  ASSERT_EQ(dump.rows.size(), expected.size());
  for (std::size_t r = 0; r < expected.size(); ++r) {
    ASSERT_EQ(dump.rows[r].size(), names.size()) << "record " << r + 1;
    for (const FieldInfo& info : AllFields()) {
      const std::string& cell = dump.rows[r][static_cast<std::size_t>(IndexOf(info.field))];
      const FieldValue& value = expected[r][info.field];
      const std::string where = "record " + std::to_string(r + 1) + ", field " +
                                std::string(info.name) + ", dbfread gave \"" + cell + "\"";
      if (std::holds_alternative<std::monostate>(value)) {
        EXPECT_EQ(cell, "") << where;
      } else if (const Cp1251Text* text = std::get_if<Cp1251Text>(&value)) {
        EXPECT_EQ(Unescaped(cell), Utf8FromCp1251(*text)) << where;
      } else {
        const double want = std::holds_alternative<double>(value)
                                ? std::get<double>(value)
                                : static_cast<double>(std::get<std::int32_t>(value));
        const std::optional<double> got = FromPythonHex(cell);
        ASSERT_TRUE(got.has_value()) << where;
        EXPECT_EQ(Bits(*got), Bits(want)) << where << ", expected " << want;
      }
    }
  }
}

// A record with every field set to a value at an edge of what the engine stores.
MeasurementRecord EdgeRecord() {
  return MakeRecord({{Field::NUM, 1.0},
                     {Field::X, -0.0},
                     {Field::Y, 0.00001},
                     {Field::Y1, 1e20},
                     {Field::D, 1.9628571428571428},
                     {Field::D1, kLargest},
                     {Field::BRAK, std::int32_t{-32768}},
                     {Field::METKA, std::int32_t{32767}},
                     {Field::PRIM, CpText("Скважина №5: замер повторён, ЁЖИК ёжик")},
                     {Field::VPOT, kSmallest},
                     {Field::DVPOT, kSmallestNormal},
                     {Field::A, -1.9628571428571428},
                     {Field::B, -1e20},
                     {Field::SNESM, 0.1 + 0.2},
                     {Field::GAMMA, -0.00001}});
}

// Negative values, the widest note and the most negative finite double.
MeasurementRecord NegativeRecord() {
  return MakeRecord({{Field::NUM, -2.5},
                     {Field::X, -kLargest},
                     {Field::Y, -kSmallest},
                     {Field::Y1, -123456789012345.67},
                     {Field::BRAK, std::int32_t{-1}},
                     {Field::METKA, std::int32_t{0}},
                     {Field::PRIM, CpText(std::string(24, 'x') + "абвгдеёжзийклмнопрстуфхч")},
                     {Field::A, -kSmallestNormal}});
}

TEST(DbfreadInteropTest, ReadsEveryValueOfATableTheEngineCreated) {
  SKIP_WHERE_DBFREAD_CANNOT_RUN();
  TempDir folder;
  const std::vector<MeasurementRecord> records = {EdgeRecord(), MeasurementRecord{},
                                                  NegativeRecord()};
  const auto file = folder.Path() / "zNT.DBF";
  CreateMeasurementTable(file, records);
  Dump dump;
  ASSERT_TRUE(DumpWithDbfread(file, &dump));
  ExpectDumpHolds(dump, records);
}

TEST(DbfreadInteropTest, ReadsRecordsStoredThroughACursor) {
  SKIP_WHERE_DBFREAD_CANNOT_RUN();
  TempDir folder;
  const auto file = folder.Path() / "zNT.DBF";
  CreateMeasurementTable(file, {MakeRecord({{Field::NUM, 2.0}, {Field::X, 20.0}}),
                                MakeRecord({{Field::NUM, 1.0}, {Field::PRIM, CpText("удалить")}})});
  TableCursor cursor(TableAtPath(file));
  cursor.Open();  // stands on NUM 1, the second physical record
  cursor.Delete();

  const MeasurementRecord edge = EdgeRecord();
  cursor.Append();
  for (const FieldInfo& info : AllFields()) {
    const FieldValue& value = edge[info.field];
    if (const double* real = std::get_if<double>(&value)) cursor.WriteReal(info.field, *real);
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
      cursor.WriteInteger(info.field, *integer);
    }
    if (const Cp1251Text* text = std::get_if<Cp1251Text>(&value)) {
      cursor.WriteText(info.field, *text);
    }
  }
  cursor.Post();

  cursor.First();  // NUM 1: the appended record
  cursor.Next();   // NUM 2: the first record, changed the way the calculation writes
  cursor.Edit();
  cursor.WriteReal(Field::Y1, -0.0);
  cursor.WriteReal(Field::D, 1e20);
  cursor.WriteInteger(Field::BRAK, -32768);
  cursor.Clear(Field::X);
  cursor.Post();
  cursor.Close();

  const MeasurementRecord first = MakeRecord({{Field::NUM, 2.0},
                                              {Field::Y1, -0.0},
                                              {Field::D, 1e20},
                                              {Field::BRAK, std::int32_t{-32768}}});
  Dump dump;
  ASSERT_TRUE(DumpWithDbfread(file, &dump));
  ExpectDumpHolds(dump, {first, edge});
}

}  // namespace
}  // namespace znt
