/*
 * Runs the moves, edits, stores and deletes of the table cursor and announces their results by
 * signals. Most operations first have the linked editor hand in or discard its text, then work
 * inside Change, which settles the typed flag and emits DataChanged even when a step throws. Moves
 * and insertions also pass through CheckBrowseMode, which stores, drops or keeps the open record
 * before the cursor may go on. Row signals come before DataChanged, so a listener to the latter
 * finds the rows already announced. With a recorder set, stores and deletes also hand it the
 * affected records.
 */
#include "app/data_source.h"

#include <algorithm>
#include <utility>

#include "app/edit_history.h"
#include "app/error_report.h"
#include "errors/operator_error.h"

namespace znt {

DataSource::DataSource(TableCursor& data_set, QObject* parent)
    : QObject(parent), data_set_(data_set) {}

void DataSource::SetEditorHandlers(std::function<void()> update_record,
                                   std::function<void()> discard) {
  update_record_ = std::move(update_record);
  discard_editor_ = std::move(discard);
}

void DataSource::SetLeaveQuestion(std::function<bool(const QString& refusal)> ask) {
  leave_question_ = std::move(ask);
}

void DataSource::SetReadOnly(bool read_only, const QString& reason) {
  read_only_ = read_only;
  read_only_reason_ = reason;
  emit StateChanged();
}

void DataSource::SetChangeRecorder(std::function<void(const StoredChange&)> record) {
  record_change_ = std::move(record);
}

// Appends to `records`, so repeated calls collect several rows; on false the list is as it was.
bool DataSource::Capture(int row, std::vector<MeasurementRecord>& records) const {
  try {
    records.push_back(data_set_.RecordAt(row));
    return true;
  } catch (...) {
    // A record holding a damaged value is stored all the same; it only cannot be undone.
    return false;
  }
}

void DataSource::RequireWritable() const {
  if (read_only_)
    throw OperatorError(read_only_reason_.toStdString(), read_only_reason_.toStdString());
}

void DataSource::UpdateRecord() {
  if (update_record_) update_record_();
}

void DataSource::DiscardEditor() {
  if (discard_editor_) discard_editor_();
}

void DataSource::Change(const std::function<void()>& change) {
  try {
    change();
  } catch (...) {
    // A refused store leaves the cursor editing, so the flag survives and the next move tries to
    // store again instead of dropping the record as untouched.
    if (!data_set_.IsEditing()) user_modified_ = false;
    emit DataChanged();
    throw;
  }
  if (!data_set_.IsEditing()) user_modified_ = false;
  emit DataChanged();
}

int DataSource::ShownRows() const {
  if (!data_set_.IsOpen()) return 0;
  // With 5 records and an insertion open, the grid shows 6 rows.
  return data_set_.RecordCount() + (data_set_.State() == CursorState::kInsert ? 1 : 0);
}

void DataSource::PostRecord() {
  // Row and state are read before Post, which ends the edit and may move the record; RowStored
  // needs both the old and the new row.
  const int from_row = data_set_.Position();
  StoredChange change;
  change.kind = data_set_.State() == CursorState::kEdit ? StoredChange::Kind::kEdit
                                                        : StoredChange::Kind::kAdd;
  bool recorded = record_change_ != nullptr;
  if (recorded && change.kind == StoredChange::Kind::kEdit) {
    recorded = Capture(from_row, change.before);
  }
  try {
    data_set_.Post();
  } catch (...) {
    // The record stays open with what was typed, marked as not stored.
    refusal_ = OperatorText(std::current_exception());
    emit RecordEdited(from_row);
    // refusal_ must be set before this leaves: CheckBrowseMode passes it to the leave question.
    throw;
  }
  refusal_.clear();
  // An edit that changed no value is not recorded. The kAdd test comes first because an added
  // record has an empty `before`, on which front() must not be called.
  if (recorded && Capture(data_set_.Position(), change.after) &&
      (change.kind == StoredChange::Kind::kAdd ||
       change.before.front().values != change.after.front().values)) {
    record_change_(change);
  }
  emit RowStored(from_row, data_set_.Position());
}

void DataSource::CancelRecord() {
  // Read before Cancel ends the insertion: a dropped insertion takes its row away, a dropped edit
  // keeps it.
  const bool inserting = data_set_.State() == CursorState::kInsert;
  const int row = data_set_.Position();
  data_set_.Cancel();
  refusal_.clear();
  if (inserting) {
    emit RowRemoved(row);
  } else {
    emit RowReverted(row);
  }
}

void DataSource::InsertRecord(bool at_end) {
  if (at_end) {
    data_set_.Append();
  } else {
    data_set_.Insert();
  }
  emit RowInserted(data_set_.Position());
}

void DataSource::DeleteRecord() {
  const int rows_before = ShownRows();
  const int row = data_set_.Position();
  StoredChange change;
  change.kind = StoredChange::Kind::kRemove;
  // False only for a record being inserted, which has no stored values to bring back.
  const bool stored_record = !data_set_.IsEditing() || data_set_.State() == CursorState::kEdit;
  const bool recorded = record_change_ && stored_record && row >= 0 && Capture(row, change.before);
  data_set_.Delete();
  if (recorded) record_change_(change);
  // Shown rows are compared because RecordCount alone misses a dropped insertion: with 5 records,
  // the shown rows go from 6 to 5 while the count stays 5.
  if (ShownRows() < rows_before) emit RowRemoved(row);
}

// nullopt stands for nothing open, a dropped record or a refused move, so callers must test `stay`
// before moving.
std::optional<int> DataSource::CheckBrowseMode(bool& stay) {
  stay = false;
  if (!data_set_.IsEditing()) return std::nullopt;
  if (!user_modified_) {
    CancelRecord();
    return std::nullopt;
  }
  try {
    PostRecord();
  } catch (...) {
    if (!leave_question_) throw;
    if (!leave_question_(refusal_)) {
      stay = true;
      return std::nullopt;
    }
    CancelRecord();
    user_modified_ = false;
    return std::nullopt;
  }
  // Cleared here and not left to Change: if the move that follows starts an insertion, the cursor
  // is editing again and Change would keep the flag, making the new record look typed into.
  user_modified_ = false;
  return data_set_.Position();
}

void DataSource::LeaveRecordThen(const std::function<void()>& move) {
  // Must precede CheckBrowseMode: handing in the text sets user_modified_ through SetField,
  // without which the record would be dropped as untouched. If it throws, the cursor has not
  // moved.
  UpdateRecord();
  Change([this, &move] {
    bool stay = false;
    CheckBrowseMode(stay);
    if (!stay) move();
  });
}

void DataSource::First() {
  LeaveRecordThen([this] { data_set_.First(); });
}

void DataSource::Prior() {
  LeaveRecordThen([this] { data_set_.Prior(); });
}

void DataSource::Next() {
  LeaveRecordThen([this] { data_set_.Next(); });
}

void DataSource::Last() {
  LeaveRecordThen([this] { data_set_.Last(); });
}

void DataSource::MoveToRecordAtRow(int row) {
  UpdateRecord();
  Change([this, row] {
    const int left_row = data_set_.Position();
    const bool left_was_new = data_set_.State() == CursorState::kInsert;
    bool stay = false;
    const std::optional<int> stored_row = CheckBrowseMode(stay);
    if (stay) return;
    data_set_.MoveTo(RowAfterLeaving(row, left_row, left_was_new, stored_row));
  });
}

void DataSource::MoveBy(int rows) {
  UpdateRecord();
  Change([this, rows] {
    bool stay = false;
    CheckBrowseMode(stay);
    if (stay) return;
    const int count = data_set_.RecordCount();
    // An empty table would give std::clamp an upper bound of -1, below its lower bound.
    if (count == 0) return;
    // Counts from where the record stands after storing. In 10 records, 5 down from row 7 gives
    // 12, held to 9.
    data_set_.MoveTo(std::clamp(data_set_.Position() + rows, 0, count - 1));
  });
}

void DataSource::Insert() {
  RequireWritable();
  LeaveRecordThen([this] { InsertRecord(false); });
}

void DataSource::Append() {
  RequireWritable();
  LeaveRecordThen([this] { InsertRecord(true); });
}

void DataSource::Delete() {
  RequireWritable();
  // The text is discarded, not handed in, so one that its field cannot take does not block the
  // deletion.
  DiscardEditor();
  Change([this] { DeleteRecord(); });
}

void DataSource::DeleteRows(std::vector<int> rows) {
  RequireWritable();
  DiscardEditor();
  Change([this, &rows] {
    if (data_set_.IsEditing()) {
      // A record being inserted has a row but no record: it goes, the rows below move up.
      const bool inserting = data_set_.State() == CursorState::kInsert;
      const int pending = data_set_.Position();
      CancelRecord();
      if (inserting) {
        // With an insertion at row 4, rows {2, 4, 5} become {2, 4}.
        rows.erase(std::remove(rows.begin(), rows.end(), pending), rows.end());
        for (int& row : rows) {
          if (row > pending) --row;
        }
      }
    }
    if (rows.empty()) return;
    StoredChange change;
    change.kind = StoredChange::Kind::kRemove;
    bool recorded = record_change_ != nullptr;
    // All records are read before the first deletion, while the row numbers still hold. One
    // unreadable record leaves the whole deletion unrecorded.
    for (const int row : rows) recorded = recorded && Capture(row, change.before);
    StoringTogether(data_set_, [this, &rows] {
      // Bottom up, since a deletion shifts only the rows below it: with {2, 5}, removing 5 first
      // leaves 2 in place.
      for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        data_set_.MoveTo(*row);
        data_set_.Delete();
      }
    });
    if (recorded) record_change_(change);
    // Lands on the record that followed the first deleted one, or on the last: deleting {8, 9} of
    // 10 gives min(8, 7) = 7.
    data_set_.MoveTo(std::min(rows.front(), std::max(0, data_set_.RecordCount() - 1)));
    emit Reloaded();
  });
}

void DataSource::Edit() {
  // Returning early keeps user_modified_ for a record already typed into.
  if (data_set_.IsEditing()) return;
  RequireWritable();
  data_set_.Edit();
  user_modified_ = false;
  emit StateChanged();
}

void DataSource::Post() {
  UpdateRecord();
  Change([this] { PostRecord(); });
}

void DataSource::Cancel() {
  DiscardEditor();
  Change([this] {
    if (data_set_.IsEditing()) CancelRecord();
  });
}

void DataSource::PostPending() {
  UpdateRecord();
  // Tested after UpdateRecord, which can itself start an edit by writing a field.
  if (!data_set_.IsOpen() || !data_set_.IsEditing()) return;
  Change([this] {
    if (data_set_.State() == CursorState::kInsert && !user_modified_) {
      CancelRecord();
    } else if (data_set_.IsEditing()) {
      PostRecord();  // as PostIfEditing does
    }
  });
}

void DataSource::SetField(Field field, const FieldValue& value) {
  const bool was_editing = data_set_.IsEditing();
  if (!was_editing) {
    RequireWritable();
    data_set_.Edit();
  }
  refusal_.clear();
  if (const double* real = std::get_if<double>(&value)) {
    data_set_.WriteReal(field, *real);
  } else if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) {
    data_set_.WriteInteger(field, *integer);
  } else if (const Cp1251Text* text = std::get_if<Cp1251Text>(&value)) {
    data_set_.WriteText(field, *text);
  } else {
    data_set_.Clear(field);
  }
  // Set only after the write succeeded; a write that throws leaves the flag as it was.
  user_modified_ = true;
  if (!was_editing) emit StateChanged();
  emit RecordEdited(data_set_.Position());
}

void DataSource::NotifyDataChanged() {
  if (!data_set_.IsEditing()) user_modified_ = false;
  // Reloaded goes first so that the model can renew its rows before DataChanged makes the grid
  // look up the cursor's row.
  emit Reloaded();
  emit DataChanged();
}

// Unless the record was dropped in place, `target` must differ from `left_row`: it is taken as the
// row of another record.
int RowAfterLeaving(int target, int left_row, bool left_was_new, std::optional<int> stored_row) {
  // Nothing moved when an edit was dropped in place.
  if (!left_was_new && !stored_row) return target;
  // Among the other records the target keeps its order; the left record, if it was
  // stored, takes its own row in between.
  const int among_others = target > left_row ? target - 1 : target;
  if (!stored_row) return among_others;
  // Leaving row 2 for row 5 gives 4 among the others. Stored at 7, the left record stands below
  // and the result is 4; stored at 3, it pushes the target to 5.
  return among_others < *stored_row ? among_others : among_others + 1;
}

}  // namespace znt
