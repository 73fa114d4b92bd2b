/*
 * Checks the text that ResultReport builds from a measurement table, and the state in which it
 * leaves the table cursor. ReportOf writes records to a temporary table, runs the report and hands
 * back the lines as byte strings; tests that need a damaged file, a missing file or a second
 * cursor call ResultReport directly. Expected texts are written in UTF-8 and go through Cp before
 * the comparison. Line indexes rest on one layout: 15 lines come before the rows, so the rows
 * start at index 15 and each record moves what follows down by one.
 */
#include "export/result_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/table_cursor.h"
#include "core/table_error.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::Cp;
using testing::CpText;
using testing::MakeRecord;

// Pure ASCII, so its bytes can be joined to the UTF-8 text in ExpectedEmptyReport and still be
// right after Cp.
const Cp1251Text kDate = Cp1251Text::FromAscii("20.11.2002 10:15:00");

// The report of a table holding `records`, read through a fresh Table2.
std::vector<std::string> ReportOf(const std::vector<MeasurementRecord>& records,
                                  char decimal_separator = '.') {
  testing::TempDir temp;
  TableCursor table2(TableAtPath(testing::WriteTable(temp.Path(), records)));
  std::vector<Cp1251Text> lines;
  ResultReport(table2, kDate, decimal_separator, lines);
  // Checked here so that the tests using this helper also prove that a successful report closes
  // the cursor.
  EXPECT_FALSE(table2.IsOpen());
  return testing::BytesOf(lines);
}

TEST(ResultReport, AFieldThatCannotBeReadLeavesTable2Closed) {
  testing::TempDir temp;
  const auto file = testing::WriteTable(temp.Path(), {testing::Point(1, 10, 25)});
  // D is a numeric column, so "abc" makes the failure come while a row is being read, after the
  // table was opened. The cursor must be closed on this path too.
  testing::DamageField(file, 0, Field::D, "abc");
  TableCursor table2(TableAtPath(file));
  std::vector<Cp1251Text> lines;
  EXPECT_THROW(ResultReport(table2, kDate, '.', lines), TableError);
  EXPECT_FALSE(table2.IsOpen());
}

// Overload of testing::Cp for a whole list of lines; single strings still resolve to the one from
// the using-declaration above.
std::vector<std::string> Cp(const std::vector<std::string>& utf8_lines) {
  std::vector<std::string> lines;
  for (const auto& line : utf8_lines) lines.push_back(testing::Cp(line));
  return lines;
}

// The head and the trailer around the rows, as the empty table shows them, in UTF-8.
std::vector<std::string> ExpectedEmptyReport() {
  const std::string equals(66, '=');
  const std::string dots(66, '.');
  // Rows belong between the last two rules of equals signs, indexes 14 and 15, which touch here
  // because there are no records. The results after "=" are blank rather than zero, while the
  // three counts do show 0.
  return {
      "Дата расчета=" + kDate.Bytes(),
      "",
      "                     Г Е О Ф И З И К А",
      "",
      "          РАСЧЕТ СКОРОСТИ ПОТОКА ФЛЮИДА В СКВАЖИНЕ",
      "            по данным механической расходометрии",
      "",
      "Аппроксимация функцией вида : ",
      "    Знач.Расч. = A * Vприб + B",
      "",
      "",
      equals,
      " N | Скор. |____Значение____|  Коэф. |  Коэф. | Это| Учесть |Прим.",
      "п/п|прибора| измер.|расчетн.|анорм(1)|анорм(2)|брак|при расч|",
      equals,
      equals,
      "",
      "1. Всего замеров    = 0",
      "     не учитываемых = 0",
      "               брак = 0",
      "2. Несмещенная оценка дисперсии (Sнесм) = ",
      "3. Значение Gamma для отбраковки точек  = ",
      "4. A =   B = ",
      "5. Скорость потока флюида в скважине    = ",
      "",
      dots,
      "Программа zNT.exe",
      "Windows-95/98",
      "",
      "Версия 1.00  от 01.11.2002",
      "Разработчики zNT, Москва, 2026",
      "E-mail: znt@example.org",
      "http://www.example.org/znt",
      "http://znt.example.org",
      dots,
      "Алгоритм обработки реализован по методике, предложенной ",
      "F. E. Grubbs (1950, 1969, США), в применении к линейной регрессии.",
      "Использованные источники : ",
      "1.F. E. Grubbs",
      "  Annals of Mathematical Statistics, Vol. 21, No. 1",
      "  \"Sample criteria for",
      "  testing outlying",
      "  observations\", pp. 27-58, 1950.",
      "2.F. E. Grubbs",
      "  Technometrics, Vol. 11, No. 1",
      "  \"Procedures for detecting",
      "  outlying observations",
      "  in samples\", pp. 1-21, 1969.",
      "3.A. D. Hill",
      "  SPE Monograph, Vol. 14",
      "  \"Production Logging:",
      "  Theoretical and Interpretive",
      "  Elements\", Society of Petroleum Engineers, Richardson TX, 1990.",
      "4.N. R. Draper, H. Smith \"Applied Regression Analysis\", 3rd ed., New York, \"Wiley\", "
      "1998.",
      "",
  };
}

// Columns (1-based) of the bars in a line.
std::vector<std::size_t> BarColumns(const std::string& line) {
  std::vector<std::size_t> columns;
  // Bytes are counted, which equals columns only for 1251 text with one byte per character. On
  // UTF-8 input each Cyrillic letter would push the later bars too far right.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '|') columns.push_back(i + 1);
  }
  return columns;
}

TEST(ResultReport, EmptyTableGivesThe55FixedLines) {
  const std::vector<std::string> lines = ReportOf({});
  EXPECT_EQ(lines, Cp(ExpectedEmptyReport()));
  // ASSERT rather than EXPECT, because the checks below index into the lines and would run past
  // the end of a shorter report.
  ASSERT_EQ(lines.size(), 55u);
  // The rules and the column heads are as wide as the layout needs.
  for (int i : {11, 14, 15, 25, 34}) EXPECT_EQ(lines[static_cast<std::size_t>(i)].size(), 66u);
  EXPECT_EQ(lines[12].size(), 66u);
  EXPECT_EQ(lines[13].size(), 61u);
  EXPECT_EQ(BarColumns(lines[13]), (std::vector<std::size_t>{4, 12, 20, 29, 38, 47, 52, 61}));
  // Column 20 has no bar in the upper head line: the 16-character "Значение" heading spans the
  // measured cell (7), its bar (1) and the calculated cell (8).
  EXPECT_EQ(BarColumns(lines[12]), (std::vector<std::size_t>{4, 12, 29, 38, 47, 52, 61}));
  // The values of the results begin in column 43.
  for (int i : {20, 21, 23}) EXPECT_EQ(lines[static_cast<std::size_t>(i)].size(), 42u);
}

TEST(ResultReport, RowsAlignTheirCellsAndCutNothing) {
  struct Case {
    const char* what;
    MeasurementRecord record;
    std::string row;  // UTF-8
  };
  // The cases fix the cell rules. Empty NUM, X, Y, BRAK and METKA stay blank, but empty Y1, D and
  // D1 print as 0.000. X is right-aligned; NUM, Y and the two marks are centred with the odd space
  // on the right, so 25 in 7 columns gets 2 spaces before and 3 after. The note loses its outer
  // spaces. In the last case X is 1 character too wide and D is 2, which moves the final bar from
  // column 61 to 64.
  const std::vector<Case> cases = {
      {"every field empty", MeasurementRecord{},
       "   |       |       |   0.000|   0.000|   0.000|    |        |"},
      {"a full record",
       MakeRecord({{Field::NUM, 5.0},
                   {Field::X, 10.0},
                   {Field::Y, 25.0},
                   {Field::Y1, 25.5},
                   {Field::D, -0.25},
                   {Field::D1, 1.2346},
                   {Field::BRAK, 1},
                   {Field::METKA, 1},
                   {Field::PRIM, CpText("  скв. 12  ")}}),
       " 5 |     10|  25   |  25.500|  -0.250|   1.235| 1  |   1    |скв. 12"},
      {"two-digit number, fractions",
       MakeRecord({{Field::NUM, 12.0},
                   {Field::X, -2.5},
                   {Field::Y, 0.125},
                   {Field::METKA, 0},
                   {Field::BRAK, -1}}),
       "12 |   -2.5| 0.125 |   0.000|   0.000|   0.000| -1 |   0    |"},
      {"values as wide as their cells",
       MakeRecord(
           {{Field::NUM, 100.0}, {Field::X, 1234.25}, {Field::Y1, 1234.5}, {Field::METKA, 32767}}),
       "100|1234.25|       |1234.500|   0.000|   0.000|    | 32767  |"},
      {"a speed wider than its cell moves the rest right",
       MakeRecord({{Field::NUM, 3.0}, {Field::X, 12345.25}, {Field::Y, 7.0}, {Field::D, 123456.5}}),
       " 3 |12345.25|   7   |   0.000|123456.500|   0.000|    |        |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines = ReportOf({c.record});
    ASSERT_EQ(lines.size(), 56u);
    EXPECT_EQ(lines[15], Cp(c.row));
  }
}

TEST(ResultReport, RowBarsStandUnderTheColumnHeads) {
  const std::vector<std::string> lines = ReportOf(testing::WorkedExample());
  ASSERT_EQ(lines.size(), 61u);
  for (std::size_t row = 15; row < 21; ++row) {
    EXPECT_EQ(BarColumns(lines[row]), BarColumns(lines[13])) << lines[row];
  }
  // Rows follow NUM order, whatever the order of the records in the file.
  const std::vector<std::string> reversed =
      ReportOf({testing::Point(2, 20, 44), testing::Point(1, 10, 25)});
  // The first 12 characters are the number and speed cells with their bars, enough to tell which
  // record landed on the line.
  EXPECT_EQ(reversed[15].substr(0, 12), " 1 |     10|");
  EXPECT_EQ(reversed[16].substr(0, 12), " 2 |     20|");
}

// The expected totals fit a test of sign. METKA that is empty, 0 or negative counts as left out
// (records 1, 2, 4 and 7), and BRAK above 0 counts as rejected (records 2, 5 and 7). The counts
// are independent: records 2 and 7 are in both.
TEST(ResultReport, CountsRecordsLeftOutAndRejected) {
  std::vector<MeasurementRecord> records;
  // METKA, BRAK: empty, empty | 0, 1 | 1, 0 | -1, -1 | 2, 2 | 1, empty | empty, 1
  records.push_back(MakeRecord({{Field::NUM, 1.0}}));
  records.push_back(MakeRecord({{Field::NUM, 2.0}, {Field::METKA, 0}, {Field::BRAK, 1}}));
  records.push_back(MakeRecord({{Field::NUM, 3.0}, {Field::METKA, 1}, {Field::BRAK, 0}}));
  records.push_back(MakeRecord({{Field::NUM, 4.0}, {Field::METKA, -1}, {Field::BRAK, -1}}));
  records.push_back(MakeRecord({{Field::NUM, 5.0}, {Field::METKA, 2}, {Field::BRAK, 2}}));
  records.push_back(MakeRecord({{Field::NUM, 6.0}, {Field::METKA, 1}}));
  records.push_back(MakeRecord({{Field::NUM, 7.0}, {Field::BRAK, 1}}));
  const std::vector<std::string> lines = ReportOf(records);
  ASSERT_EQ(lines.size(), 62u);
  // Index of the rule that closes the rows, 15 + 7 = 22; a blank line follows it, so the counts
  // start at r + 2.
  const std::size_t r = 15 + records.size();
  EXPECT_EQ(lines[r + 2], Cp("1. Всего замеров    = 7"));
  EXPECT_EQ(lines[r + 3], Cp("     не учитываемых = 4"));
  EXPECT_EQ(lines[r + 4], Cp("               брак = 3"));
}

TEST(ResultReport, ResultsComeFromTheFirstRecordWithTheUsersSeparator) {
  // The two records differ just in NUM and VPOT, so the speed on the last result line, 3.5 and not
  // 9, shows which one was used.
  const auto results = [](double num, double vpot) {
    return MakeRecord({{Field::NUM, num},
                       {Field::X, 1.5},
                       {Field::Y, 2.25},
                       {Field::Y1, 2.5},
                       {Field::VPOT, vpot},
                       {Field::A, 2.5},
                       {Field::B, -1.25},
                       {Field::SNESM, 0.000015},
                       {Field::GAMMA, 1.89}});
  };
  // The record stored last comes first in NUM order and gives the results.
  const std::vector<MeasurementRecord> records = {results(2, 9), results(1.5, 3.5)};
  struct Case {
    char separator;
    std::string row, snesm, gamma, line, vpot;
  };
  // The user's separator applies to NUM, X, Y and the results, while the fixed three-decimal Y1
  // cell keeps its point: 2.500 even in the comma case.
  const std::vector<Case> cases = {
      {',', "1,5|    1,5| 2,25  |   2.500|", "1,5E-5", "1,89", "4. A = 2,5  B = -1,25", "3,5"},
      {'.', "1.5|    1.5| 2.25  |   2.500|", "1.5E-5", "1.89", "4. A = 2.5  B = -1.25", "3.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.separator));
    const std::vector<std::string> lines = ReportOf(records, c.separator);
    ASSERT_EQ(lines.size(), 57u);
    EXPECT_EQ(lines[15].substr(0, c.row.size()), c.row);
    // With two rows the result lines sit two below their places in the empty report: 20 becomes
    // 22.
    EXPECT_EQ(lines[22], Cp("2. Несмещенная оценка дисперсии (Sнесм) = " + c.snesm));
    EXPECT_EQ(lines[23], Cp("3. Значение Gamma для отбраковки точек  = " + c.gamma));
    EXPECT_EQ(lines[24], c.line);
    EXPECT_EQ(lines[25], Cp("5. Скорость потока флюида в скважине    = " + c.vpot));
  }
}

TEST(ResultReport, ShowsStoredValuesNotAnEditPendingInTheGrid) {
  testing::TempDir temp;
  const auto file = testing::WriteTable(temp.Path(), {testing::Point(1, 10, 25)});
  TableCursor table1(TableAtPath(file));
  TableCursor table2(TableAtPath(file));
  table1.Open();
  // The edit is left unposted on purpose. Table2 reads the same file through its own cursor, so
  // the row must show the stored 10 and an empty note, not 99 and "typed".
  table1.Edit();
  table1.WriteReal(Field::X, 99);
  table1.WriteText(Field::PRIM, Cp1251Text::FromAscii("typed"));

  std::vector<Cp1251Text> lines;
  ResultReport(table2, kDate, '.', lines);
  ASSERT_EQ(lines.size(), 56u);
  EXPECT_EQ(lines[15].Bytes(),
            testing::Cp(" 1 |     10|  25   |   0.000|   0.000|   0.000|    |   1    |"));
  // The grid's edit is still open, untouched.
  EXPECT_TRUE(table1.IsEditing());
  EXPECT_EQ(table1.ReadReal(Field::X), 99);
}

TEST(ResultReport, AppendsToTheBufferAndStopsAfterTheHeadWhenTheTableCannotOpen) {
  testing::TempDir temp;
  TableCursor table2(TableAtPath(temp.Path() / "zNT.DBF"));  // no such file
  std::vector<Cp1251Text> lines = {Cp1251Text::FromAscii("kept")};
  EXPECT_THROW(ResultReport(table2, kDate, '.', lines), TableError);
  std::vector<std::string> expected = {"kept"};
  const auto head = Cp(ExpectedEmptyReport());
  // The 11 lines run from the date to the two blanks before the first rule. They are appended
  // before the table is opened, so they stay in the buffer after the throw, behind the line that
  // was already there.
  expected.insert(expected.end(), head.begin(), head.begin() + 11);
  EXPECT_EQ(testing::BytesOf(lines), expected);
  EXPECT_FALSE(table2.IsOpen());
}

}  // namespace
}  // namespace znt
