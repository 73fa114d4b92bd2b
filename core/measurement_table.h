#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "large_buffer.h"
#include "measurement_record.h"
#include "record_file.h"
#include "table_lock.h"

namespace znt {

class JournalAhead;
struct JournalSaves;
struct RecordRange;
class RecordFile;
class TableBytes;

// Which fields of a record a write touches.
using FieldMask = std::bitset<kFieldCount>;

// The mask of the given fields.
inline FieldMask MaskOf(std::initializer_list<Field> fields) {
  FieldMask mask;
  for (const Field field : fields) mask.set(static_cast<std::size_t>(IndexOf(field)));
  return mask;
}

// What a group of held writes is expected to change: some records, or these fields of
// every record (every byte of every record, when all are given).
struct HeldChanges {
  FieldMask every_record;  // none: some records

  static HeldChanges Some() { return {}; }
  static HeldChanges EveryRecord(FieldMask fields = FieldMask().set()) { return {fields}; }
};

// A buffer of the table's image that a resize does not fill first: the file's bytes are
// read over it at once, and the decoded values are filled in parts side by side. Its
// memory comes from AllocateLargeBuffer.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  explicit UninitializedAllocator(const UninitializedAllocator<U>& /*other*/) noexcept {}
  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateLargeBuffer(n * sizeof(T)));
  }
  void deallocate(T* place, std::size_t n) noexcept { FreeLargeBuffer(place, n * sizeof(T)); }
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};
using RecordBytes = std::vector<char, UninitializedAllocator<char>>;
using DecodedValues = std::vector<double, UninitializedAllocator<double>>;

// What a closed table leaves to the next Open of its file: the header and record bytes it
// held and the values it had decoded from them. The next Open still reads and checks the
// whole file; it keeps a decoded value only where the record's bytes are unchanged.
struct TableImage {
  std::string header;
  RecordBytes records;
  DecodedValues decoded;
  std::vector<std::uint32_t> order;  // BuildOrder's, when it was built
  bool order_built = false;
};

// The measurement table: a dBASE III file (zNT.DBF) held in memory as its record image.
// Every change is written through to the file (and to the disk) before the call returns,
// unless writes are held: then changes collect in the image until StoreHeldWrites puts
// them into the file as one step, so that after a kill or a power cut the file holds all
// of them or none. Deleted records stay in the file, marked, and are skipped by BuildOrder.
class MeasurementTable {
 public:
  // Reads and checks the file: a dBASE III header whose counts agree with the file's
  // length and the fifteen fields of the right kinds. Throws TableError naming the file
  // and what is wrong. Reads under the table's shared lock; a journal of an interrupted
  // group of changes is written back first when this process holds the table exclusively,
  // else the table is read as the journal says it was. A table opened with kReadOnly
  // refuses every write.
  // `earlier`, when given, is what an earlier table of this file left (see TableImage);
  // Open takes its buffers.
  static std::unique_ptr<MeasurementTable> Open(const std::filesystem::path& file,
                                                TableAccess access = TableAccess::kReadWrite,
                                                TableImage* earlier = nullptr);
  ~MeasurementTable();
  MeasurementTable(const MeasurementTable&) = delete;
  MeasurementTable& operator=(const MeasurementTable&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Records in the file, deleted ones included; physical numbers run 0..count-1.
  std::uint32_t PhysicalCount() const { return count_; }
  bool IsDeleted(std::uint32_t physical) const;

  // One field of a stored record. Throws TableError naming the field and record when the
  // stored text is not a value of the field's kind.
  FieldValue ReadField(std::uint32_t physical, Field field) const;
  // A numeric field as a number, an empty one as 0 (what ReadField gives, without the
  // variant); the same errors.
  double ReadNumber(std::uint32_t physical, Field field) const {
    // Inline: a walk over the table reads a few numbers of every record this way.
    const double known =
        decoded_[std::size_t{physical} * kFieldCount + static_cast<std::size_t>(IndexOf(field))];
    std::uint64_t bits = 0;
    std::memcpy(&bits, &known, sizeof bits);
    if (bits == kEmptyBits) return 0.0;
    if (bits != kUnknownBits) return known;
    return DecodeNumber(physical, field);
  }
  MeasurementRecord ReadRecord(std::uint32_t physical) const;

  // Throws TableError when a field in `fields` holds a value it cannot store: a text over
  // kNoteLength characters, a small integer outside -32768..32767, a real that is not finite.
  void CheckStorable(const MeasurementRecord& record, const FieldMask& fields) const;
  // Stores the fields in `fields` of `record` into the stored record and writes it to the
  // file; the other fields stay byte for byte as the file holds them at that moment. Checks
  // first: on error nothing changes.
  void WriteRecord(std::uint32_t physical, const MeasurementRecord& record,
                   const FieldMask& fields);
  // Adds a record at the end of the file and returns its physical number.
  std::uint32_t AppendRecord(const MeasurementRecord& record);
  // Marks the record deleted in the file.
  void DeleteRecord(std::uint32_t physical);

  // From HoldWrites on, WriteRecord, AppendRecord and DeleteRecord change only the image,
  // under the table's exclusive lock (this process's, or taken here, waiting as TableLock
  // does); StoreHeldWrites puts every change into the file in one atomic step and puts it
  // on the disk. DropHeldWrites forgets that writes are held (the image keeps the changes).
  // `expected` fields of every record (a calculation's results) let their old bytes be
  // saved into the journal while the group is made, so that the store has less left to do.
  void HoldWrites(HeldChanges expected = HeldChanges::Some());
  void StoreHeldWrites();
  void DropHeldWrites() noexcept;
  // Gives up the header, record bytes and decoded values for a later Open of the file
  // (the table is closed after this).
  TableImage TakeImage() noexcept;

  // Physical numbers of the live records in ascending NUM, stable by physical position,
  // records with an empty NUM first (the index "NUM").
  std::vector<std::uint32_t> BuildOrder() const;

 private:
  // A block of the image that differs from the file: where it goes, and its new bytes.
  struct PendingWrite {
    std::uint64_t offset;
    const char* bytes;
    std::size_t size;
  };

  MeasurementTable() = default;
  TableBytes BytesBeforeInterruptedChange();
  void ReadHeader(const TableBytes& bytes);
  void ReadFields();
  void ReadRecords(const TableBytes& bytes, TableImage* earlier);
  bool ReadRecordsOver(const TableBytes& bytes, TableImage& earlier);
  void DecodeKeysAndInputs(std::uint32_t begin, std::uint32_t end) const noexcept;
  std::string EncodeField(Field field, const FieldValue& value) const;
  FieldValue DecodeField(std::uint32_t physical, Field field) const;
  double DecodeNumber(std::uint32_t physical, Field field) const;
  bool EncodeInto(std::string& record_bytes, Field field, const FieldValue& value) const;
  // The text of the last real stored in a field, by the value's bits (0 length: none).
  struct LastText {
    std::uint64_t bits = 0;
    std::uint8_t length = 0;
    std::array<char, 32> text;
  };
  using LastTexts = std::array<LastText, kFieldCount>;
  bool EncodeRealInto(char* out, std::size_t i, double real, LastTexts& last_texts) const;
  bool DeferEncoding(std::uint32_t physical, const MeasurementRecord& record,
                     const FieldMask& fields);
  void EncodeDeferred() noexcept;
  void AddUnknownValues();
  void StampDateIfFirstChange();
  TableLock BeginSingleWrite();
  void FinishSingleWrite();
  void MarkChanged(std::uint64_t offset, std::uint64_t size);
  void CollectChanges(std::uint64_t offset, const char* image, std::size_t size,
                      std::uint64_t old_size, RecordBytes& old_bytes, JournalSaves& journal,
                      std::vector<PendingWrite>& writes) const;
  void FindChanges(std::uint64_t offset, const char* image, std::size_t size,
                   std::uint64_t old_size, const JournalSaves& journal,
                   std::vector<PendingWrite>& writes) const;
  std::vector<RecordRange> RangesInRecord(const FieldMask& fields) const;
  static void AddPendingWrite(std::vector<PendingWrite>& writes, std::uint64_t offset,
                              const char* bytes, std::size_t size);

  std::filesystem::path path_;
  std::unique_ptr<RecordFile> file_;
  // The old bytes the group rewrites, on their way into its journal (declared after
  // file_, which it reads; ended before group_lock_ is released).
  std::unique_ptr<JournalAhead> journal_ahead_;
  std::uint32_t count_ = 0;
  std::uint16_t header_size_ = 0;
  std::uint16_t record_size_ = 0;
  std::array<std::uint16_t, kFieldCount> offset_{};  // of each field within a record
  std::array<std::uint8_t, kFieldCount> width_{};
  // The fields (bit i: field i) whose values a held write may note for later encoding
  // (see DeferEncoding): every numeric field, when empty; reals and small integers in
  // fields wide enough for any of their noted texts.
  struct DeferrableFields {
    std::uint16_t numeric = 0;
    std::uint16_t reals = 0;
    std::uint16_t small_ints = 0;
  };
  DeferrableFields deferrable_;
  std::string header_;               // header_size_ bytes: header and field descriptors
  RecordBytes records_;              // count_ * record_size_ bytes, as in the file
  std::string tail_;                 // what follows the records: the end-of-file mark, if any
  bool tail_needs_writing_ = false;  // the file still holds an interrupted append's record
  bool date_written_ = false;
  bool holding_writes_ = false;
  std::optional<TableLock> group_lock_;  // while writes are held
  std::uint64_t changed_begin_ = 0;      // file offsets of the image's held changes
  std::uint64_t changed_end_ = 0;
  std::string scratch_;  // a record being encoded
  // Per record, the fields whose values are held in `decoded_` only, their texts not yet
  // encoded into `records_` (see DeferEncoding), and the records that have any.
  std::vector<std::uint16_t> deferred_;
  std::uint32_t deferred_begin_ = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t deferred_end_ = 0;
  mutable LastTexts last_text_{};  // of the last real stored in each field
  // The values of the numeric fields as read or stored, kFieldCount per record, so that a
  // walk over the table parses each stored text once; two NaNs (never a stored value)
  // mark a value not read yet and an empty field.
  static constexpr std::uint64_t kUnknownBits = 0x7FF8DEAD00000001u;
  static constexpr std::uint64_t kEmptyBits = 0x7FF8DEAD00000002u;
  // Keeps a numeric field's value (a real, an integer or empty) in its `decoded_` slot.
  static void KeepDecoded(double& slot, const FieldValue& value);
  mutable DecodedValues decoded_;
  // BuildOrder's result until a write changes the records.
  mutable std::vector<std::uint32_t> order_;
  mutable bool order_built_ = false;
};

// Writes a new, valid table file holding these records (the delivered table, fixtures).
// Throws TableError when a value cannot be stored or the file cannot be written.
void CreateMeasurementTable(const std::filesystem::path& file,
                            const std::vector<MeasurementRecord>& records);

}  // namespace znt
