/*
 * Presents the records of a table cursor as a Qt table model and turns the data source's
 * announcements into the row, data and header signals that views expect. The cursor has already
 * changed when an announcement arrives, while the views must still find the old rows until they
 * have been told. For that interval rows_ keeps the count the views know, and pending_ with
 * pending_row_ lets CursorRow translate a view's row into the cursor's row. Painting runs through
 * data, CursorRow and ValueAt; typed text goes the other way, through setData to the data source.
 */
#include "app/measurement_model.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <stdexcept>

#include "app/cell_text.h"
#include "app/data_source.h"
#include "app/error_report.h"
#include "core/table_cursor.h"

namespace znt {
namespace {

// The visible fields in the order of the grid's columns.
const std::array<Field, 9>& VisibleFields() {
  // Built once, on first use. The array's size fixes the number of columns, so it has to agree
  // with the number of visible fields in AllFields: the check on next ignores a tenth one, and a
  // missing one would leave a value-initialised entry at the end.
  static const std::array<Field, 9> fields = [] {
    std::array<Field, 9> visible{};
    std::size_t next = 0;
    for (const FieldInfo& info : AllFields()) {
      if (info.visible && next < visible.size()) visible[next++] = info.field;
    }
    return visible;
  }();
  return fields;
}

Qt::Alignment AlignmentOf(ColumnAlignment alignment) {
  switch (alignment) {
    case ColumnAlignment::kLeft:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case ColumnAlignment::kCentre:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlignment::kRight:
      return Qt::AlignRight | Qt::AlignVCenter;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

MeasurementModel::MeasurementModel(DataSource& source, char decimal_separator, QObject* parent)
    : QAbstractTableModel(parent), source_(source), decimal_separator_(decimal_separator) {
  // The table may be open already, so its rows count from the start; later announcements only
  // adjust this number.
  rows_ = CursorRows();
  connect(&source_, &DataSource::RowInserted, this, &MeasurementModel::RowInserted);
  connect(&source_, &DataSource::RowRemoved, this, &MeasurementModel::RowRemoved);
  connect(&source_, &DataSource::RowStored, this, &MeasurementModel::RowStored);
  connect(&source_, &DataSource::RowReverted, this, &MeasurementModel::RowChanged);
  connect(&source_, &DataSource::RecordEdited, this, &MeasurementModel::RowChanged);
  connect(&source_, &DataSource::Reloaded, this, &MeasurementModel::Reloaded);
  connect(&source_, &DataSource::StateChanged, this, &MeasurementModel::StateChanged);
  connect(&source_, &DataSource::DataChanged, this, &MeasurementModel::DataChanged);
}

Field MeasurementModel::FieldOfColumn(int column) {
  // at() throws std::out_of_range for a column that does not exist, a negative one included, since
  // the cast makes it a huge index.
  return VisibleFields().at(static_cast<std::size_t>(column));
}

int MeasurementModel::VisibleFieldCount() { return static_cast<int>(VisibleFields().size()); }

int MeasurementModel::CursorRows() const {
  const TableCursor& cursor = source_.DataSet();
  if (!cursor.IsOpen()) return 0;
  // A record being inserted is not among the stored ones yet: three stored records and one being
  // inserted make 4 rows.
  return cursor.RecordCount() + (cursor.State() == CursorState::kInsert ? 1 : 0);
}

int MeasurementModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

// Example with pending_row_ 2: after an insertion the view's row 1 is still the cursor's row 1,
// but its row 2 is now the cursor's row 3. After a removal the view's row 2 has no counterpart and
// its row 3 is the cursor's row 2.
std::optional<int> MeasurementModel::CursorRow(int row) const {
  if (pending_ == Pending::kNone || row < pending_row_) return row;
  if (pending_ == Pending::kInserted) return row + 1;
  if (row == pending_row_) return std::nullopt;
  return row - 1;
}

int MeasurementModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : VisibleFieldCount();
}

FieldValue MeasurementModel::ValueAt(int row, Field field) const {
  const TableCursor& cursor = source_.DataSet();
  // The row is the cursor's, not the view's, hence CursorRows and not rows_. A closed table has 0
  // rows, so every row ends here, before the cursor is asked for a position or a record.
  if (row < 0 || row >= CursorRows()) return std::monostate{};
  const int current = cursor.Position();
  if (row == current && cursor.IsEditing()) return cursor.Value(field);
  const bool inserting = cursor.State() == CursorState::kInsert;
  // The record being inserted takes a row but has no stored record, so the rows below it are one
  // ahead: while inserting at row 2, row 3 shows stored record 2.
  const int stored_row = inserting && row > current ? row - 1 : row;
  return cursor.RecordAt(stored_row)[field];
}

QVariant MeasurementModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
    return {};
  }
  const Field field = FieldOfColumn(index.column());
  const std::optional<int> cursor_row = CursorRow(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // The row has left the cursor but the views still hold it; its cells are blank until the
      // removal is complete.
      if (!cursor_row) return QString();
      try {
        return CellText(ValueAt(*cursor_row, field), decimal_separator_);
      } catch (...) {
        // A record holding a text that is not a value of its field: marked in its cells,
        // the reason in their tooltip, never thrown from painting.
        return QStringLiteral("#");
      }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(AlignmentOf(InfoOf(field).alignment));
    case Qt::BackgroundRole:
      // A record whose store was refused stays marked until it is stored or dropped.
      if (IsRefusedRow(cursor_row)) return QColor(255, 196, 196);
      return {};
    case Qt::ToolTipRole:
      if (cursor_row) {
        try {
          // Read only for the exception it may throw, whose text becomes the tooltip; the value
          // itself is not used.
          ValueAt(*cursor_row, field);
        } catch (...) {
          return OperatorText(std::current_exception());
        }
      }
      if (IsRefusedRow(cursor_row)) {
        return QString::fromUtf8("Не сохранено: ") + source_.Refusal() +
               QString::fromUtf8("\nEnter — сохранить снова, Esc — отменить изменение.");
      }
      return {};
    default:
      return {};
  }
}

// The refusal concerns the record in the edit buffer, so it counts only while the cursor is
// editing and only on its current row. A row without a cursor row is never marked.
bool MeasurementModel::IsRefusedRow(const std::optional<int>& cursor_row) const {
  const TableCursor& cursor = source_.DataSet();
  return cursor_row && !source_.Refusal().isEmpty() && cursor.IsEditing() &&
         *cursor_row == cursor.Position();
}

QVariant MeasurementModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) {
      return QString::fromUtf8(
          InfoOf(FieldOfColumn(section)).title_utf8.data(),
          static_cast<qsizetype>(InfoOf(FieldOfColumn(section)).title_utf8.size()));
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
  }
  const TableCursor& cursor = source_.DataSet();
  if (role == Qt::DisplayRole) {
    if (!cursor.IsOpen() || section != cursor.Position()) return QString();
    switch (cursor.State()) {
      case CursorState::kEdit:
        return QStringLiteral("I");
      case CursorState::kInsert:
        return QStringLiteral("*");
      default:
        return QString::fromUtf8("\u25B6");
    }
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

Qt::ItemFlags MeasurementModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // A table that cannot be written starts no edit.
  if (source_.ReadOnly()) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool MeasurementModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  // The edit buffer belongs to the current record; text meant for another row would otherwise
  // overwrite the wrong one.
  if (index.row() != source_.DataSet().Position()) return false;
  const Field field = FieldOfColumn(index.column());
  FieldValue parsed;
  try {
    parsed = ParseCellText(field, value.toString(), decimal_separator_);
  } catch (const CellInputError&) {
    // Only a text that is no value of the field is answered with false; any other exception passes
    // on to the caller.
    return false;
  }
  // No dataChanged is emitted here: it comes from RowChanged when the source announces
  // RecordEdited.
  source_.SetField(field, parsed);
  return true;
}

void MeasurementModel::RowInserted(int row) {
  // A row equal to rows_ is valid here, as it appends at the end.
  if (row < 0 || row > rows_) return;  // DataChanged puts the count right
  // The pending state must stand before beginInsertRows, because views may read cells while they
  // handle its signal. The new count and kNone must both be in place before endInsertRows, when
  // views read the rows in their new order.
  pending_ = Pending::kInserted;
  pending_row_ = row;
  beginInsertRows(QModelIndex(), row, row);
  ++rows_;
  pending_ = Pending::kNone;
  endInsertRows();
}

void MeasurementModel::RowRemoved(int row) {
  // Unlike an insertion, a removal needs an existing row, so rows_ itself is refused. The order of
  // the steps below is that of RowInserted, for the same reason.
  if (row < 0 || row >= rows_) return;
  pending_ = Pending::kRemoved;
  pending_row_ = row;
  beginRemoveRows(QModelIndex(), row, row);
  --rows_;
  pending_ = Pending::kNone;
  endRemoveRows();
}

void MeasurementModel::RowStored(int from_row, int to_row) {
  if (from_row < 0 || from_row >= rows_ || to_row < 0 || to_row >= rows_) return;
  // The record took its place in NUM order; the others keep theirs.
  if (from_row != to_row) {
    // Qt counts the destination before the move and places the row in front of it: moving row 2 to
    // row 5 needs 6, moving row 5 to row 2 needs 2. Qt refuses a move of a row onto itself, so
    // equal rows must not get here.
    beginMoveRows(QModelIndex(), from_row, from_row, QModelIndex(),
                  to_row > from_row ? to_row + 1 : to_row);
    endMoveRows();
  }
  // Storing may change values as well as the place, so the row is announced at its new position.
  RowChanged(to_row);
}

void MeasurementModel::RowChanged(int row) {
  if (row < 0 || row >= rows_) return;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void MeasurementModel::Reloaded() {
  const int rows = CursorRows();
  // A reset makes views drop their current cell and selection, so it is kept for a changed count;
  // otherwise a layout change is enough to have everything read again.
  if (rows != rows_) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
    return;
  }
  // The same number of records, whose values and order may all have changed.
  emit layoutAboutToBeChanged();
  emit layoutChanged();
}

void MeasurementModel::DataChanged() {
  if (CursorRows() != rows_) {
    // A change that was not announced row by row: the views start afresh.
    beginResetModel();
    rows_ = CursorRows();
    endResetModel();
  }
  // Comes after the count is settled, because StateChanged checks its rows against rows_.
  StateChanged();
}

// Announces both the row that loses the mark and the one that gets it, even when they are the
// same, since the mark itself changes with the cursor's state. A row beyond the count becomes -1
// and is not announced: with the indicator at 7 and 5 rows left, only the new row is.
void MeasurementModel::StateChanged() {
  const int row = source_.DataSet().IsOpen() ? source_.DataSet().Position() : -1;
  const int old_row = indicator_row_ < rows_ ? indicator_row_ : -1;
  indicator_row_ = row < rows_ ? row : -1;
  for (const int changed : {old_row, indicator_row_}) {
    if (changed >= 0) emit headerDataChanged(Qt::Vertical, changed, changed);
  }
}

}  // namespace znt
