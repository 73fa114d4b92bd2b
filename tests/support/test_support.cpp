/*
 * Builds measurement records, stores them as table files in throwaway folders and converts texts
 * and files to raw bytes for comparison. Records go through WriteTable into a real table, whose
 * bytes DamageField can then patch in place, bypassing the code that writes tables. A table lives
 * only as long as the TempDir whose folder holds it.
 */
#include "support/test_support.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "core/cp1251.h"
#include "core/dbase_layout.h"
#include "core/measurement_table.h"

namespace znt::testing {

// The random number keeps apart test programs running at once, the counter the folders of one
// program.
TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto name = "znt-test-" + std::to_string(random()) + "-" + std::to_string(counter++);
    std::error_code error;
    // create_directory returns false for a folder that already exists, so a taken name leads to
    // another attempt. path_ is therefore only ever a folder made here, which matters because the
    // destructor deletes it whole.
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = base / name;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

TempDir::~TempDir() {
  // The overload with an error code does not throw on a failed removal, as a destructor must not.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::AppDir() const { return (path_ / "").string(); }

MeasurementRecord MakeRecord(std::initializer_list<std::pair<Field, FieldValue>> fields) {
  MeasurementRecord record;
  // A field listed twice keeps its last value.
  for (const auto& [field, value] : fields) record[field] = value;
  return record;
}

MeasurementRecord Point(double num, double x, double y, std::int32_t metka) {
  return MakeRecord({{Field::NUM, num}, {Field::X, x}, {Field::Y, y}, {Field::METKA, metka}});
}

std::vector<MeasurementRecord> WorkedExample() {
  const double ys[] = {25, 44, 66, 75, 105, 124};
  std::vector<MeasurementRecord> records;
  for (int i = 0; i < 6; ++i) records.push_back(Point(i + 1, 10.0 * (i + 1), ys[i]));
  return records;
}

std::filesystem::path WriteTable(const std::filesystem::path& folder,
                                 const std::vector<MeasurementRecord>& records) {
  const auto file = folder / "zNT.DBF";
  CreateMeasurementTable(file, records);
  return file;
}

void DamageField(const std::filesystem::path& table, int record, Field field,
                 const std::string& text) {
  std::string bytes = ReadFileBytes(table);
  // The record size is stored low byte first: bytes 0x2C and 0x01 give 300. The casts to unsigned
  // char keep a byte above 127 from turning negative.
  const std::size_t record_size = static_cast<unsigned char>(bytes[10]) |
                                  static_cast<std::size_t>(static_cast<unsigned char>(bytes[11]))
                                      << 8;
  // The last 1 skips the byte that ends the field descriptors.
  std::size_t at = dbase::kHeaderSize + kFieldCount * dbase::kDescriptorSize + 1;
  at += static_cast<std::size_t>(record) * record_size + 1;  // after the deletion flag
  // Adds up the widths of the fields before the wanted one, which relies on AllFields giving them
  // in the table's column order.
  for (const FieldInfo& info : AllFields()) {
    if (info.field == field) break;
    at += dbase::CreatedWidth(info.kind);
  }
  const std::size_t width = dbase::CreatedWidth(InfoOf(field).kind);
  // `text` must be no longer than the field, as the subtraction is unsigned. In a field 5 wide,
  // "ab" becomes three spaces and "ab"; the length stays the same, so no later field moves.
  bytes.replace(at, width, std::string(width - text.size(), ' ') + text);
  WriteFileBytes(table, bytes);
}

std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffer, so the check below also sees a write that fails only then.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string Cp(std::string_view utf8) { return Cp1251FromUtf8(utf8).Bytes(); }

Cp1251Text CpText(std::string_view utf8) { return Cp1251FromUtf8(utf8); }

std::vector<std::string> BytesOf(const std::vector<Cp1251Text>& texts) {
  std::vector<std::string> bytes;
  bytes.reserve(texts.size());
  for (const Cp1251Text& text : texts) bytes.push_back(text.Bytes());
  return bytes;
}

std::vector<Cp1251Text> TextsOf(const std::vector<std::string>& bytes) {
  std::vector<Cp1251Text> texts;
  texts.reserve(bytes.size());
  for (const std::string& line : bytes) texts.push_back(Cp1251Text::FromBytes(line));
  return texts;
}

}  // namespace znt::testing

namespace znt {
// Stands in znt, not znt::testing, because GoogleTest finds PrintTo through the namespace of the
// printed type.
void PrintTo(const Cp1251Text& text, std::ostream* out) {
  *out << '"' << Utf8FromCp1251(text) << '"';
}
}  // namespace znt
