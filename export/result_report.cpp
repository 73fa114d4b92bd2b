/*
 * Builds the text report of a measurement table as a list of Windows-1251 lines. Fixed texts come
 * from one shared object, while the rows and results are read through the table cursor in a single
 * pass followed by a return to the first record. The row builder only reads where the cursor
 * stands, so the report function does the opening, moving and closing. Lines go straight into the
 * caller's list, in the order they will appear.
 */
#include "export/result_report.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "core/cp1251.h"
#include "core/measurement_record.h"
#include "core/table_cursor.h"
#include "core/text_routines.h"

namespace znt {
namespace {

// Matches the width of the column titles: the eight aligned cells take 53 characters, their bars 8
// and the note heading 5, which makes 66. Change it together with the widths in kAlignedCells.
constexpr std::size_t kRuleLength = 66;

// The fixed texts of the report, converted to Windows-1251 once.
struct ReportTexts {
  Cp1251Text date_label = Cp1251FromUtf8("Дата расчета=");
  std::array<Cp1251Text, 9> head = {
      Cp1251Text(),
      Cp1251FromUtf8("                     Г Е О Ф И З И К А"),
      Cp1251Text(),
      Cp1251FromUtf8("          РАСЧЕТ СКОРОСТИ ПОТОКА ФЛЮИДА В СКВАЖИНЕ"),
      Cp1251FromUtf8("            по данным механической расходометрии"),
      Cp1251Text(),
      Cp1251FromUtf8("Аппроксимация функцией вида : "),
      Cp1251FromUtf8("    Знач.Расч. = A * Vприб + B"),
      Cp1251Text(),
  };  // lines 2 to 10; line 11 is empty too
  Cp1251Text column_titles =
      Cp1251FromUtf8(" N | Скор. |____Значение____|  Коэф. |  Коэф. | Это| Учесть |Прим.");
  Cp1251Text column_units =
      Cp1251FromUtf8("п/п|прибора| измер.|расчетн.|анорм(1)|анорм(2)|брак|при расч|");
  Cp1251Text records_label = Cp1251FromUtf8("1. Всего замеров    = ");
  Cp1251Text left_out_label = Cp1251FromUtf8("     не учитываемых = ");
  Cp1251Text rejected_label = Cp1251FromUtf8("               брак = ");
  Cp1251Text snesm_label = Cp1251FromUtf8("2. Несмещенная оценка дисперсии (Sнесм) = ");
  Cp1251Text gamma_label = Cp1251FromUtf8("3. Значение Gamma для отбраковки точек  = ");
  Cp1251Text a_label = Cp1251FromUtf8("4. A = ");
  Cp1251Text b_label = Cp1251FromUtf8("  B = ");
  Cp1251Text vpot_label = Cp1251FromUtf8("5. Скорость потока флюида в скважине    = ");
  // Must stay declared before trailer, which copies it: members are initialised in declaration
  // order, so a later credit would be read before it exists.
  Cp1251Text credit = Cp1251FromUtf8("Разработчики zNT, Москва, 2026");
  // The trailer between the rule of full stops and the last empty line: the program, its
  // makers, the method and the sources.
  std::array<Cp1251Text, 28> trailer = {
      Cp1251FromUtf8("Программа zNT.exe"),
      Cp1251FromUtf8("Windows-95/98"),
      Cp1251Text(),
      Cp1251FromUtf8("Версия 1.00  от 01.11.2002"),
      credit,
      Cp1251FromUtf8("E-mail: znt@example.org"),
      Cp1251FromUtf8("http://www.example.org/znt"),
      Cp1251FromUtf8("http://znt.example.org"),
      Cp1251Text::FromAscii(std::string(kRuleLength, '.')),
      Cp1251FromUtf8("Алгоритм обработки реализован по методике, предложенной "),
      Cp1251FromUtf8("F. E. Grubbs (1950, 1969, США), в применении к линейной регрессии."),
      Cp1251FromUtf8("Использованные источники : "),
      Cp1251FromUtf8("1.F. E. Grubbs"),
      Cp1251FromUtf8("  Annals of Mathematical Statistics, Vol. 21, No. 1"),
      Cp1251FromUtf8("  \"Sample criteria for"),
      Cp1251FromUtf8("  testing outlying"),
      Cp1251FromUtf8("  observations\", pp. 27-58, 1950."),
      Cp1251FromUtf8("2.F. E. Grubbs"),
      Cp1251FromUtf8("  Technometrics, Vol. 11, No. 1"),
      Cp1251FromUtf8("  \"Procedures for detecting"),
      Cp1251FromUtf8("  outlying observations"),
      Cp1251FromUtf8("  in samples\", pp. 1-21, 1969."),
      Cp1251FromUtf8("3.A. D. Hill"),
      Cp1251FromUtf8("  SPE Monograph, Vol. 14"),
      Cp1251FromUtf8("  \"Production Logging:"),
      Cp1251FromUtf8("  Theoretical and Interpretive"),
      Cp1251FromUtf8("  Elements\", Society of Petroleum Engineers, Richardson TX, 1990."),
      Cp1251FromUtf8("4.N. R. Draper, H. Smith \"Applied Regression Analysis\", 3rd ed., "
                     "New York, \"Wiley\", 1998."),
  };
};

// The texts are built on the first call, and the language guarantees that this happens once even
// when several threads call together. References into the object stay valid until the program's
// static objects are destroyed.
const ReportTexts& Texts() {
  static const ReportTexts texts;
  return texts;
}

// One cell of a row: the field, how its text is made, its width and AlignText mode.
enum class CellText : std::uint8_t { kAsText, kFixed3 };
struct CellFormat {
  Field field;
  CellText text;
  std::int32_t width;
  std::uint8_t mode;
};
// The order must follow column_titles and column_units, because cells are matched to headings by
// position alone. Y and Y1, 7 and 8 wide with a bar between them, fill the 16 characters of the
// heading they share.
constexpr std::array<CellFormat, 8> kAlignedCells = {{
    {Field::NUM, CellText::kAsText, 3, kAlignCentre},
    {Field::X, CellText::kAsText, 7, kAlignRight},
    {Field::Y, CellText::kAsText, 7, kAlignCentre},
    {Field::Y1, CellText::kFixed3, 8, kAlignRight},
    {Field::D, CellText::kFixed3, 8, kAlignRight},
    {Field::D1, CellText::kFixed3, 8, kAlignRight},
    {Field::BRAK, CellText::kAsText, 4, kAlignCentre},
    {Field::METKA, CellText::kAsText, 8, kAlignCentre},
}};

// Read as text of a field of the record the cursor stands on; empty when there is none.
Cp1251Text TextOfCurrent(const TableCursor& cursor, Field field, char decimal_separator) {
  // With no current record, as in an empty table, the result lines keep their labels and end in
  // nothing instead of reading a field.
  return cursor.AtEnd() ? Cp1251Text() : cursor.ReadText(field, decimal_separator);
}

}  // namespace

const Cp1251Text& ReportCreditLine() { return Texts().credit; }

// Each of the eight cells is followed by its bar, so the note comes after the eighth bar. The
// cursor must stand on a record, since AtEnd is not checked here.
Cp1251Text ReportRow(const TableCursor& cursor, char decimal_separator) {
  static const Cp1251Text bar = Cp1251Text::FromAscii("|");
  Cp1251Text row;
  Cp1251Text cell;
  for (const CellFormat& format : kAlignedCells) {
    // The kFixed3 cells are formatted from the number itself; decimal_separator reaches only the
    // cells read as text.
    const Cp1251Text text = format.text == CellText::kFixed3
                                ? FormatFixed(cursor.ReadReal(format.field), 3)
                                : cursor.ReadText(format.field, decimal_separator);
    AssignAligned(text, format.width, format.mode, cell);
    row += cell;
    row += bar;
  }
  // The note is last and has no width, so a long one makes the row run past the rules without
  // shifting a column.
  AssignTrimmed(cursor.ReadText(Field::PRIM, decimal_separator), cell);
  row += cell;
  return row;
}

// Only appends, so a caller wanting a fresh report empties list_buf first. The 55 fixed lines are
// 11 before the table is opened, 4 of column heading, 10 after the rows (a rule, two empty lines
// and seven of results) and 30 of closing text. With six records the list grows by 61 lines.
void ResultReport(TableCursor& table2, const Cp1251Text& date_time_text, char decimal_separator,
                  std::vector<Cp1251Text>& list_buf) {
  const ReportTexts& texts = Texts();
  const Cp1251Text equals_rule = Cp1251Text::FromAscii(std::string(kRuleLength, '='));
  const auto count = [](int n) { return Cp1251Text::FromAscii(std::to_string(n)); };

  list_buf.push_back(texts.date_label + date_time_text);
  list_buf.insert(list_buf.end(), texts.head.begin(), texts.head.end());
  list_buf.emplace_back();

  ClosingOnFailure(table2, [&] {
    // Opened after the first 11 lines are appended, so a failure here leaves exactly those in
    // list_buf.
    table2.Open();
    list_buf.push_back(equals_rule);
    list_buf.push_back(texts.column_titles);
    list_buf.push_back(texts.column_units);
    list_buf.push_back(equals_rule);

    table2.First();
    int records = 0;
    int rejected = 0;
    int left_out = 0;
    while (!table2.AtEnd()) {
      ++records;
      // The two tests are independent: a record with BRAK 1 and METKA 0 adds to both counters, so
      // rejected and left_out may overlap and must not be summed as separate groups.
      if (table2.ReadInteger(Field::BRAK) > 0) ++rejected;
      if (table2.ReadInteger(Field::METKA) < 1) ++left_out;
      list_buf.push_back(ReportRow(table2, decimal_separator));
      table2.Next();
    }
    list_buf.push_back(equals_rule);

    // The table-wide results are the same in every record; the first one gives them.
    table2.First();
    // Reads at the cursor's position at the time of the call. The counting loop leaves the cursor
    // at the end, where every value would come out empty, so the return to the first record has to
    // come before these calls.
    const auto value = [&](Field field) { return TextOfCurrent(table2, field, decimal_separator); };
    list_buf.emplace_back();
    list_buf.push_back(texts.records_label + count(records));
    list_buf.push_back(texts.left_out_label + count(left_out));
    list_buf.push_back(texts.rejected_label + count(rejected));
    list_buf.push_back(texts.snesm_label + value(Field::SNESM));
    list_buf.push_back(texts.gamma_label + value(Field::GAMMA));
    list_buf.push_back(texts.a_label + value(Field::A) + texts.b_label + value(Field::B));
    list_buf.push_back(texts.vpot_label + value(Field::VPOT));
    list_buf.emplace_back();
    // The normal path closes the table itself, once the last value has been read; what follows
    // needs only the fixed texts.
    table2.Close();
  });

  list_buf.push_back(Cp1251Text::FromAscii(std::string(kRuleLength, '.')));
  list_buf.insert(list_buf.end(), texts.trailer.begin(), texts.trailer.end());
  list_buf.emplace_back();
}

}  // namespace znt
