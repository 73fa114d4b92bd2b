#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/table_analysis.h"

namespace znt {

// The points' table of the report: a title row and one row per point (N, V, value,
// residual, h, r, t, Cook's D, Bonferroni p, VPOT without the point, mark), the columns
// right-aligned and the mark, when there is one, after two spaces. The cells are formatted
// once, back to back into one text, because the column widths are known only when all rows
// are in; a large table has 100,000 rows, so nothing here allocates per cell or per row.
class PointTableText {
 public:
  PointTableText(const TableAnalysis& analysis, char decimal_separator);

  // Appends each row to `out`, then calls `row_done(out)`.
  template <typename RowDone>
  void AppendRows(std::string& out, RowDone&& row_done) const {
    const char* text = text_.data();
    for (std::size_t first = 0; first < cells_.size(); first += kColumns) {
      text = AppendRow(out, first, text);
      row_done(out);
    }
  }
  // The rows as lines of their own.
  void AppendLines(std::vector<std::string>& lines) const;

 private:
  static constexpr std::size_t kColumns = 11;
  // A cell is a number or a short mark (under 64 bytes): 8 bits hold its length. The width
  // counts characters, not bytes: "—" and the marks are UTF-8.
  struct Cell {
    std::uint8_t bytes;
    std::uint8_t width;
  };

  void EndRow(const char* row, const std::array<const char*, kColumns + 1>& ends);
  // Appends the row whose cells start at cells_[first] and whose text starts at `text`;
  // returns where the next row's text starts.
  const char* AppendRow(std::string& out, std::size_t first, const char* text) const;

  std::string text_;
  std::vector<Cell> cells_;
  std::array<std::size_t, kColumns> widths_{};
};

}  // namespace znt
