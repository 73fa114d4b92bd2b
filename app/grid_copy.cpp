/*
 * Builds a block of text from a selection in two passes: the first gathers the cells' cleaned
 * texts and the bounds, the second writes the whole rectangle, so the order of the indexes does
 * not matter.
 */
#include "app/grid_copy.h"

#include <QAbstractItemModel>
#include <QHash>
#include <algorithm>
#include <climits>

namespace znt {

QString SelectedCellsText(const QModelIndexList& cells) {
  if (cells.isEmpty()) return {};
  int top = INT_MAX, bottom = INT_MIN, left = INT_MAX, right = INT_MIN;
  QHash<QPair<int, int>, QString> texts;
  for (const QModelIndex& cell : cells) {
    top = std::min(top, cell.row());
    bottom = std::max(bottom, cell.row());
    left = std::min(left, cell.column());
    right = std::max(right, cell.column());
    QString text = cell.data(Qt::DisplayRole).toString();
    for (QChar& c : text) {
      if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
        c = QLatin1Char(' ');
      }
    }
    texts.insert({cell.row(), cell.column()}, text);
  }
  QString block;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      if (column > left) block += QLatin1Char('\t');
      // A position not in the hash yields an empty string: "a" at (0,1) and "b" at (1,2) give "a",
      // tab, line feed, tab, "b", line feed.
      block += texts.value({row, column});
    }
    block += QLatin1Char('\n');
  }
  return block;
}

}  // namespace znt
