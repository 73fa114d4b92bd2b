#pragma once

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/measurement_record.h"
#include "core/record_file.h"
#include "core/table_journal.h"

namespace znt {

namespace detail {
struct KeptImage;
struct KeptImageDeleter {
  void operator()(KeptImage* image) const noexcept;
};
}  // namespace detail

// Which fields of a record a write touches.
using FieldMask = std::bitset<kFieldCount>;

inline FieldMask MaskOf(std::initializer_list<Field> fields) {
  FieldMask mask;
  for (const Field field : fields) mask.set(static_cast<std::size_t>(IndexOf(field)));
  return mask;
}

// What a group of held writes is expected to change: some records, or every record (a
// calculation's results).
struct HeldChanges {
  bool every_record = false;

  static HeldChanges Some() { return {}; }
  static HeldChanges EveryRecord() { return {true}; }
};

// What a closed table leaves to the next Open of its file: the header and record bytes it
// held and the values it had decoded from them. The next Open still reads and checks the
// whole file; it keeps a decoded value only where the record's bytes are unchanged.
using TableImage = std::unique_ptr<detail::KeptImage, detail::KeptImageDeleter>;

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

  const std::filesystem::path& Path() const;
  // Records in the file, deleted ones included; physical numbers run 0..count-1.
  std::uint32_t PhysicalCount() const;
  bool IsDeleted(std::uint32_t physical) const;

  // One field of a stored record. Throws TableError naming the field and record when the
  // stored text is not a value of the field's kind.
  FieldValue ReadField(std::uint32_t physical, Field field) const;
  // A numeric field as a number, an empty one as 0 (what ReadField gives, without the
  // variant); the same errors.
  double ReadNumber(std::uint32_t physical, Field field) const;
  MeasurementRecord ReadRecord(std::uint32_t physical) const;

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
  // A group expected to change every record has their old bytes saved into the journal
  // while it is made, so that the store has less left to do.
  // `companion`, when given, commits with the changes (see CompanionFile).
  void HoldWrites(HeldChanges expected = HeldChanges::Some());
  void StoreHeldWrites(const CompanionFile& companion = {});
  void DropHeldWrites() noexcept;
  // Gives up the header, record bytes and decoded values for a later Open of the file
  // (the table is closed after this).
  TableImage TakeImage() noexcept;

  // Physical numbers of the live records in ascending NUM, stable by physical position,
  // records with an empty NUM first (the index "NUM").
  std::vector<std::uint32_t> BuildOrder() const;

 private:
  struct State;
  explicit MeasurementTable(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Writes a new, valid table file holding these records (the delivered table, fixtures).
// Throws TableError when a value cannot be stored or the file cannot be written.
void CreateMeasurementTable(const std::filesystem::path& file,
                            const std::vector<MeasurementRecord>& records);

}  // namespace znt
