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
  void Reset();
  void RecordEdited(int row);
  void StateChanged();
  // The value shown at a cell: from the edit buffer on the current record while it is
  // changed or inserted, else from the stored record.
  FieldValue ValueAt(int row, Field field) const;

  DataSource& source_;
  char decimal_separator_;
  int indicator_row_ = -1;  // the row whose header shows the indicator
};

}  // namespace znt
