#include "app/measurement_model.h"

#include <array>
#include <stdexcept>

#include "app/cell_text.h"
#include "app/data_source.h"
#include "core/table_cursor.h"

namespace znt {
namespace {

// The visible fields in the order of the grid's columns.
const std::array<Field, 9>& VisibleFields() {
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
  connect(&source_, &DataSource::DataChanged, this, &MeasurementModel::Reset);
  connect(&source_, &DataSource::StateChanged, this, &MeasurementModel::StateChanged);
  connect(&source_, &DataSource::RecordEdited, this, &MeasurementModel::RecordEdited);
}

Field MeasurementModel::FieldOfColumn(int column) {
  return VisibleFields().at(static_cast<std::size_t>(column));
}

int MeasurementModel::VisibleFieldCount() { return static_cast<int>(VisibleFields().size()); }

int MeasurementModel::rowCount(const QModelIndex& parent) const {
  const TableCursor& cursor = source_.DataSet();
  if (parent.isValid() || !cursor.IsOpen()) return 0;
  return cursor.RecordCount() + (cursor.State() == CursorState::kInsert ? 1 : 0);
}

int MeasurementModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : VisibleFieldCount();
}

FieldValue MeasurementModel::ValueAt(int row, Field field) const {
  const TableCursor& cursor = source_.DataSet();
  const int current = cursor.Position();
  if (row == current && cursor.IsEditing()) return cursor.Value(field);
  const bool inserting = cursor.State() == CursorState::kInsert;
  const int stored_row = inserting && row > current ? row - 1 : row;
  return cursor.RecordAt(stored_row)[field];
}

QVariant MeasurementModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
    return {};
  }
  const Field field = FieldOfColumn(index.column());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      try {
        return CellText(ValueAt(index.row(), field), decimal_separator_);
      } catch (const std::exception& error) {
        // A stored text that is not a value of its field: shown, not thrown from painting.
        return QStringLiteral("#") + QString::fromUtf8(error.what());
      }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(AlignmentOf(InfoOf(field).alignment));
    default:
      return {};
  }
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
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool MeasurementModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  if (index.row() != source_.DataSet().Position()) return false;
  const Field field = FieldOfColumn(index.column());
  FieldValue parsed;
  try {
    parsed = ParseCellText(field, value.toString(), decimal_separator_);
  } catch (const CellInputError&) {
    return false;
  }
  source_.SetField(field, parsed);
  return true;
}

void MeasurementModel::Reset() {
  beginResetModel();
  endResetModel();
  indicator_row_ = source_.DataSet().IsOpen() ? source_.DataSet().Position() : -1;
}

void MeasurementModel::RecordEdited(int row) {
  if (row < 0 || row >= rowCount()) return;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void MeasurementModel::StateChanged() {
  const int row = source_.DataSet().IsOpen() ? source_.DataSet().Position() : -1;
  const int first = std::min(row, indicator_row_);
  const int last = std::max(row, indicator_row_);
  indicator_row_ = row;
  if (last >= 0) emit headerDataChanged(Qt::Vertical, std::max(first, 0), last);
}

}  // namespace znt
