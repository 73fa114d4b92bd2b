/*
 * Undoes and redoes stored table changes by replaying them through the data source's cursor. Two
 * stacks hold the changes: Undo applies the Inverse of the top of done_ and moves that change to
 * undone_, while Redo applies the top of undone_ as it is and moves it back. Apply finds records
 * by their content, since a change holds no row numbers. The replayed change moves between the
 * stacks after the table has accepted it, so an exception leaves it where it was.
 */
#include "app/edit_history.h"

#include <algorithm>
#include <utility>

#include "app/data_source.h"
#include "core/measurement_table.h"
#include "core/table_cursor.h"
#include "errors/operator_error.h"

namespace znt {
namespace {

// The fields a calculation writes: not the operator's, so not what finds a record again.
const FieldMask& CalculatedFields() {
  static const FieldMask fields =
      MaskOf({Field::Y1, Field::D, Field::D1, Field::BRAK, Field::VPOT, Field::DVPOT, Field::A,
              Field::B, Field::SNESM, Field::GAMMA});
  return fields;
}

// Compares exactly, field by field, and passes over the calculated ones.
bool SameTypedFields(const MeasurementRecord& a, const MeasurementRecord& b) {
  for (int i = 0; i < kFieldCount; ++i) {
    if (!CalculatedFields()[static_cast<std::size_t>(i)] &&
        a.values[static_cast<std::size_t>(i)] != b.values[static_cast<std::size_t>(i)]) {
      return false;
    }
  }
  return true;
}

[[noreturn]] void ThrowNotFound() {
  throw OperatorError(
      "The change cannot be undone or redone: its record is no longer in the table as it was",
      "Изменение нельзя отменить или повторить: его записи уже нет в таблице в прежнем виде "
      "(её изменили после него).");
}

// The rows holding `records`, one row each, in ascending order.
std::vector<int> RowsOf(const TableCursor& cursor, const std::vector<MeasurementRecord>& records) {
  std::vector<int> rows;
  for (const MeasurementRecord& record : records) {
    int found = -1;
    for (int row = 0; row < cursor.RecordCount() && found < 0; ++row) {
      // A row already taken is skipped, so two identical records are matched to two different rows
      // instead of the same one twice.
      if (std::find(rows.begin(), rows.end(), row) == rows.end() &&
          SameTypedFields(cursor.RecordAt(row), record)) {
        found = row;
      }
    }
    if (found < 0) ThrowNotFound();
    rows.push_back(found);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A value that holds none of the three types is an empty field and is cleared.
void Write(TableCursor& cursor, Field field, const FieldValue& value) {
  if (const double* real = std::get_if<double>(&value)) {
    cursor.WriteReal(field, *real);
  } else if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) {
    cursor.WriteInteger(field, *integer);
  } else if (const Cp1251Text* text = std::get_if<Cp1251Text>(&value)) {
    cursor.WriteText(field, *text);
  } else {
    cursor.Clear(field);
  }
}

// Makes `change` in the table as one stored step.
void Apply(TableCursor& cursor, const StoredChange& change) {
  switch (change.kind) {
    case StoredChange::Kind::kEdit: {
      // The search comes before any write, so a missing record throws with the table untouched. An
      // edit must carry one record in before and one in after.
      const int row = RowsOf(cursor, change.before).front();
      // A copy from before the edit, so the comparison below does not see values written in this
      // loop. For example, an undo that takes A from 2 to 1 leaves it alone if a calculation has
      // since made it 3.
      const MeasurementRecord current = cursor.RecordAt(row);
      StoringTogether(cursor, [&] {
        cursor.MoveTo(row);
        cursor.Edit();
        for (int i = 0; i < kFieldCount; ++i) {
          const auto index = static_cast<std::size_t>(i);
          const auto field = static_cast<Field>(i);
          // A result the calculation wrote since stays the calculation's.
          if (change.before[0].values[index] != change.after[0].values[index] &&
              current.values[index] == change.before[0].values[index]) {
            Write(cursor, field, change.after[0].values[index]);
          }
        }
        cursor.Post();
      });
      break;
    }
    case StoredChange::Kind::kAdd:
      StoringTogether(cursor, [&] {
        for (const MeasurementRecord& record : change.after) {
          cursor.Append();
          // Calculated fields are written too, so a restored record comes back with the results it
          // held.
          for (int i = 0; i < kFieldCount; ++i) {
            Write(cursor, static_cast<Field>(i), record.values[static_cast<std::size_t>(i)]);
          }
          cursor.Post();
        }
      });
      break;
    case StoredChange::Kind::kRemove: {
      const std::vector<int> rows = RowsOf(cursor, change.before);
      StoringTogether(cursor, [&] {
        // From the highest row down: with rows 2 and 5, deleting 2 first could move the other
        // record to row 4.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
          cursor.MoveTo(*row);
          cursor.Delete();
        }
      });
      break;
    }
  }
}

// Applies the change to the data source's cursor and tells the controls.
void ApplyThrough(DataSource& source, const StoredChange& change) {
  TableCursor& cursor = source.DataSet();
  try {
    Apply(cursor, change);
  } catch (...) {
    // The cursor may have moved or changed state before the failure, so the controls are told in
    // this case too.
    source.NotifyDataChanged();
    throw;
  }
  source.NotifyDataChanged();
}

}  // namespace

// An addition's records become the ones to remove, and the reverse; an edit swaps its two sides.
StoredChange Inverse(const StoredChange& change) {
  StoredChange inverse;
  switch (change.kind) {
    case StoredChange::Kind::kEdit:
      inverse.kind = StoredChange::Kind::kEdit;
      inverse.before = change.after;
      inverse.after = change.before;
      break;
    case StoredChange::Kind::kAdd:
      inverse.kind = StoredChange::Kind::kRemove;
      inverse.before = change.after;
      break;
    case StoredChange::Kind::kRemove:
      inverse.kind = StoredChange::Kind::kAdd;
      inverse.after = change.before;
      break;
  }
  return inverse;
}

void EditHistory::Record(StoredChange change) {
  done_.push_back(std::move(change));
  undone_.clear();
  emit Changed();
}

void EditHistory::Undo(DataSource& source) {
  source.PostPending();  // an open edit is a change of its own, undone first
  if (done_.empty()) return;
  ApplyThrough(source, Inverse(done_.back()));
  undone_.push_back(std::move(done_.back()));
  done_.pop_back();
  emit Changed();
}

void EditHistory::Redo(DataSource& source) {
  source.PostPending();  // storing an open edit ends what can be redone
  if (undone_.empty()) return;
  ApplyThrough(source, undone_.back());
  done_.push_back(std::move(undone_.back()));
  undone_.pop_back();
  emit Changed();
}

void EditHistory::Clear() {
  done_.clear();
  undone_.clear();
  emit Changed();
}

}  // namespace znt
