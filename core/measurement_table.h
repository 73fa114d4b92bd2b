#pragma once

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "measurement_record.h"
#include "record_file.h"

namespace znt {

// Which fields of a record a write touches.
using FieldMask = std::bitset<kFieldCount>;

// The measurement table: a dBASE III file (zNT.DBF) held in memory as its record image.
// Every change is written through to the file before the call returns; deleted records
// stay in the file, marked, and are skipped by BuildOrder.
class MeasurementTable {
 public:
  // Reads and checks the file: a dBASE III header whose counts agree with the file's
  // length and the fifteen fields of the right kinds. Throws TableError naming the file
  // and what is wrong. A table opened with kReadOnly refuses every write.
  static std::unique_ptr<MeasurementTable> Open(const std::filesystem::path& file,
                                                TableAccess access = TableAccess::kReadWrite);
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

  // Physical numbers of the live records in ascending NUM, stable by physical position,
  // records with an empty NUM first (the index "NUM").
  std::vector<std::uint32_t> BuildOrder() const;

 private:
  MeasurementTable() = default;
  std::string EncodeField(Field field, const FieldValue& value) const;
  void WriteDateIfFirstChange();

  std::filesystem::path path_;
  std::unique_ptr<RecordFile> file_;
  std::uint32_t count_ = 0;
  std::uint16_t header_size_ = 0;
  std::uint16_t record_size_ = 0;
  std::array<std::uint16_t, kFieldCount> offset_{};  // of each field within a record
  std::array<std::uint8_t, kFieldCount> width_{};
  std::vector<char> records_;  // count_ * record_size_ bytes, as in the file
  bool date_written_ = false;
};

// Writes a new, valid table file holding these records (the delivered table, fixtures).
// Throws TableError when a value cannot be stored or the file cannot be written.
void CreateMeasurementTable(const std::filesystem::path& file,
                            const std::vector<MeasurementRecord>& records);

}  // namespace znt
