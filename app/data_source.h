#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/measurement_record.h"
#include "core/table_cursor.h"

namespace znt {

// The link between the grid's cursor and the controls that show and edit it (the grid and
// the navigator). Every change they make goes through here, so that each of them hears of
// it: DataChanged when records, the position or the state changed, StateChanged when only
// the state did (an edit started), RecordEdited when fields of the current record were
// written.
//
// Moving to another record stores a change of the current one first, as a database grid
// does: what the operator typed is posted, and a record that was started or opened but
// not typed into is dropped (CheckBrowseMode). PostPending stores an edit whatever it
// holds, but drops a new record nothing was typed into (the new-record handler's own
// values do not count): stored, it would be an empty point. Post stores the record as it
// is: the operator asked for it.
//
// Each change of the rows is announced right after the cursor made it, in the order it
// happened, so that the grid's model can pass it on row by row: RowInserted, RowRemoved,
// RowStored (a record stored, standing at its place in NUM order), RowReverted (a change
// dropped), and Reloaded when the cursor was opened or refreshed behind the controls.
class DataSource : public QObject {
  Q_OBJECT

 public:
  DataSource(TableCursor& data_set, QObject* parent = nullptr);

  TableCursor& DataSet() const { return data_set_; }

  // The linked editor hands in what was typed (throws when it cannot be stored, leaving
  // the editor open), and closes without storing.
  void SetEditorHandlers(std::function<void()> update_record, std::function<void()> discard);
  // Hands the typed text of an open editor into the record; throws when it cannot be.
  void UpdateRecord();

  // True when the operator wrote into the record being changed or inserted.
  bool UserModified() const { return user_modified_; }

  // Why the last store of the record being changed or inserted was refused (the operator's
  // text); empty when it was not, or once the record is stored, written again or dropped.
  const QString& Refusal() const { return refusal_; }
  // Asked when the operator leaves a record whose store is refused: true drops the change
  // and the move goes on, false stays on the record with the change. Without it the
  // refusal is thrown.
  void SetLeaveQuestion(std::function<bool(const QString& refusal)> ask);

  // A table that cannot be written, known when it opened: Edit, Insert, Append, Delete and
  // SetField refuse with `reason` (the operator's text), so that no edit starts.
  void SetReadOnly(bool read_only, const QString& reason = QString());
  bool ReadOnly() const { return read_only_; }

  void First();
  void Prior();
  void Next();
  void Last();
  // Goes to the record that the grid shows at `row` now (with an edit or insertion still
  // open at the current row); the record may be at another row once that edit is stored.
  void MoveToRecordAtRow(int row);
  // Moves by `rows` records (negative: up), within the table.
  void MoveBy(int rows);
  void Insert();
  void Append();
  void Delete();
  // Deletes the records the grid shows at `rows` (ascending, distinct) in one stored change;
  // a pending edit is dropped first, as Delete does.
  void DeleteRows(std::vector<int> rows);
  void Edit();
  void Post();
  void Cancel();
  // Stores an edit or insertion left open, with whatever an open editor holds.
  void PostPending();
  // Writes one field of the current record, starting an edit when browsing.
  void SetField(Field field, const FieldValue& value);
  // Tells the linked controls that the cursor changed behind their back (opened,
  // refreshed).
  void NotifyDataChanged();

 signals:
  void DataChanged();
  void StateChanged();
  void RecordEdited(int row);
  void RowInserted(int row);
  void RowRemoved(int row);
  void RowStored(int from_row, int to_row);
  void RowReverted(int row);
  void Reloaded();

 private:
  // Runs a change of the cursor and tells the controls, also when it fails.
  void Change(const std::function<void()>& change);
  // Stores what the grid's editor holds, leaves the record as a grid does, then moves.
  void LeaveRecordThen(const std::function<void()>& move);
  // Ends an edit before moving: posts what the operator typed, drops an untouched one.
  // Returns the row at which the record was stored, if one was. `stay` turns true when a
  // refused store keeps the operator on the record (the move must not happen).
  std::optional<int> CheckBrowseMode(bool& stay);
  // Throws the read-only reason when the table cannot be written.
  void RequireWritable() const;
  void DiscardEditor();
  // The cursor's own operations, each announcing the rows it changed.
  void PostRecord();
  void CancelRecord();
  void InsertRecord(bool at_end);
  void DeleteRecord();
  // The rows the grid shows: the records, and the one being inserted.
  int ShownRows() const;

  TableCursor& data_set_;
  std::function<void()> update_record_;
  std::function<void()> discard_editor_;
  bool user_modified_ = false;
  QString refusal_;
  std::function<bool(const QString&)> leave_question_;
  bool read_only_ = false;
  QString read_only_reason_;
};

// The row, after the current record was left, of the record that the grid showed at
// `target` before: `left_row` is the row that was left; `left_was_new` tells that it held
// a record being inserted (shown but not stored); `stored_row` is where the left record
// stands after it was stored, or nullopt when it was not (dropped or unchanged in place).
int RowAfterLeaving(int target, int left_row, bool left_was_new, std::optional<int> stored_row);

}  // namespace znt
