/*
 * Turns the diagnostics into an aligned table in two stages. The constructor writes a row's cells
 * into a stack buffer, then EndRow copies them to text_, stores each cell's byte and character
 * counts in cells_ and widens widths_. AppendRow later cuts text_ back into cells by those byte
 * counts alone, so both containers must keep the same order, with kColumns cells to a row. The
 * widths are final once the constructor returns.
 */
#include "analysis/point_table_text.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "analysis/analysis_text.h"

namespace znt {
namespace {

// Characters of a UTF-8 text (continuation bytes do not count).
std::size_t Width(const char* begin, const char* end) {
  return static_cast<std::size_t>(std::count_if(
      begin, end, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

constexpr std::string_view kRejectedMark = "отбракована, r пред. = ";
constexpr std::string_view kFlaggedMark = "! выделяется";
// Ten numbers and the mark with its number: the room one row's cells can take.
constexpr std::size_t kRowRoom = 11 * kNumberTextRoom + kRejectedMark.size();

char* WriteText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

PointTableText::PointTableText(const TableAnalysis& analysis, char sep) {
  const std::size_t rows = analysis.diagnostics.size() + 1;
  text_.reserve(rows * 96);
  cells_.reserve(rows * kColumns);
  std::array<char, kRowRoom> row;
  // Cell i runs from ends[i] to ends[i + 1], so the one extra slot closes the last cell.
  std::array<const char*, kColumns + 1> ends;
  ends[0] = row.data();
  char* out = row.data();
  std::size_t column = 0;
  for (const std::string_view title : {"N", "V, м/час", "Значение", "Остаток", "h", "r", "t",
                                       "D Кука", "p (Бонф.)", "Vпот без", "Отметка"}) {
    out = WriteText(out, title);
    ends[++column] = out;
  }
  EndRow(row.data(), ends);
  for (const PointDiagnostics& d : analysis.diagnostics) {
    const MeasuredPoint& p = d.point;
    out = row.data();
    column = 0;
    for (const std::optional<double> stored :
         {p.num, std::optional<double>(p.x), std::optional<double>(p.y)}) {
      out = WriteStoredValue(out, stored, sep);
      ends[++column] = out;
    }
    for (const auto& [value, digits] :
         {std::pair(d.residual, 4), std::pair(d.leverage, 4), std::pair(d.studentized, 4),
          std::pair(d.external_studentized, 4), std::pair(d.cooks_distance, 4),
          std::pair(d.bonferroni_p, 4), std::pair(d.vpot_without, 6)}) {
      out = WriteSignificant(out, value, digits, sep);
      ends[++column] = out;
    }
    if (!p.in_fit) {
      out = WriteSignificant(WriteText(out, kRejectedMark), d.prediction_studentized, 4, sep);
    } else if (d.flagged.value_or(false)) {
      out = WriteText(out, kFlaggedMark);
    }
    // A point with no mark leaves `out` where it was, which makes an empty last cell; it must
    // still be recorded to keep kColumns cells per row.
    ends[++column] = out;
    EndRow(row.data(), ends);
  }
}

void PointTableText::EndRow(const char* row, const std::array<const char*, kColumns + 1>& ends) {
  text_.append(row, static_cast<std::size_t>(ends[kColumns] - row));
  const bool titles = cells_.empty();
  for (std::size_t column = 0; column < kColumns; ++column) {
    // A number's text is ASCII (one byte, one character); "—", the titles and the marks
    // are not.
    const char* const begin = ends[column];
    const char* const end = ends[column + 1];
    // The first byte alone would mislead for the title "V, м/час" (12 bytes, 8 characters) and the
    // mark "! выделяется", which start in ASCII and go on in Cyrillic; hence the tests on the
    // column and on the title row.
    const bool ascii_number = begin != end && static_cast<unsigned char>(*begin) < 0x80 &&
                              column + 1 < kColumns && !titles;
    const std::size_t width =
        ascii_number ? static_cast<std::size_t>(end - begin) : Width(begin, end);
    widths_[column] = std::max(widths_[column], width);
    cells_.push_back({static_cast<std::uint8_t>(end - begin), static_cast<std::uint8_t>(width)});
  }
}

const char* PointTableText::AppendRow(std::string& out, std::size_t first, const char* text) const {
  const Cell* const cells = cells_.data() + first;
  std::size_t bytes = 1;
  for (std::size_t column = 0; column + 1 < kColumns; ++column) {
    // Padding is counted in characters, the copied text in bytes: at a column width of 6, "—" (3
    // bytes, 1 character) needs 6 spaces and 3 bytes, 9 in all.
    bytes += widths_[column] + 1 - cells[column].width + cells[column].bytes;
  }
  const Cell& mark = cells[kColumns - 1];
  if (mark.bytes > 0) bytes += 2 + mark.bytes;
  const std::size_t at = out.size();
  // One resize makes all the room, and `line` is taken after it because growing the string can
  // move its buffer.
  out.resize(at + bytes);
  char* line = &out[at];
  *line++ = ' ';
  for (std::size_t column = 0; column + 1 < kColumns; ++column) {
    const std::size_t padding = widths_[column] + 1 - cells[column].width;
    std::memset(line, ' ', padding);
    std::memcpy(line + padding, text, cells[column].bytes);
    line += padding + cells[column].bytes;
    text += cells[column].bytes;
  }
  if (mark.bytes > 0) {
    line[0] = ' ';
    line[1] = ' ';
    std::memcpy(line + 2, text, mark.bytes);
  }
  return text + mark.bytes;
}

void PointTableText::AppendLines(std::vector<std::string>& lines) const {
  lines.reserve(lines.size() + cells_.size() / kColumns);
  std::string line;
  AppendRows(line, [&lines](std::string& row) {
    lines.push_back(row);
    // AppendRow adds to the end, so the shared buffer must be emptied before the next row.
    row.clear();
  });
}

}  // namespace znt
