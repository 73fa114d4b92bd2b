#include "core/measurement_table.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/atomic_file.h"
#include "core/dbase_header.h"
#include "core/dbase_layout.h"
#include "core/field_codec.h"
#include "core/group_store.h"
#include "core/record_image.h"
#include "core/table_error.h"
#include "core/table_journal.h"
#include "core/table_lock.h"

namespace znt {
namespace {

std::uint32_t BitsOf(const FieldMask& fields) {
  return static_cast<std::uint32_t>(fields.to_ulong());
}

// A journal beside the table means a group of changes was interrupted. A writer (this
// process holds the table exclusively) writes its bytes back into the file; a reader may
// not write and reads the file through the journal instead, which gives the same bytes.
TableBytes BytesBeforeInterruptedChange(const std::filesystem::path& path, RecordFile& file) {
  if (TableLock::HeldByThisProcess(path, LockMode::kExclusive) && !file.IsReadOnly()) {
    RollBackJournal(file);
    return {file, std::nullopt};
  }
  return {file, FittingJournal(file)};
}

}  // namespace

void detail::KeptImageDeleter::operator()(detail::KeptImage* image) const noexcept { delete image; }

struct MeasurementTable::State {
  State(std::filesystem::path table, std::unique_ptr<RecordFile> opened,
        detail::DbaseHeader read_header)
      : path(std::move(table)),
        file(std::move(opened)),
        header(std::move(read_header.bytes)),
        header_size(read_header.layout.header_size),
        record_size(read_header.layout.record_size),
        image(path, read_header.layout) {}

  std::uint64_t OffsetOf(std::uint32_t physical) const {
    return header_size + std::uint64_t{physical} * record_size;
  }
  std::optional<TableLock> LockForChange();
  void Put(std::uint64_t offset, const char* bytes, std::size_t size);
  void FinishChange();
  void StampDateIfFirstChange();
  void MarkChanged(std::uint64_t offset, std::uint64_t size);

  std::filesystem::path path;
  std::unique_ptr<RecordFile> file;
  std::string header;  // header_size bytes: header and field descriptors
  std::uint16_t header_size;
  std::uint16_t record_size;
  detail::RecordImage image;
  detail::RecordImage::Tail tail;
  bool date_written = false;
  bool holding_writes = false;
  std::optional<TableLock> group_lock;  // while writes are held
  // The old records the group rewrites, on their way into its journal (declared after
  // file, which it reads, and group_lock, which it ends before).
  std::unique_ptr<detail::JournalAhead> journal_ahead;
  std::uint64_t changed_begin = 0;  // file offsets of the image's held changes
  std::uint64_t changed_end = 0;
  std::string scratch;  // a record being encoded
  // BuildOrder's result until a write changes the records.
  std::optional<std::vector<std::uint32_t>> order;
};

MeasurementTable::MeasurementTable(std::unique_ptr<State> state) : state_(std::move(state)) {}

MeasurementTable::~MeasurementTable() = default;

std::unique_ptr<MeasurementTable> MeasurementTable::Open(const std::filesystem::path& file,
                                                         TableAccess access, TableImage* earlier) {
  // The table is read under a shared lock, held for the moment it takes unless this
  // process holds the table already (a command's lock), so no writer changes it meanwhile.
  const TableLock lock(file, LockMode::kShared);
  std::unique_ptr<RecordFile> opened = RecordFile::Open(file, access);
  const TableBytes bytes = BytesBeforeInterruptedChange(file, *opened);
  detail::DbaseHeader header = detail::ReadDbaseHeader(bytes, file);
  const std::uint32_t count = header.count;
  auto state = std::make_unique<State>(file, std::move(opened), std::move(header));
  detail::KeptImage* const kept = earlier ? earlier->get() : nullptr;
  state->tail = state->image.Read(bytes, count, state->header, kept);
  if (kept) state->order = std::move(kept->order);
  if (earlier) earlier->reset();
  return std::unique_ptr<MeasurementTable>(new MeasurementTable(std::move(state)));
}

const std::filesystem::path& MeasurementTable::Path() const { return state_->path; }

std::uint32_t MeasurementTable::PhysicalCount() const { return state_->image.Count(); }

bool MeasurementTable::IsDeleted(std::uint32_t physical) const {
  return state_->image.IsDeleted(physical);
}

FieldValue MeasurementTable::ReadField(std::uint32_t physical, Field field) const {
  return state_->image.ReadField(physical, field);
}

double MeasurementTable::ReadNumber(std::uint32_t physical, Field field) const {
  return state_->image.Number(physical, field).value_or(0.0);
}

MeasurementRecord MeasurementTable::ReadRecord(std::uint32_t physical) const {
  MeasurementRecord record;
  for (const FieldInfo& info : AllFields()) record[info.field] = ReadField(physical, info.field);
  return record;
}

TableImage MeasurementTable::TakeImage() noexcept {
  State& s = *state_;
  s.journal_ahead.reset();
  TableImage image(new (std::nothrow) detail::KeptImage(s.image.Take(std::move(s.header))));
  if (image) image->order = std::move(s.order);
  return image;  // none without the memory for it: the next Open reads the whole table
}

void MeasurementTable::WriteRecord(std::uint32_t physical, const MeasurementRecord& record,
                                   const FieldMask& fields) {
  State& s = *state_;
  const std::uint64_t offset = s.OffsetOf(physical);
  s.order.reset();
  if (s.holding_writes && s.image.DeferEncoding(physical, record, BitsOf(fields))) {
    s.StampDateIfFirstChange();
    s.MarkChanged(offset, s.record_size);
    return;
  }
  // The fields written here are encoded now; those of an earlier held write stay deferred.
  s.image.ForgetDeferred(physical, BitsOf(fields));
  const std::optional<TableLock> lock = s.LockForChange();
  s.scratch.assign(s.image.Record(physical), s.record_size);
  if (lock) {
    // The fields not written keep what the file holds now, not this image's copy: another
    // cursor on the table may have stored them since this one read the table.
    s.file->ReadAt(offset, s.scratch.data(), s.scratch.size());
  }
  const std::uint32_t exact = s.image.EncodeInto(s.scratch.data(), record, BitsOf(fields));
  s.StampDateIfFirstChange();
  s.Put(offset, s.scratch.data(), s.scratch.size());
  // What is known of the record's values: the ones stored exactly; the file's, read
  // again, may differ from the image's in the other fields of a single write.
  s.image.Store(physical, s.scratch.data(), record, BitsOf(fields), exact, s.holding_writes);
  s.FinishChange();
}

std::uint32_t MeasurementTable::AppendRecord(const MeasurementRecord& record) {
  State& s = *state_;
  s.order.reset();
  std::string bytes(s.record_size + 1, ' ');
  bytes[0] = dbase::kLive;
  s.image.EncodeInto(bytes.data(), record, BitsOf(FieldMask().set()));
  bytes[s.record_size] = dbase::kEndOfFile;
  const std::uint32_t count = s.image.Count();
  if (count == std::numeric_limits<std::uint32_t>::max()) {
    throw TableError(
        "Table " + s.path.string() + " is full",
        "Таблица " + s.path.string() + " заполнена: в неё больше нельзя добавить записи.");
  }
  const std::uint64_t end = s.OffsetOf(count);
  const std::optional<TableLock> lock = s.LockForChange();
  if (lock) {
    // Another program may have appended since this image was read: its record would be
    // overwritten.
    std::array<char, dbase::kHeaderSize> stored_head{};  // only the count is read
    s.file->ReadAt(4, stored_head.data() + 4, 4);
    if (detail::ReadCount(stored_head.data()) != count) {
      throw TableError("Table " + s.path.string() +
                           " was changed by another program since it was read: read it again "
                           "and repeat the change",
                       "Таблица " + s.path.string() +
                           " изменена другой программой после чтения: перечитайте ее и "
                           "повторите изменение");
    }
  }
  s.StampDateIfFirstChange();
  detail::WriteCount(s.header.data(), count + 1);
  if (s.holding_writes) {
    s.image.Append(bytes.data());
    s.tail.bytes.assign(1, dbase::kEndOfFile);
    s.MarkChanged(4, 4);
    s.MarkChanged(end, s.record_size);
    return count;
  }
  // The record first, on the disk, then the count: a kill between them leaves a file one
  // record longer than its header says, which opens as before the append.
  s.file->WriteAt(end, bytes.data(), bytes.size());
  s.file->Sync();
  s.file->WriteAt(4, s.header.data() + 4, 4);
  s.image.Append(bytes.data());
  s.tail.bytes.assign(1, dbase::kEndOfFile);
  s.tail.needs_writing = false;  // the appended record and its end mark replaced any extra
  s.FinishChange();
  return count;
}

void MeasurementTable::DeleteRecord(std::uint32_t physical) {
  State& s = *state_;
  s.order.reset();
  const std::optional<TableLock> lock = s.LockForChange();
  s.StampDateIfFirstChange();
  s.image.MarkDeleted(physical);
  s.Put(s.OffsetOf(physical), &dbase::kDeleted, 1);
  s.FinishChange();
}

void MeasurementTable::State::StampDateIfFirstChange() {
  if (date_written) return;
  detail::StampDate(header.data());
  Put(1, header.data() + 1, 3);
  date_written = true;
}

// A change outside a group is written at once, under the table's exclusive lock for the
// moment it takes (or the lock this process holds); while writes are held, the group's
// lock covers it. A journal left by an interrupted group is written back first: the image
// was read through it.
std::optional<TableLock> MeasurementTable::State::LockForChange() {
  if (holding_writes) return std::nullopt;
  std::optional<TableLock> lock(std::in_place, path, LockMode::kExclusive);
  if (!file->IsReadOnly()) RollBackJournal(*file);
  return lock;
}

// A change's bytes go into the file at once or, while writes are held, are noted as changed.
void MeasurementTable::State::Put(std::uint64_t offset, const char* bytes, std::size_t size) {
  if (holding_writes) {
    MarkChanged(offset, size);
  } else {
    file->WriteAt(offset, bytes, size);
  }
}

// A change outside a group ends on the disk.
void MeasurementTable::State::FinishChange() {
  if (holding_writes) return;
  if (tail.needs_writing) {
    const std::uint64_t end = header_size + std::uint64_t{image.Size()};
    file->Resize(end);
    file->WriteAt(end, tail.bytes.data(), tail.bytes.size());
    tail.needs_writing = false;
  }
  file->Sync();
}

void MeasurementTable::State::MarkChanged(std::uint64_t offset, std::uint64_t size) {
  changed_begin = std::min(changed_begin, offset);
  changed_end = std::max(changed_end, offset + size);
}

void MeasurementTable::HoldWrites(HeldChanges expected) {
  State& s = *state_;
  if (s.holding_writes) return;
  s.group_lock = s.LockForChange();
  s.holding_writes = true;
  s.changed_begin = std::numeric_limits<std::uint64_t>::max();
  s.changed_end = 0;
  // A group that rewrites every record would journal all of them at the store: their old
  // bytes are saved now, beside the group's work. Small tables are not worth a thread.
  constexpr std::size_t kJournalAheadFrom = std::size_t{256} << 10;
  if (expected.every_record && !s.file->IsReadOnly() && s.image.Size() >= kJournalAheadFrom) {
    try {
      const std::uint64_t size = s.file->Size();
      const std::uint64_t end = std::min<std::uint64_t>(size, s.header_size + s.image.Size());
      s.journal_ahead = std::make_unique<detail::JournalAhead>(*s.file, size, s.header_size, end);
    } catch (...) {
      // Only a head start: without it the store saves every old record itself, and meets
      // whatever went wrong here itself.
    }
  }
}

void MeasurementTable::DropHeldWrites() noexcept {
  State& s = *state_;
  s.image.EncodeDeferred();
  s.holding_writes = false;
  s.journal_ahead.reset();
  s.group_lock.reset();
}

void MeasurementTable::StoreHeldWrites(const CompanionFile& companion) {
  State& s = *state_;
  if (!s.holding_writes) return;
  s.image.EncodeDeferred();
  s.holding_writes = false;
  const std::optional<TableLock> lock = std::exchange(s.group_lock, std::nullopt);
  // Ends (its journal gone unless sealed) before the lock is given up.
  std::unique_ptr<detail::JournalAhead> ahead = std::move(s.journal_ahead);
  if (s.changed_begin >= s.changed_end && !s.tail.needs_writing) {
    if (companion) companion().Commit();
    return;
  }
  s.file->RequireWritable();
  const detail::HeldGroup group{s.header,     s.image.Bytes(), s.image.Size(),
                                s.tail.bytes, s.changed_begin, s.changed_end};
  detail::StoreGroup(*s.file, group, std::move(ahead), companion);
  s.tail.needs_writing = false;
}

std::vector<std::uint32_t> MeasurementTable::BuildOrder() const {
  State& s = *state_;
  if (!s.order) s.order = detail::NumOrder(s.image);
  return *s.order;
}

void CreateMeasurementTable(const std::filesystem::path& file,
                            const std::vector<MeasurementRecord>& records) {
  if (records.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw TableError("Too many records for table " + file.string());
  }
  std::string bytes = detail::NewDbaseHeader(static_cast<std::uint32_t>(records.size()));
  for (const MeasurementRecord& record : records) {
    bytes += dbase::kLive;
    for (const FieldInfo& info : AllFields()) {
      const std::size_t at = bytes.size();
      bytes.resize(at + dbase::CreatedWidth(info.kind));
      detail::EncodeField(bytes.data() + at, dbase::CreatedWidth(info.kind), info,
                          record[info.field], file);
    }
  }
  bytes += dbase::kEndOfFile;
  try {
    WriteBytesReplacing(file, bytes);
  } catch (const OperatorError& error) {
    throw TableError(error.what(), error.Russian());
  }
}

}  // namespace znt
