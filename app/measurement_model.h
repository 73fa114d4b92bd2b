#pragma once

#include <QAbstractTableModel>
#include <optional>

#include "core/measurement_record.h"

namespace znt {

class DataSource;

// The grid's view of the measurement table through its data source: one row per record in
// NUM order, plus the record being inserted at its row; one column per visible field,
// titled, aligned and formatted as the grid shows it. The record being changed or inserted
// shows its edit buffer. The vertical header marks the current record: "▶" while
// browsing, "I" while it is being changed, "*" while it is being inserted.
//
// The views hear of every change row by row (rows inserted, removed or moved, data of a
// row changed); only a table opened or refreshed with another number of records resets
// the model. The data source announces a change after the cursor made it, so while the
// views are told that a row is about to come or go, the model still shows the rows as they
// were.
class MeasurementModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  MeasurementModel(DataSource& source, char decimal_separator, QObject* parent = nullptr);

  // The field shown in a column (0-based), and the number of columns.
  static Field FieldOfColumn(int column);
  static int VisibleFieldCount();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Writes the text typed into a cell of the current record; false (nothing written) when
  // the index is not on the current record or the text cannot be stored.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  char DecimalSeparator() const { return decimal_separator_; }

 private:
  // The data source's announcements.
  void RowInserted(int row);
  void RowRemoved(int row);
  void RowStored(int from_row, int to_row);
  void RowChanged(int row);
  void Reloaded();
  void StateChanged();
  // After every change: the row count must agree with the cursor (else the model resets),
  // and the indicator moves to the current record.
  void DataChanged();
  // The rows the cursor shows now: its records and the one being inserted.
  int CursorRows() const;
  // The cursor's row for a row of the model; none for a row just removed from the cursor
  // that the views have not yet been told of.
  std::optional<int> CursorRow(int row) const;
  // The value shown at a cell: from the edit buffer on the current record while it is
  // changed or inserted, else from the stored record.
  FieldValue ValueAt(int cursor_row, Field field) const;
  // Whether the row is the record being changed whose store was refused.
  bool IsRefusedRow(const std::optional<int>& cursor_row) const;

  enum class Pending { kNone, kInserted, kRemoved };

  DataSource& source_;
  char decimal_separator_;
  int rows_ = 0;  // the row count the views know
  Pending pending_ = Pending::kNone;
  int pending_row_ = -1;    // the row inserted or removed while the views hear of it
  int indicator_row_ = -1;  // the row whose header shows the indicator
};

}  // namespace znt
