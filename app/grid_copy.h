#pragma once

#include <QModelIndexList>
#include <QString>

namespace znt {

// The selected cells as a spreadsheet takes them from the clipboard: the rows and columns
// from the first to the last selected one, each row's cells separated by tabs and every
// row ending with a line feed; a cell inside that block that is not selected stays empty.
// The texts are those the grid shows (the user's decimal separator); a tab or a line break
// inside a cell becomes a blank, so that it cannot split the cell. No cells: empty text.
QString SelectedCellsText(const QModelIndexList& cells);

}  // namespace znt
