// libFuzzer target for the table reader: any byte string, taken as a table file, must open
// or fail with a TableError, and every record of a table that opens must read, order and
// store without a crash or a sanitizer report.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/measurement_record.h"
#include "core/measurement_table.h"
#include "core/table_cursor.h"
#include "core/table_error.h"

namespace {

// One file per fuzzing process, in memory-backed storage when there is some; removed when
// the process ends normally.
class ScratchTable {
 public:
  ScratchTable() {
    std::error_code error;
    std::filesystem::path folder = "/dev/shm";
    if (!std::filesystem::is_directory(folder, error)) {
      folder = std::filesystem::temp_directory_path();
    }
    path_ = folder / ("znt-table-fuzz-" + std::to_string(::getpid()) + ".dbf");
  }
  ~ScratchTable() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ScratchTable(const ScratchTable&) = delete;
  ScratchTable& operator=(const ScratchTable&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void WriteInput(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Reads every field of the current record in every way its kind allows.
void ReadEveryField(const znt::TableCursor& cursor) {
  for (const znt::FieldInfo& info : znt::AllFields()) {
    switch (info.kind) {
      case znt::FieldKind::kReal:
        (void)cursor.ReadReal(info.field);
        break;
      case znt::FieldKind::kSmallInt:
        (void)cursor.ReadInteger(info.field);
        break;
      case znt::FieldKind::kText:
        break;
    }
    (void)cursor.ReadText(info.field, '.');
    (void)cursor.ReadText(info.field, ',');
  }
}

// The cursor's view: Open (which builds the order), a walk reading every field, then one
// stored change and one appended record, the way the calculation and the grid write.
void WalkWithCursor(const std::filesystem::path& file) {
  znt::TableCursor cursor(znt::TableAtPath(file));
  cursor.Open();
  for (cursor.First(); !cursor.AtEnd(); cursor.Next()) ReadEveryField(cursor);
  if (cursor.RecordCount() > 0) {
    cursor.First();
    cursor.Edit();
    cursor.WriteReal(znt::Field::Y1, -1.9628571428571428);
    cursor.WriteInteger(znt::Field::BRAK, 1);
    cursor.Post();
    ReadEveryField(cursor);
  }
  cursor.Append();
  cursor.WriteReal(znt::Field::NUM, 7);
  cursor.WriteText(znt::Field::PRIM, znt::Cp1251Text::FromAscii("fuzz"));
  cursor.Post();
  ReadEveryField(cursor);
  cursor.Refresh();
  ReadEveryField(cursor);
}

// The table's own view: every field of every physical record, each read on its own so that
// one bad field does not hide the others, and the order.
void ReadEveryPhysicalField(const std::filesystem::path& file) {
  const auto table = znt::MeasurementTable::Open(file);
  for (std::uint32_t p = 0; p < table->PhysicalCount(); ++p) {
    (void)table->IsDeleted(p);
    for (const znt::FieldInfo& info : znt::AllFields()) {
      try {
        (void)table->ReadField(p, info.field);
      } catch (const znt::TableError&) {
      }
    }
  }
  (void)table->BuildOrder();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchTable scratch;
  const std::filesystem::path& file = scratch.Path();
  WriteInput(file, data, size);
  try {
    ReadEveryPhysicalField(file);
  } catch (const znt::TableError&) {
  }
  try {
    WalkWithCursor(file);
  } catch (const znt::TableError&) {
  }
  return 0;
}
