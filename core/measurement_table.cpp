#include "core/measurement_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>

#include "core/atomic_file.h"
#include "core/dbase_layout.h"
#include "core/number_text.h"
#include "core/record_file.h"
#include "core/table_error.h"

namespace znt {
namespace {

std::uint16_t Read16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                    static_cast<unsigned char>(p[1]) << 8);
}
std::uint32_t Read32(const char* p) {
  return static_cast<std::uint32_t>(Read16(p)) | static_cast<std::uint32_t>(Read16(p + 2)) << 16;
}
void Write16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
void Write32(char* p, std::uint32_t v) {
  Write16(p, static_cast<std::uint16_t>(v & 0xFFFF));
  Write16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

// Today's date as the header's three bytes: years since 1900, month, day.
void StampDate(char* header) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  header[1] = static_cast<char>(std::clamp(local.tm_year, 0, 255));
  header[2] = static_cast<char>(local.tm_mon + 1);
  header[3] = static_cast<char>(local.tm_mday);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool KindMatches(FieldKind kind, char type, std::uint8_t decimals) {
  switch (kind) {
    case FieldKind::kReal:
      return type == 'N' || type == 'F';
    case FieldKind::kSmallInt:
      return (type == 'N' || type == 'F') && decimals == 0;
    case FieldKind::kText:
      return type == 'C';
  }
  return false;
}

const char* KindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::kReal:
      return "a numeric (N) field";
    case FieldKind::kSmallInt:
      return "a numeric (N) field without decimals";
    case FieldKind::kText:
      return "a character (C) field";
  }
  return "";
}

// The bytes of a new table: header, the fifteen descriptors, and no records.
std::string NewHeader(std::uint32_t count) {
  const std::size_t header_size = dbase::kHeaderSize + kFieldCount * dbase::kDescriptorSize + 1;
  std::string header(header_size, '\0');
  std::size_t record_size = 1;
  for (const FieldInfo& info : AllFields()) {
    char* d = header.data() + dbase::kHeaderSize +
              static_cast<std::size_t>(IndexOf(info.field)) * dbase::kDescriptorSize;
    std::memcpy(d, info.name.data(), info.name.size());
    d[11] = info.kind == FieldKind::kText ? 'C' : 'N';
    d[16] = static_cast<char>(dbase::CreatedWidth(info.kind));
    d[17] = static_cast<char>(info.kind == FieldKind::kReal ? dbase::kRealDecimals : 0);
    record_size += dbase::CreatedWidth(info.kind);
  }
  header[0] = static_cast<char>(dbase::kVersion);
  StampDate(header.data());
  Write32(header.data() + 4, count);
  Write16(header.data() + 8, static_cast<std::uint16_t>(header_size));
  Write16(header.data() + 10, static_cast<std::uint16_t>(record_size));
  header[29] = static_cast<char>(dbase::kLanguageCp1251);
  header[header_size - 1] = dbase::kHeaderEnd;
  return header;
}

// The field's text in a record of the table at `table`: right-aligned numbers, a
// left-aligned note, blanks for an empty value. Throws TableError when it cannot be held.
std::string EncodeValue(const FieldInfo& info, const FieldValue& value, std::size_t width,
                        const std::filesystem::path& table) {
  // Built only when a value is refused: encoding sits on the Post path.
  auto where = [&] { return "Field " + std::string(info.name) + " of table " + table.string(); };
  std::string text;
  if (std::holds_alternative<std::monostate>(value)) return std::string(width, ' ');
  switch (info.kind) {
    case FieldKind::kReal: {
      const double* real = std::get_if<double>(&value);
      if (!real) throw TableError(where() + " holds real numbers only");
      if (!std::isfinite(*real)) throw TableError(where() + ": the value is not a finite number");
      const std::optional<std::string> fitted = RealTextForWidth(*real, width);
      if (!fitted) {
        throw TableError(where() + ": " + ShortestRealText(*real, 24) +
                         " does not fit its width of " + std::to_string(width));
      }
      text = *fitted;
      // "-0" reads back as an integer zero in other dBASE readers and loses its sign.
      if (text == "-0" && width >= 4) text = "-0.0";
      break;
    }
    case FieldKind::kSmallInt: {
      const std::int32_t* integer = std::get_if<std::int32_t>(&value);
      if (!integer) throw TableError(where() + " holds whole numbers only");
      if (*integer < -32768 || *integer > 32767) {
        throw TableError(where() + ": " + std::to_string(*integer) +
                         " is outside the range -32768..32767");
      }
      text = std::to_string(*integer);
      break;
    }
    case FieldKind::kText: {
      const Cp1251Text* note = std::get_if<Cp1251Text>(&value);
      if (!note) throw TableError(where() + " holds text only");
      const std::size_t limit = std::min<std::size_t>(width, kNoteLength);
      if (note->size() > limit) {
        throw TableError(where() + ": the text has " + std::to_string(note->size()) +
                         " characters, at most " + std::to_string(limit) + " fit");
      }
      return note->Bytes() + std::string(width - note->size(), ' ');
    }
  }
  if (text.size() > width) {
    throw TableError(where() + ": " + Quoted(text) + " does not fit its width of " +
                     std::to_string(width));
  }
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace

MeasurementTable::~MeasurementTable() = default;

std::unique_ptr<MeasurementTable> MeasurementTable::Open(const std::filesystem::path& file,
                                                         TableAccess access) {
  std::unique_ptr<MeasurementTable> table(new MeasurementTable());
  table->path_ = file;
  table->file_ = RecordFile::Open(file, WriteMethod::kMappedWhereSafe, access);
  const std::string name = "Table " + file.string();
  const std::uint64_t size = table->file_->Size();
  if (size == 0) throw TableError(name + " is empty: it holds no dBASE header");
  if (size < dbase::kHeaderSize) {
    throw TableError(name + " is truncated: " + std::to_string(size) +
                     " bytes, shorter than a dBASE header");
  }
  char head[dbase::kHeaderSize];
  table->file_->ReadAt(0, head, sizeof head);
  const auto version = static_cast<std::uint8_t>(head[0]);
  if (version != dbase::kVersion && version != dbase::kVersionWithMemo) {
    throw TableError(name + " is not a dBASE III table (first byte " + std::to_string(version) +
                     ")");
  }
  table->count_ = Read32(head + 4);
  table->header_size_ = Read16(head + 8);
  table->record_size_ = Read16(head + 10);
  if (table->header_size_ < dbase::kHeaderSize + dbase::kDescriptorSize + 1 ||
      table->header_size_ > size || table->record_size_ == 0) {
    throw TableError(name + " has a damaged header: header size " +
                     std::to_string(table->header_size_) + ", record size " +
                     std::to_string(table->record_size_) + ", file size " + std::to_string(size));
  }
  std::string header(table->header_size_, '\0');
  table->file_->ReadAt(0, header.data(), header.size());
  std::array<bool, kFieldCount> found{};
  std::size_t offset = 1;
  for (std::size_t d = dbase::kHeaderSize;
       d + dbase::kDescriptorSize <= header.size() && header[d] != dbase::kHeaderEnd;
       d += dbase::kDescriptorSize) {
    const char* desc = header.data() + d;
    const std::string_view field_name(desc, strnlen(desc, 11));
    const char type = desc[11];
    const auto width = static_cast<std::uint8_t>(desc[16]);
    const auto decimals = static_cast<std::uint8_t>(desc[17]);
    std::string upper(field_name);
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (const auto field = FieldByName(upper)) {
      const FieldInfo& info = InfoOf(*field);
      if (!KindMatches(info.kind, type, decimals) || width == 0) {
        throw TableError(name + ": field " + std::string(info.name) + " must be " +
                         KindName(info.kind) + ", it is of type '" + std::string(1, type) +
                         "' with width " + std::to_string(width) + " and " +
                         std::to_string(decimals) + " decimals");
      }
      const auto i = static_cast<std::size_t>(IndexOf(*field));
      found[i] = true;
      table->offset_[i] = static_cast<std::uint16_t>(offset);
      table->width_[i] = width;
    }
    offset += width;
  }
  if (offset != table->record_size_) {
    throw TableError(name + " has a damaged header: its fields take " + std::to_string(offset) +
                     " bytes per record, the header says " + std::to_string(table->record_size_));
  }
  const std::uint64_t needed =
      table->header_size_ + std::uint64_t{table->count_} * table->record_size_;
  if (size < needed) {
    throw TableError(name + " is truncated: its header says " + std::to_string(table->count_) +
                     " records of " + std::to_string(table->record_size_) + " bytes (" +
                     std::to_string(needed) + " bytes in all), the file has " +
                     std::to_string(size) + " bytes");
  }
  if (size > needed + 1) {
    throw TableError(name + " does not match its header: " + std::to_string(table->count_) +
                     " records of " + std::to_string(table->record_size_) + " bytes need " +
                     std::to_string(needed) + " bytes, the file has " + std::to_string(size));
  }

  std::string missing;
  for (const FieldInfo& info : AllFields()) {
    if (!found[static_cast<std::size_t>(IndexOf(info.field))]) {
      missing += (missing.empty() ? "" : ", ") + std::string(info.name);
    }
  }
  if (!missing.empty()) {
    throw TableError(name + " is not a measurement table: it lacks the field(s) " + missing);
  }

  table->records_.resize(std::size_t{table->count_} * table->record_size_);
  if (!table->records_.empty()) {
    table->file_->ReadAt(table->header_size_, table->records_.data(), table->records_.size());
  }
  return table;
}

bool MeasurementTable::IsDeleted(std::uint32_t physical) const {
  return records_[std::size_t{physical} * record_size_] == dbase::kDeleted;
}

FieldValue MeasurementTable::ReadField(std::uint32_t physical, Field field) const {
  const auto i = static_cast<std::size_t>(IndexOf(field));
  const std::string_view raw(records_.data() + std::size_t{physical} * record_size_ + offset_[i],
                             width_[i]);
  const FieldInfo& info = InfoOf(field);
  if (info.kind == FieldKind::kText) {
    std::string_view text = raw;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    if (text.empty()) return std::monostate{};
    return Cp1251Text::FromBytes(std::string(text));
  }
  const std::string_view text = Trimmed(raw);
  if (text.empty()) return std::monostate{};
  const std::optional<double> value = ParseRealText(text);
  auto bad = [&](const char* what) {
    return TableError("Table " + path_.string() + ", record " + std::to_string(physical + 1) +
                      ", field " + std::string(info.name) + ": " + Quoted(text) + " is not " +
                      what);
  };
  if (!value) throw bad("a number");
  if (info.kind == FieldKind::kReal) return *value;
  if (*value != std::trunc(*value) || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    throw bad("a whole number");
  }
  return static_cast<std::int32_t>(*value);
}

MeasurementRecord MeasurementTable::ReadRecord(std::uint32_t physical) const {
  MeasurementRecord record;
  for (const FieldInfo& info : AllFields()) record[info.field] = ReadField(physical, info.field);
  return record;
}

std::string MeasurementTable::EncodeField(Field field, const FieldValue& value) const {
  const auto i = static_cast<std::size_t>(IndexOf(field));
  return EncodeValue(InfoOf(field), value, width_[i], path_);
}

void MeasurementTable::CheckStorable(const MeasurementRecord& record,
                                     const FieldMask& fields) const {
  for (const FieldInfo& info : AllFields()) {
    if (fields.test(static_cast<std::size_t>(IndexOf(info.field)))) {
      EncodeField(info.field, record[info.field]);
    }
  }
}

void MeasurementTable::WriteRecord(std::uint32_t physical, const MeasurementRecord& record,
                                   const FieldMask& fields) {
  const std::size_t start = std::size_t{physical} * record_size_;
  // The fields not written keep what the file holds now, not this image's copy: another
  // cursor on the table may have stored them since this one read the table.
  std::string bytes(record_size_, '\0');
  file_->ReadAt(header_size_ + std::uint64_t{start}, bytes.data(), bytes.size());
  for (const FieldInfo& info : AllFields()) {
    const auto i = static_cast<std::size_t>(IndexOf(info.field));
    if (fields.test(i))
      bytes.replace(offset_[i], width_[i], EncodeField(info.field, record[info.field]));
  }
  WriteDateIfFirstChange();
  file_->WriteAt(header_size_ + std::uint64_t{start}, bytes.data(), bytes.size());
  std::memcpy(records_.data() + start, bytes.data(), bytes.size());
}

std::uint32_t MeasurementTable::AppendRecord(const MeasurementRecord& record) {
  std::string bytes(record_size_ + 1, ' ');
  bytes[0] = dbase::kLive;
  for (const FieldInfo& info : AllFields()) {
    const auto i = static_cast<std::size_t>(IndexOf(info.field));
    bytes.replace(offset_[i], width_[i], EncodeField(info.field, record[info.field]));
  }
  bytes[record_size_] = dbase::kEndOfFile;
  if (count_ == std::numeric_limits<std::uint32_t>::max()) {
    throw TableError("Table " + path_.string() + " is full");
  }
  WriteDateIfFirstChange();
  file_->WriteAt(header_size_ + std::uint64_t{count_} * record_size_, bytes.data(), bytes.size());
  char count_bytes[4];
  Write32(count_bytes, count_ + 1);
  file_->WriteAt(4, count_bytes, sizeof count_bytes);
  records_.insert(records_.end(), bytes.begin(), bytes.end() - 1);
  return count_++;
}

void MeasurementTable::DeleteRecord(std::uint32_t physical) {
  const std::size_t start = std::size_t{physical} * record_size_;
  WriteDateIfFirstChange();
  file_->WriteAt(header_size_ + std::uint64_t{start}, &dbase::kDeleted, 1);
  records_[start] = dbase::kDeleted;
}

void MeasurementTable::WriteDateIfFirstChange() {
  if (date_written_) return;
  char header[4] = {};
  StampDate(header);
  file_->WriteAt(1, header + 1, 3);
  date_written_ = true;
}

std::vector<std::uint32_t> MeasurementTable::BuildOrder() const {
  struct Key {
    bool has_num;
    double num;
    std::uint32_t physical;
  };
  std::vector<Key> keys;
  keys.reserve(count_);
  for (std::uint32_t p = 0; p < count_; ++p) {
    if (IsDeleted(p)) continue;
    const FieldValue num = ReadField(p, Field::NUM);
    const double* value = std::get_if<double>(&num);
    keys.push_back({value != nullptr, value ? *value : 0.0, p});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.has_num != b.has_num) return !a.has_num;
    return a.num < b.num;
  });
  std::vector<std::uint32_t> order(keys.size());
  std::transform(keys.begin(), keys.end(), order.begin(), [](const Key& k) { return k.physical; });
  return order;
}

void CreateMeasurementTable(const std::filesystem::path& file,
                            const std::vector<MeasurementRecord>& records) {
  if (records.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw TableError("Too many records for table " + file.string());
  }
  std::string bytes = NewHeader(static_cast<std::uint32_t>(records.size()));
  for (const MeasurementRecord& record : records) {
    bytes += dbase::kLive;
    for (const FieldInfo& info : AllFields()) {
      bytes += EncodeValue(info, record[info.field], dbase::CreatedWidth(info.kind), file);
    }
  }
  bytes += dbase::kEndOfFile;
  try {
    WriteBytesReplacing(file, bytes);
  } catch (const std::exception& error) {
    throw TableError(error.what());
  }
}

}  // namespace znt
