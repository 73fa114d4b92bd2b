/*
 * Moves over the measurement table's records in NUM order and changes them one at a time. order_
 * turns a row into the physical number the table works with, so a change of NUM or of the set of
 * records has to bring it up to date. Fields are read on demand: decoded_ marks those current_
 * already holds, modified_ those written since the edit began. Writes gather in current_ until
 * Post hands them to the table; navigation and Refresh post first.
 */
#include "core/table_cursor.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/engine_config.h"
#include "core/number_text.h"
#include "core/table_error.h"

namespace znt {
namespace {

std::string FieldName(Field field) { return std::string(InfoOf(field).name); }

}  // namespace

TableLocator TableAtPath(std::filesystem::path file) {
  return [file = std::move(file)] { return file; };
}

TableLocator TableInDatabase(std::string database_name, std::string table_name,
                             std::filesystem::path engine_config) {
  return [database = std::move(database_name), table = std::move(table_name),
          config = std::move(engine_config)] {
    return ResolveTableInDatabase(database, table, config);
  };
}

TableCursor::TableCursor(TableLocator locator) : locator_(std::move(locator)) {}
TableCursor::~TableCursor() = default;

void TableCursor::Open() {
  if (IsOpen()) return;
  table_ = MeasurementTable::Open(locator_(), TableAccess::kReadWrite, &earlier_image_);
  order_ = table_->BuildOrder();
  // Set only after the table and its order are there: a throw above leaves the cursor closed, and
  // the next Open starts over.
  state_ = CursorState::kBrowse;
  StandOn(0);
}

void TableCursor::Close() noexcept {
  if (table_) {
    table_->DropHeldWrites();
    earlier_image_ = table_->TakeImage();
  }
  table_.reset();
  order_.clear();
  state_ = CursorState::kClosed;
  row_ = -1;
  at_end_ = at_begin_ = true;
  current_ = {};
  modified_.reset();
}

// Clamps the row and forgets what was read: asked for row 4 after a deletion left 4 records, it
// stands on 3. The old values stay in current_, hidden by the cleared decoded_ bits. In an empty
// table all bits are set instead, so reads find empty fields and do not index order_ with -1.
void TableCursor::StandOn(int row) {
  const int count = RecordCount();
  row_ = count == 0 ? -1 : std::clamp(row, 0, count - 1);
  at_begin_ = row_ <= 0;
  at_end_ = count == 0;
  decoded_.reset();
  if (row_ < 0) {
    current_ = {};
    decoded_.set();
  }
  modified_.reset();
}

void TableCursor::First() {
  PostPendingEdit();
  StandOn(0);
}

void TableCursor::Next() {
  PostPendingEdit();
  if (row_ + 1 < RecordCount()) {
    StandOn(row_ + 1);
  } else {
    at_end_ = true;
  }
  at_begin_ = false;
}

void TableCursor::Prior() {
  PostPendingEdit();
  if (row_ > 0) {
    StandOn(row_ - 1);
    at_begin_ = false;
  } else {
    at_begin_ = true;
  }
  at_end_ = RecordCount() == 0;
}

void TableCursor::Last() {
  PostPendingEdit();
  StandOn(RecordCount() - 1);
  at_end_ = true;
  at_begin_ = RecordCount() <= 1;
}

void TableCursor::MoveTo(int row) {
  PostPendingEdit();
  StandOn(row);
  // Unlike First and Last, a move to the first or last row sets neither flag; only an empty table
  // does.
  at_begin_ = at_end_ = RecordCount() == 0;
}

void TableCursor::Edit() {
  RequireOpen();
  if (IsEditing()) return;
  RequireRecord();
  state_ = CursorState::kEdit;
  modified_.reset();
}

void TableCursor::Insert() {
  PostPendingEdit();
  StartNew(std::max(row_, 0));
}

void TableCursor::Append() {
  PostPendingEdit();
  StartNew(RecordCount());
}

void TableCursor::PostPendingEdit() {
  RequireOpen();
  if (IsEditing()) Post();
}

void TableCursor::StartNew(int row) {
  state_ = CursorState::kInsert;
  row_ = row;
  at_begin_ = at_end_ = false;
  current_ = {};
  // Marks all fields as read, because the new record is not in order_ yet: after Append row_
  // equals its size, and a read from the table would index past the end.
  decoded_.set();
  modified_.reset();
  if (new_record_handler_) new_record_handler_(*this);
}

void TableCursor::Post() {
  RequireOpen();
  if (state_ == CursorState::kEdit) {
    const std::uint32_t physical = order_[static_cast<std::size_t>(row_)];
    // Unread fields of current_ may still hold another record's values, so the mask tells which
    // ones belong to this edit.
    if (modified_.any()) table_->WriteRecord(physical, current_, modified_);
    const bool num_changed = modified_.test(static_cast<std::size_t>(IndexOf(Field::NUM)));
    // The fields not written are read again: the file may hold newer values of them.
    decoded_ &= modified_;
    state_ = CursorState::kBrowse;
    modified_.reset();
    if (num_changed) row_ = OrderAgain(physical);
  } else if (state_ == CursorState::kInsert) {
    const std::uint32_t physical = table_->AppendRecord(current_);
    state_ = CursorState::kBrowse;
    StandOn(OrderAgain(physical));
  }
}

// The records' order is built again; gives the row of `physical` in it, RecordCount() when
// the record is no longer there.
int TableCursor::OrderAgain(std::uint32_t physical) {
  order_ = table_->BuildOrder();
  // With order_ {3, 7, 5}, physical 7 gives row 1 and physical 9 gives 3, the size.
  return static_cast<int>(std::find(order_.begin(), order_.end(), physical) - order_.begin());
}

void TableCursor::Cancel() {
  RequireOpen();
  if (!IsEditing()) return;
  state_ = CursorState::kBrowse;
  // After Append row_ is one past the end and is clamped to the last record; after Insert it is
  // the record that was current before.
  StandOn(row_);
}

void TableCursor::Delete() {
  RequireOpen();
  if (state_ == CursorState::kInsert) {
    Cancel();
    return;
  }
  RequireRecord();
  state_ = CursorState::kBrowse;
  table_->DeleteRecord(order_[static_cast<std::size_t>(row_)]);
  // The other physical numbers are kept as they are, so the order is not built again; row_ then
  // means the following record, or the new last one after clamping.
  order_.erase(order_.begin() + row_);
  StandOn(row_);
}

void TableCursor::Refresh() {
  PostPendingEdit();
  const bool had_record = row_ >= 0;
  const std::uint32_t physical = had_record ? order_[static_cast<std::size_t>(row_)] : 0;
  const bool end = at_end_;
  table_ = MeasurementTable::Open(table_->Path());
  const int found = OrderAgain(physical);
  // The physical number finds the record again even if its row changed; if it is gone, the same
  // row number is kept, clamped.
  StandOn(had_record && found < RecordCount() ? found : row_);
  // StandOn clears the flag on a table with records, so a walk that had reached the end would
  // otherwise look unfinished.
  at_end_ = at_end_ || end;
}

void TableCursor::HoldWrites(HeldChanges expected) {
  RequireOpen();
  table_->HoldWrites(expected);
}

void TableCursor::StoreHeldWrites(const CompanionFile& companion) {
  RequireOpen();
  table_->StoreHeldWrites(companion);
}

Cp1251Text TableCursor::ReadText(Field field, char decimal_separator) const {
  const FieldValue& value = Value(field);
  if (const double* real = std::get_if<double>(&value)) {
    return FormatGeneral15(*real, decimal_separator);
  }
  if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) {
    return Cp1251Text::FromAscii(std::to_string(*integer));
  }
  if (const Cp1251Text* text = std::get_if<Cp1251Text>(&value)) return *text;
  return {};
}

bool TableCursor::IsEmpty(Field field) const {
  return std::holds_alternative<std::monostate>(Value(field));
}

// Const, yet fills current_ on the first read. The reference points into current_, so it may show
// another value once the cursor moves on or the field is written.
const FieldValue& TableCursor::Value(Field field) const {
  RequireOpen();
  const auto bit = static_cast<std::size_t>(IndexOf(field));
  if (!decoded_[bit]) {
    current_[field] = table_->ReadField(order_[static_cast<std::size_t>(row_)], field);
    decoded_[bit] = true;
  }
  return current_[field];
}

void TableCursor::WriteText(Field field, Cp1251Text text) {
  if (KindOf(field) != FieldKind::kText) ThrowWrongKind(field, "given a text");
  RequireEditing(field);
  current_[field] = std::move(text);
  MarkWritten(field);
}

MeasurementRecord TableCursor::RecordAt(int row) const {
  RequireOpen();
  if (row < 0 || row >= RecordCount()) {
    const std::string number = std::to_string(row + 1);
    throw TableError("Record " + number + " does not exist", "Записи " + number + " нет");
  }
  // Reads from the table, so fields written but not yet posted do not show here.
  return table_->ReadRecord(order_[static_cast<std::size_t>(row)]);
}

void TableCursor::SetNewRecordHandler(std::function<void(TableCursor&)> handler) {
  new_record_handler_ = std::move(handler);
}

// Uses table_ for the message, so callers check RequireOpen first.
void TableCursor::RequireRecord() const {
  if (row_ < 0) {
    const std::string table = table_->Path().string();
    throw TableError("The table " + table + " has no records",
                     "В таблице " + table + " нет записей");
  }
}

// The errors of the checks on every field access, built out of line.
void TableCursor::ThrowNotEditing(Field field) const {
  RequireOpen();  // a closed cursor says so first
  throw TableError(
      "Field " + FieldName(field) + " cannot be changed: the record is not being edited",
      "Поле " + FieldName(field) + " нельзя изменить: запись не редактируется");
}

void TableCursor::ThrowWrongKind(Field field, const char* what) {
  throw TableError("Field " + FieldName(field) + " cannot be " + what);
}

void TableCursor::ThrowNotOpen() {
  throw TableError("The table is not open", "Таблица не открыта");
}

void PostIfEditing(TableCursor& cursor) {
  if (cursor.IsOpen() && cursor.IsEditing()) cursor.Post();
}

}  // namespace znt
