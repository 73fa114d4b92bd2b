#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "measurement_record.h"
#include "measurement_table.h"

namespace znt {

// Where a cursor finds its table file; asked again at every Open.
using TableLocator = std::function<std::filesystem::path()>;
// A table opened by its file path.
TableLocator TableAtPath(std::filesystem::path file);
// A table opened through an alias of the engine's configuration (database "ZNT", table
// "zNT.DBF"); an unknown alias or an unreadable configuration fails the Open.
TableLocator TableInDatabase(std::string database_name, std::string table_name,
                             std::filesystem::path engine_config);

enum class CursorState : std::uint8_t { kClosed, kBrowse, kEdit, kInsert };

// A cursor over the measurement table in the order of the index "NUM": the grid's Table1
// and the commands' Table2 are two of these on one file. Each keeps its own image of the
// table; Refresh reads the file again to see what another cursor stored.
class TableCursor {
 public:
  explicit TableCursor(TableLocator locator);
  ~TableCursor();
  TableCursor(const TableCursor&) = delete;
  TableCursor& operator=(const TableCursor&) = delete;

  // Opens the table and stands on the first record; does nothing when already open.
  void Open();
  // Drops a pending edit and closes the table (writes still held are dropped as well); the
  // cursor keeps the table's image for the next Open.
  void Close() noexcept;
  // The table file the cursor opens (asks the locator, as Open does).
  std::filesystem::path TablePath() const { return locator_(); }
  bool IsOpen() const { return state_ != CursorState::kClosed; }
  CursorState State() const { return state_; }
  bool IsEditing() const { return state_ == CursorState::kEdit || state_ == CursorState::kInsert; }

  // Navigation in NUM order. A pending edit is posted first (like a grid leaving a row).
  void First();
  void Next();   // on the last record sets AtEnd and stays
  void Prior();  // on the first record sets AtBegin and stays
  void Last();
  void MoveTo(int row);  // 0-based row in NUM order, clamped to the records
  // True once Next was done on the last record, and right after Open/First of an empty table.
  bool AtEnd() const { return at_end_; }
  bool AtBegin() const { return at_begin_; }

  // Stored (live) records; a record being inserted is not counted until posted.
  int RecordCount() const { return static_cast<int>(order_.size()); }
  // 0-based row of the current record, or of the record being inserted; -1 when empty.
  int Position() const { return row_; }

  // Starts changing the current record; field writes collect until Post.
  void Edit();
  // Starts a new record before the current one (Insert) or after the last (Append); every
  // field empty, then the new-record handler runs.
  void Insert();
  void Append();
  // Stores the record being changed or inserted (to the file, before returning); the
  // cursor then stands on it in NUM order. On error (TableError) nothing is stored and the
  // cursor stays in its edit state with what was written.
  void Post();
  // Drops the pending change or insertion.
  void Cancel();
  // Deletes the current record (posts nothing first: a pending edit is dropped).
  void Delete();
  // Reads the table file again; the current record stays current. A pending edit is
  // posted first.
  void Refresh();
  // From HoldWrites on, Posts and Deletes change the cursor's image only, under the
  // table's exclusive lock; StoreHeldWrites puts them all into the file as one atomic step
  // (see MeasurementTable). Use StoringTogether rather than these two.
  void HoldWrites(HeldChanges expected = HeldChanges::Some());
  void StoreHeldWrites(const CompanionFile& companion = {});

  // Field access on the current record (the edit buffer while editing). Empty reads as 0
  // or as the empty text. Throw TableError on a closed cursor or an empty table. The
  // numeric reads and writes are inline: a calculation makes dozens per record.
  double ReadReal(Field field) const {
    if (KindOf(field) != FieldKind::kReal) ThrowWrongKind(field, "read as a real number");
    if (const double* stored = StoredNumber(field)) return *stored;
    const double* real = std::get_if<double>(&Value(field));
    return real ? *real : 0.0;
  }
  std::int32_t ReadInteger(Field field) const {
    if (KindOf(field) != FieldKind::kSmallInt) ThrowWrongKind(field, "read as a whole number");
    if (const double* stored = StoredNumber(field)) return static_cast<std::int32_t>(*stored);
    const std::int32_t* integer = std::get_if<std::int32_t>(&Value(field));
    return integer ? *integer : 0;
  }
  Cp1251Text ReadText(Field field, char decimal_separator) const;
  bool IsEmpty(Field field) const;
  const FieldValue& Value(Field field) const;
  // Writes need an edit state (Edit, Insert or Append first), else TableError.
  void WriteReal(Field field, double value) {
    if (KindOf(field) != FieldKind::kReal) ThrowWrongKind(field, "given a real number");
    RequireEditing(field);
    current_[field] = value;
    MarkWritten(field);
  }
  void WriteInteger(Field field, std::int32_t value) {
    if (KindOf(field) != FieldKind::kSmallInt) ThrowWrongKind(field, "given a whole number");
    RequireEditing(field);
    current_[field] = value;
    MarkWritten(field);
  }
  void WriteText(Field field, Cp1251Text text);
  void Clear(Field field) {
    RequireEditing(field);
    current_[field] = std::monostate{};
    MarkWritten(field);
  }
  // True when a field was written since Edit/Insert.
  bool IsModified() const { return modified_.any(); }

  // A stored record by row, without moving the cursor (the grid's display).
  MeasurementRecord RecordAt(int row) const;

  // The new-record event: runs after Insert and Append have set up the empty record.
  void SetNewRecordHandler(std::function<void(TableCursor&)> handler);

 private:
  [[noreturn]] static void ThrowWrongKind(Field field, const char* what);
  [[noreturn]] static void ThrowNotOpen();
  [[noreturn]] void ThrowNotEditing(Field field) const;
  // The checks are on every field access; their errors are thrown out of line.
  void RequireOpen() const {
    if (!IsOpen()) ThrowNotOpen();
  }
  // A numeric field of the current record not read into the record yet comes straight
  // from the table's decoded values; null when the record holds it (read before, or an
  // edit).
  const double* StoredNumber(Field field) const {
    RequireOpen();
    if (decoded_[static_cast<std::size_t>(IndexOf(field))]) return nullptr;
    number_ = table_->ReadNumber(order_[static_cast<std::size_t>(row_)], field);
    return &number_;
  }
  void RequireRecord() const;
  void RequireEditing(Field field) const {
    if (!IsEditing()) ThrowNotEditing(field);
  }
  // Moving on or reading the table again posts a pending edit first.
  void PostPendingEdit();
  void StandOn(int row);
  int OrderAgain(std::uint32_t physical);
  void StartNew(int row);
  void MarkWritten(Field field) {
    const auto bit = static_cast<std::size_t>(IndexOf(field));
    modified_[bit] = true;
    decoded_[bit] = true;
  }

  TableLocator locator_;
  std::unique_ptr<MeasurementTable> table_;
  // What the table last closed left, so that opening the unchanged file again (a redraw
  // opens it twice) does not decode its values again.
  TableImage earlier_image_;
  std::vector<std::uint32_t> order_;  // physical numbers in NUM order
  CursorState state_ = CursorState::kClosed;
  int row_ = -1;
  bool at_end_ = true;
  bool at_begin_ = true;
  // The current record, or the edit buffer. Fields are decoded from the table on first
  // read (`decoded_`): a walk that reads two fields of a record parses two fields.
  mutable MeasurementRecord current_;
  mutable FieldMask decoded_;
  mutable double number_ = 0;  // what StoredNumber gives
  FieldMask modified_;
  std::function<void(TableCursor&)> new_record_handler_;
};

// Posts an edit or insertion left open in the cursor; does nothing otherwise.
void PostIfEditing(TableCursor& cursor);

// Runs a command's walk over the commands' cursor. When it fails the cursor is closed
// before the error goes on, so that the next command reads the table afresh instead of
// going on from what this one had read (Open on an open cursor does nothing).
template <typename Walk>
void ClosingOnFailure(TableCursor& cursor, Walk&& walk) {
  try {
    walk();
  } catch (...) {
    cursor.Close();
    throw;
  }
}

// Runs a walk whose changes reach the file as one step: on success, and also when the walk
// fails (what it posted stays posted, as when every Post wrote through), the held writes
// are stored, then a failure goes on.
// `expected` says whether the walk changes every record (see HoldWrites).
template <typename Walk>
void StoringTogether(TableCursor& cursor, HeldChanges expected, Walk&& walk) {
  cursor.HoldWrites(expected);
  try {
    walk();
  } catch (...) {
    cursor.StoreHeldWrites();
    throw;
  }
  cursor.StoreHeldWrites();
}
template <typename Walk>
void StoringTogether(TableCursor& cursor, Walk&& walk) {
  StoringTogether(cursor, HeldChanges::Some(), std::forward<Walk>(walk));
}

}  // namespace znt
