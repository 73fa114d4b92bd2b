#include "core/measurement_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/atomic_file.h"
#include "core/dbase_layout.h"
#include "core/journal_ahead.h"
#include "core/number_text.h"
#include "core/parts_side_by_side.h"
#include "core/record_file.h"
#include "core/table_error.h"
#include "core/table_journal.h"
#include "core/table_lock.h"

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

// A field type byte as a message shows it: the letter, or its code when it is no letter
// (a zero byte would end the message).
std::string TypeText(char type) {
  if (type > ' ' && type < 0x7F) return "'" + std::string(1, type) + "'";
  std::array<char, 8> code{};
  std::snprintf(code.data(), code.size(), "0x%02X", static_cast<unsigned char>(type));
  return std::string("byte ") + code.data();
}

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
  if (std::holds_alternative<std::monostate>(value)) {
    std::string blanks(width, ' ');
    return blanks;
  }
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

// Records of a table worked on in parts side by side: a few thousand for each thread.
constexpr std::uint32_t kRecordsPerThread = 2048;

// `length` characters of `text`, right-aligned in a field of `width` at `out`.
void WriteRightAligned(char* out, std::size_t width, const char* text, std::size_t length) {
  std::memset(out, ' ', width - length);
  std::memcpy(out + (width - length), text, length);
}

// A small integer's text, right-aligned in a field of `width` at `out`; false (nothing
// written) when it does not fit.
bool WriteSmallInt(char* out, std::size_t width, std::int32_t value) {
  std::array<char, 16> text;
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  const auto length = static_cast<std::size_t>(result.ptr - text.data());
  if (length > width) return false;
  WriteRightAligned(out, width, text.data(), length);
  return true;
}

std::uint64_t BitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The number of the lowest set bit of `bits` (not 0): the next field of a field mask.
int LowestBit(unsigned bits) {
#if defined(__GNUC__)
  return __builtin_ctz(bits);
#else
  int i = 0;
  for (; (bits & 1u) == 0; bits >>= 1) ++i;
  return i;
#endif
}

}  // namespace

MeasurementTable::~MeasurementTable() {
  journal_ahead_.reset();  // before the group's lock goes, with the other members
}

std::unique_ptr<MeasurementTable> MeasurementTable::Open(const std::filesystem::path& file,
                                                         TableAccess access, TableImage* earlier) {
  // The table is read under a shared lock, held for the moment it takes unless this
  // process holds the table already (a command's lock), so no writer changes it meanwhile.
  const TableLock lock(file, LockMode::kShared);
  std::unique_ptr<MeasurementTable> table(new MeasurementTable());
  table->path_ = file;
  table->file_ = RecordFile::Open(file, access);
  const TableBytes bytes = table->BytesBeforeInterruptedChange();
  table->ReadHeader(bytes);
  table->ReadFields();
  table->ReadRecords(bytes, earlier);
  return table;
}

// A journal beside the table means a group of changes was interrupted. A writer (this
// process holds the table exclusively) writes its bytes back into the file; a reader may
// not write and reads the file through the journal instead, which gives the same bytes.
TableBytes MeasurementTable::BytesBeforeInterruptedChange() {
  if (TableLock::HeldByThisProcess(path_, LockMode::kExclusive) && !file_->IsReadOnly()) {
    RollBackJournal(*file_);
    return {*file_, std::nullopt};
  }
  return {*file_, FittingJournal(*file_)};
}

void MeasurementTable::ReadHeader(const TableBytes& bytes) {
  const std::string name = "Table " + path_.string();
  const std::uint64_t size = bytes.Size();
  if (size == 0) throw TableError(name + " is empty: it holds no dBASE header");
  if (size < dbase::kHeaderSize) {
    throw TableError(name + " is truncated: " + std::to_string(size) +
                     " bytes, shorter than a dBASE header");
  }
  std::array<char, dbase::kHeaderSize> head{};
  bytes.ReadAt(0, head.data(), head.size());
  const auto version = static_cast<std::uint8_t>(head[0]);
  if (version != dbase::kVersion && version != dbase::kVersionWithMemo) {
    throw TableError(name + " is not a dBASE III table (first byte " + std::to_string(version) +
                     ")");
  }
  count_ = Read32(head.data() + 4);
  header_size_ = Read16(head.data() + 8);
  record_size_ = Read16(head.data() + 10);
  if (header_size_ < dbase::kHeaderSize + dbase::kDescriptorSize + 1 || header_size_ > size ||
      record_size_ == 0) {
    throw TableError(name + " has a damaged header: header size " + std::to_string(header_size_) +
                     ", record size " + std::to_string(record_size_) + ", file size " +
                     std::to_string(size));
  }
  header_.assign(header_size_, '\0');
  bytes.ReadAt(0, header_.data(), header_.size());
}

void MeasurementTable::ReadFields() {
  const std::string name = "Table " + path_.string();
  std::array<bool, kFieldCount> found{};
  std::size_t offset = 1;
  std::size_t d = dbase::kHeaderSize;
  for (; d + dbase::kDescriptorSize <= header_.size() && header_[d] != dbase::kHeaderEnd;
       d += dbase::kDescriptorSize) {
    const char* desc = header_.data() + d;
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
                         KindName(info.kind) + ", it is of type " + TypeText(type) +
                         " with width " + std::to_string(width) + " and " +
                         std::to_string(decimals) + " decimals");
      }
      const auto i = static_cast<std::size_t>(IndexOf(*field));
      found[i] = true;
      offset_[i] = static_cast<std::uint16_t>(offset);
      width_[i] = width;
    }
    offset += width;
  }
  if (offset != record_size_) {
    throw TableError(name + " has a damaged header: its fields take " + std::to_string(offset) +
                     " bytes per record, the header says " + std::to_string(record_size_));
  }
  // Past the descriptors' end mark a header holds only padding (zero bytes). Anything else
  // there means the header size reaches into the records: every record would be read
  // shifted, so the table is refused here, by every command alike.
  const std::size_t padding = std::min(d + 1, header_.size());
  if (header_.find_first_not_of('\0', padding) != std::string::npos) {
    throw TableError(
        name + " has a damaged header: its header size " + std::to_string(header_size_) +
            " reaches past the end of the field descriptors at byte " + std::to_string(d + 1) +
            " into the records",
        "Таблица " + path_.string() + " имеет поврежденный заголовок: размер " + "заголовка " +
            std::to_string(header_size_) + " заходит за конец описаний полей (байт " +
            std::to_string(d + 1) + ") в записи");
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
  // Every double from 1e-5 to 1e15 has a shortest plain text of at most 24 characters
  // ("-0.000012345678901234567"); a small integer at most 6 ("-32768").
  constexpr std::size_t kRealTextRoom = 24;
  constexpr std::size_t kSmallIntRoom = 6;
  deferrable_ = {};
  for (const FieldInfo& info : AllFields()) {
    const auto i = static_cast<std::size_t>(IndexOf(info.field));
    const auto bit = static_cast<std::uint16_t>(1u << i);
    if (info.kind != FieldKind::kText) deferrable_.numeric |= bit;
    if (info.kind == FieldKind::kReal && width_[i] >= kRealTextRoom) deferrable_.reals |= bit;
    if (info.kind == FieldKind::kSmallInt && width_[i] >= kSmallIntRoom) {
      deferrable_.small_ints |= bit;
    }
  }
}

// The header's record count is authoritative. A file one whole record longer (an append
// killed between the record and the new count) opens with the extra record ignored; the
// next write cuts it off.
void MeasurementTable::ReadRecords(const TableBytes& bytes, TableImage* earlier) {
  const std::string name = "Table " + path_.string();
  const std::uint64_t size = bytes.Size();
  const std::uint64_t needed = header_size_ + std::uint64_t{count_} * record_size_;
  if (size < needed) {
    throw TableError(
        name + " is truncated: its header says " + std::to_string(count_) + " records of " +
            std::to_string(record_size_) + " bytes (" + std::to_string(needed) +
            " bytes in all), the file has " + std::to_string(size) + " bytes",
        "Таблица " + path_.string() + " обрезана: по заголовку в ней " + std::to_string(count_) +
            " записей по " + std::to_string(record_size_) + " байт (всего " +
            std::to_string(needed) + " байт), в файле " + std::to_string(size) + " байт");
  }
  const std::uint64_t extra = size - needed;
  const bool interrupted_append = extra == record_size_ || extra == record_size_ + 1u;
  if (extra > 1 && !interrupted_append) {
    throw TableError(name + " does not match its header: " + std::to_string(count_) +
                         " records of " + std::to_string(record_size_) + " bytes need " +
                         std::to_string(needed) + " bytes, the file has " + std::to_string(size),
                     "Таблица " + path_.string() + " не согласуется со своим заголовком: " +
                         std::to_string(count_) + " записей по " + std::to_string(record_size_) +
                         " байт занимают " + std::to_string(needed) + " байт, в файле " +
                         std::to_string(size) + " байт");
  }
  const std::uint64_t memory = PhysicalMemorySize();
  auto too_large = [&] {
    return TableError(
        name + " is too large to be read: " + std::to_string(count_) + " records of " +
            std::to_string(record_size_) + " bytes take " + std::to_string(needed) +
            " bytes, this computer has " + std::to_string(memory) + " bytes of memory",
        "Таблица " + path_.string() + " слишком велика для чтения: " + std::to_string(count_) +
            " записей по " + std::to_string(record_size_) + " байт занимают " +
            std::to_string(needed) + " байт, а памяти в компьютере " + std::to_string(memory) +
            " байт");
  };
  if (needed > memory || needed - header_size_ > records_.max_size()) throw too_large();
  if (!earlier || !ReadRecordsOver(bytes, *earlier)) {
    try {
      records_.resize(static_cast<std::size_t>(needed - header_size_));
    } catch (const std::bad_alloc&) {
      throw too_large();
    }
    double unknown = 0;
    std::memcpy(&unknown, &kUnknownBits, sizeof unknown);
    try {
      decoded_.resize(std::size_t{count_} * kFieldCount);
    } catch (const std::bad_alloc&) {
      throw too_large();
    }
    // Each part reads its own records: the fresh memory they land in is then filled (and
    // zeroed by the system first) on several threads, not one. The error of the first
    // part that failed goes on, as a read of the whole would have given it.
    EarliestFailure failure;
    InPartsSideBySide(count_, kRecordsPerThread, [&](std::uint32_t begin, std::uint32_t end) {
      const std::size_t from = std::size_t{begin} * record_size_;
      try {
        bytes.ReadAt(header_size_ + std::uint64_t{from}, records_.data() + from,
                     std::size_t{end - begin} * record_size_);
      } catch (...) {
        failure.Keep(begin);
        return;
      }
      std::fill(decoded_.begin() + std::ptrdiff_t{begin} * kFieldCount,
                decoded_.begin() + std::ptrdiff_t{end} * kFieldCount, unknown);
      DecodeKeysAndInputs(begin, end);
    });
    failure.ThrowIfAny();
  }
  if (interrupted_append) {
    tail_.assign(1, dbase::kEndOfFile);
    tail_needs_writing_ = true;
  } else {
    tail_.assign(static_cast<std::size_t>(extra), '\0');
    if (extra != 0) bytes.ReadAt(needed, tail_.data(), tail_.size());
  }
}

// Reads the records over the earlier image of the same layout, a block at a time: a
// record whose bytes differ from the image's is copied in and its decoded values are
// forgotten, the others keep theirs. False (the image left as it was) when the header
// differs: another count, layout or date.
bool MeasurementTable::ReadRecordsOver(const TableBytes& bytes, TableImage& earlier) {
  const std::size_t size = std::size_t{count_} * record_size_;
  if (earlier.header != header_ || earlier.records.size() != size ||
      earlier.decoded.size() != std::size_t{count_} * kFieldCount) {
    return false;
  }
  records_ = std::move(earlier.records);
  decoded_ = std::move(earlier.decoded);
  std::vector<std::uint32_t> order = std::move(earlier.order);
  const bool order_built = earlier.order_built;
  earlier = {};
  bool unchanged = true;
  double unknown = 0;
  std::memcpy(&unknown, &kUnknownBits, sizeof unknown);
  const std::size_t block_records = std::max<std::size_t>(1, (std::size_t{1} << 16) / record_size_);
  RecordBytes block(block_records * record_size_);
  for (std::size_t first = 0; first < count_; first += block_records) {
    const std::size_t n = std::min<std::size_t>(block_records, count_ - first);
    const std::size_t start = first * record_size_;
    bytes.ReadAt(header_size_ + std::uint64_t{start}, block.data(), n * record_size_);
    if (std::memcmp(block.data(), records_.data() + start, n * record_size_) == 0) continue;
    unchanged = false;
    for (std::size_t r = 0; r < n; ++r) {
      const char* const read = block.data() + r * record_size_;
      char* const held = records_.data() + start + r * record_size_;
      if (std::memcmp(read, held, record_size_) == 0) continue;
      std::memcpy(held, read, record_size_);
      std::fill_n(decoded_.begin() + static_cast<std::ptrdiff_t>((first + r) * kFieldCount),
                  kFieldCount, unknown);
    }
  }
  if (unchanged && order_built) {
    order_ = std::move(order);
    order_built_ = true;
  }
  if (!unchanged) {
    InPartsSideBySide(count_, kRecordsPerThread, [&](std::uint32_t begin, std::uint32_t end) {
      DecodeKeysAndInputs(begin, end);
    });
  }
  return true;
}

// Every command goes on to order the records by NUM and to read the points' inputs: they
// are decoded with the records, a large table in parts side by side. A value that cannot
// be read stays undecoded, and its reader gets the error.
void MeasurementTable::DecodeKeysAndInputs(std::uint32_t begin, std::uint32_t end) const noexcept {
  for (std::uint32_t p = begin; p < end; ++p) {
    if (IsDeleted(p)) continue;
    for (const Field field : {Field::NUM, Field::X, Field::Y, Field::BRAK, Field::METKA}) {
      try {
        ReadNumber(p, field);
      } catch (...) {
        // Left for the reader.
      }
    }
  }
}

TableImage MeasurementTable::TakeImage() noexcept {
  EncodeDeferred();
  journal_ahead_.reset();
  TableImage image;
  image.header = std::move(header_);
  image.records = std::move(records_);
  image.decoded = std::move(decoded_);
  image.order = std::move(order_);
  image.order_built = order_built_;
  return image;
}

bool MeasurementTable::IsDeleted(std::uint32_t physical) const {
  return records_[std::size_t{physical} * record_size_] == dbase::kDeleted;
}

void MeasurementTable::KeepDecoded(double& slot, const FieldValue& value) {
  if (const double* real = std::get_if<double>(&value)) {
    slot = *real;
  } else if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) {
    slot = *integer;
  } else {
    std::memcpy(&slot, &kEmptyBits, sizeof slot);
  }
}

FieldValue MeasurementTable::ReadField(std::uint32_t physical, Field field) const {
  const auto i = static_cast<std::size_t>(IndexOf(field));
  if (InfoOf(field).kind == FieldKind::kText) return DecodeField(physical, field);
  double& known = decoded_[std::size_t{physical} * kFieldCount + i];
  std::uint64_t bits = 0;
  std::memcpy(&bits, &known, sizeof bits);
  if (bits == kUnknownBits) {
    FieldValue value = DecodeField(physical, field);
    KeepDecoded(known, value);
    return value;
  }
  if (bits == kEmptyBits) return std::monostate{};
  if (InfoOf(field).kind == FieldKind::kReal) return known;
  return static_cast<std::int32_t>(known);
}

// ReadNumber of a value not decoded yet.
double MeasurementTable::DecodeNumber(std::uint32_t physical, Field field) const {
  const FieldValue value = ReadField(physical, field);
  if (const double* real = std::get_if<double>(&value)) return *real;
  if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) return *integer;
  return 0.0;
}

FieldValue MeasurementTable::DecodeField(std::uint32_t physical, Field field) const {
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
  if (info.kind == FieldKind::kSmallInt && text.size() <= 6) {
    // Plain digits, the form this program stores ("1", "-32768"), read directly.
    std::int32_t integer = 0;
    const char* const end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, integer);
    if (result.ec == std::errc() && result.ptr == end && text.front() != '-') return integer;
  }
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

// The shortest text of a finite real, right-aligned in field `i` at `out`; false (nothing
// written) when it does not fit the field or is "-0", which EncodeValue writes otherwise.
bool MeasurementTable::EncodeRealInto(char* out, std::size_t i, double real,
                                      LastTexts& last_texts) const {
  const std::size_t width = width_[i];
  // A calculation writes the same value into a field of every record (A, B, VPOT...):
  // the text of the last value stored in each field is kept.
  LastText& last = last_texts[i];
  std::uint64_t bits = 0;
  std::memcpy(&bits, &real, sizeof bits);
  if (last.length != 0 && last.bits == bits) {
    WriteRightAligned(out, width, last.text.data(), last.length);
    return true;
  }
  std::array<char, 32> text;
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), real, std::chars_format::fixed);
  const auto length = static_cast<std::size_t>(result.ptr - text.data());
  const bool minus_zero = length == 2 && text[0] == '-' && text[1] == '0';
  if (result.ec != std::errc() || length > width || minus_zero) return false;
  WriteRightAligned(out, width, text.data(), length);
  last.bits = bits;
  last.length = static_cast<std::uint8_t>(length);
  std::memcpy(last.text.data(), text.data(), length);
  return true;
}

// The common values (blanks, a real whose shortest plain text fits, a small integer) are
// written straight into the record; the rest, and every refusal, go through EncodeValue,
// which gives the same bytes.
bool MeasurementTable::EncodeInto(std::string& record_bytes, Field field,
                                  const FieldValue& value) const {
  const auto i = static_cast<std::size_t>(IndexOf(field));
  char* const out = record_bytes.data() + offset_[i];
  const std::size_t width = width_[i];
  const FieldKind kind = InfoOf(field).kind;
  if (std::holds_alternative<std::monostate>(value)) {
    std::memset(out, ' ', width);
    return true;
  }
  if (const double* real = std::get_if<double>(&value);
      real && kind == FieldKind::kReal && std::isfinite(*real)) {
    if (EncodeRealInto(out, i, *real, last_text_)) return true;
  } else if (const std::int32_t* integer = std::get_if<std::int32_t>(&value);
             integer && kind == FieldKind::kSmallInt && *integer >= -32768 && *integer <= 32767) {
    if (WriteSmallInt(out, width, *integer)) return true;
  }
  const std::string encoded = EncodeField(field, value);
  std::memcpy(out, encoded.data(), width);
  return false;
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
  order_built_ = false;
  if (holding_writes_ && DeferEncoding(physical, record, fields)) {
    StampDateIfFirstChange();
    MarkChanged(header_size_ + std::uint64_t{start}, record_size_);
    return;
  }
  // The fields written here are encoded now; those of an earlier held write stay deferred.
  if (physical < deferred_.size()) {
    deferred_[physical] = static_cast<std::uint16_t>(deferred_[physical] & ~fields.to_ulong());
  }
  std::optional<TableLock> lock;
  scratch_.assign(records_.data() + start, record_size_);
  if (!holding_writes_) {
    lock.emplace(BeginSingleWrite());
    // The fields not written keep what the file holds now, not this image's copy: another
    // cursor on the table may have stored them since this one read the table.
    file_->ReadAt(header_size_ + std::uint64_t{start}, scratch_.data(), scratch_.size());
  }
  FieldMask exact;
  for (const FieldInfo& info : AllFields()) {
    const auto i = static_cast<std::size_t>(IndexOf(info.field));
    if (fields.test(i)) exact.set(i, EncodeInto(scratch_, info.field, record[info.field]));
  }
  // What is known of the record's values: the ones stored exactly; the file's, read
  // again, may differ from the image's in the other fields of a single write.
  double* const known = decoded_.data() + std::size_t{physical} * kFieldCount;
  for (const FieldInfo& info : AllFields()) {
    const auto i = static_cast<std::size_t>(IndexOf(info.field));
    if (fields.test(i) && exact.test(i)) {
      KeepDecoded(known[i], record[info.field]);
    } else if (fields.test(i) || !holding_writes_) {
      std::memcpy(&known[i], &kUnknownBits, sizeof known[i]);
    }
  }
  StampDateIfFirstChange();
  if (holding_writes_) {
    std::memcpy(records_.data() + start, scratch_.data(), scratch_.size());
    MarkChanged(header_size_ + std::uint64_t{start}, record_size_);
    return;
  }
  file_->WriteAt(header_size_ + std::uint64_t{start}, scratch_.data(), scratch_.size());
  std::memcpy(records_.data() + start, scratch_.data(), scratch_.size());
  FinishSingleWrite();
}

// While writes are held, a numeric value whose shortest text is sure to fit its field (and
// so to read back as the value itself) is only noted in the decoded values; its text is
// encoded once, when the group is stored: a calculation writes each field of a record
// several times. False, with nothing noted, when any of the fields needs encoding now (a
// text, a value to be checked or rounded); the caller then encodes them all.
bool MeasurementTable::DeferEncoding(std::uint32_t physical, const MeasurementRecord& record,
                                     const FieldMask& fields) {
  constexpr double kSmallest = 1e-5;
  constexpr double kLargest = 1e15;
  const auto written = static_cast<std::uint16_t>(fields.to_ulong());
  if ((written & ~deferrable_.numeric) != 0) return false;
  for (unsigned rest = written; rest != 0; rest &= rest - 1) {
    const int i = LowestBit(rest);
    const FieldValue& value = record.values[static_cast<std::size_t>(i)];
    if (const double* real = std::get_if<double>(&value)) {
      const double magnitude = std::fabs(*real);
      const bool plus_zero = *real == 0.0 && !std::signbit(*real);
      if ((deferrable_.reals >> i & 1u) == 0 ||
          !(plus_zero || (magnitude >= kSmallest && magnitude < kLargest))) {
        return false;
      }
    } else if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) {
      if ((deferrable_.small_ints >> i & 1u) == 0 || *integer < -32768 || *integer > 32767) {
        return false;
      }
    } else if (!std::holds_alternative<std::monostate>(value)) {
      return false;
    }
  }
  if (deferred_.size() < count_) deferred_.resize(count_, 0);
  double* const known = decoded_.data() + std::size_t{physical} * kFieldCount;
  for (unsigned rest = written; rest != 0; rest &= rest - 1) {
    const auto i = static_cast<std::size_t>(LowestBit(rest));
    KeepDecoded(known[i], record.values[i]);
  }
  deferred_[physical] = static_cast<std::uint16_t>(deferred_[physical] | written);
  deferred_begin_ = std::min(deferred_begin_, physical);
  deferred_end_ = std::max(deferred_end_, physical + 1);
  return true;
}

// Writes the texts of the deferred values into the records, from their decoded values; a
// large table in parts, side by side.
void MeasurementTable::EncodeDeferred() noexcept {
  if (deferred_begin_ >= deferred_end_) return;
  const std::array<FieldInfo, kFieldCount>& infos = AllFields();
  const std::uint32_t first = deferred_begin_;
  auto encode = [&](std::uint32_t begin, std::uint32_t end) {
    LastTexts last_texts{};
    for (std::uint32_t p = first + begin; p < first + end; ++p) {
      const std::uint16_t fields = deferred_[p];
      if (fields == 0) continue;
      char* const record = records_.data() + std::size_t{p} * record_size_;
      const double* const known = decoded_.data() + std::size_t{p} * kFieldCount;
      for (unsigned rest = fields; rest != 0; rest &= rest - 1) {
        const auto i = static_cast<std::size_t>(LowestBit(rest));
        char* const out = record + offset_[i];
        std::uint64_t bits = 0;
        std::memcpy(&bits, &known[i], sizeof bits);
        if (bits == kEmptyBits) {
          std::memset(out, ' ', width_[i]);
        } else if (infos[i].kind == FieldKind::kReal) {
          EncodeRealInto(out, i, known[i], last_texts);  // fits: DeferEncoding made sure
        } else {
          WriteSmallInt(out, width_[i], static_cast<std::int32_t>(known[i]));  // fits, too
        }
      }
      deferred_[p] = 0;
    }
  };
  InPartsSideBySide(deferred_end_ - first, kRecordsPerThread, encode);
  deferred_begin_ = std::numeric_limits<std::uint32_t>::max();
  deferred_end_ = 0;
}

std::uint32_t MeasurementTable::AppendRecord(const MeasurementRecord& record) {
  order_built_ = false;
  std::string bytes(record_size_ + 1, ' ');
  bytes[0] = dbase::kLive;
  for (const FieldInfo& info : AllFields()) EncodeInto(bytes, info.field, record[info.field]);
  bytes[record_size_] = dbase::kEndOfFile;
  if (count_ == std::numeric_limits<std::uint32_t>::max()) {
    throw TableError("Table " + path_.string() + " is full");
  }
  const std::uint64_t end = header_size_ + std::uint64_t{count_} * record_size_;
  std::optional<TableLock> lock;
  if (!holding_writes_) {
    lock.emplace(BeginSingleWrite());
    // Another program may have appended since this image was read: its record would be
    // overwritten.
    std::array<char, 4> stored_count{};
    file_->ReadAt(4, stored_count.data(), stored_count.size());
    if (Read32(stored_count.data()) != count_) {
      throw TableError("Table " + path_.string() +
                           " was changed by another program since it was read: read it again "
                           "and repeat the change",
                       "Таблица " + path_.string() +
                           " изменена другой программой после чтения: перечитайте ее и "
                           "повторите изменение");
    }
  }
  StampDateIfFirstChange();
  Write32(header_.data() + 4, count_ + 1);
  if (holding_writes_) {
    records_.insert(records_.end(), bytes.begin(), bytes.end() - 1);
    AddUnknownValues();
    tail_.assign(1, dbase::kEndOfFile);
    MarkChanged(4, 4);
    MarkChanged(end, record_size_);
    return count_++;
  }
  // The record first, on the disk, then the count: a kill between them leaves a file one
  // record longer than its header says, which opens as before the append.
  file_->WriteAt(end, bytes.data(), bytes.size());
  file_->Sync();
  file_->WriteAt(4, header_.data() + 4, 4);
  records_.insert(records_.end(), bytes.begin(), bytes.end() - 1);
  AddUnknownValues();
  tail_.assign(1, dbase::kEndOfFile);
  tail_needs_writing_ = false;  // the appended record and its end mark replaced any extra
  ++count_;
  FinishSingleWrite();
  return count_ - 1;
}

void MeasurementTable::DeleteRecord(std::uint32_t physical) {
  const std::size_t start = std::size_t{physical} * record_size_;
  order_built_ = false;
  std::optional<TableLock> lock;
  if (!holding_writes_) lock.emplace(BeginSingleWrite());
  StampDateIfFirstChange();
  records_[start] = dbase::kDeleted;
  if (holding_writes_) {
    MarkChanged(header_size_ + std::uint64_t{start}, 1);
    return;
  }
  file_->WriteAt(header_size_ + std::uint64_t{start}, &dbase::kDeleted, 1);
  FinishSingleWrite();
}

void MeasurementTable::AddUnknownValues() {
  double unknown = 0;
  std::memcpy(&unknown, &kUnknownBits, sizeof unknown);
  decoded_.insert(decoded_.end(), kFieldCount, unknown);
}

void MeasurementTable::StampDateIfFirstChange() {
  if (date_written_) return;
  StampDate(header_.data());
  if (holding_writes_) {
    MarkChanged(1, 3);
  } else {
    file_->WriteAt(1, header_.data() + 1, 3);
  }
  date_written_ = true;
}

// A change outside a group is written at once, under the table's exclusive lock for the
// moment it takes (or the lock this process holds). A journal left by an interrupted group
// is written back first: the image was read through it.
TableLock MeasurementTable::BeginSingleWrite() {
  TableLock lock(path_, LockMode::kExclusive);
  if (!file_->IsReadOnly()) RollBackJournal(*file_);
  return lock;
}

void MeasurementTable::FinishSingleWrite() {
  if (tail_needs_writing_) {
    const std::uint64_t end = header_size_ + std::uint64_t{records_.size()};
    file_->Resize(end);
    file_->WriteAt(end, tail_.data(), tail_.size());
    tail_needs_writing_ = false;
  }
  file_->Sync();
}

void MeasurementTable::MarkChanged(std::uint64_t offset, std::uint64_t size) {
  changed_begin_ = std::min(changed_begin_, offset);
  changed_end_ = std::max(changed_end_, offset + size);
}

void MeasurementTable::HoldWrites(HeldChanges expected) {
  if (holding_writes_) return;
  group_lock_.emplace(path_, LockMode::kExclusive);
  if (!file_->IsReadOnly()) RollBackJournal(*file_);
  holding_writes_ = true;
  changed_begin_ = std::numeric_limits<std::uint64_t>::max();
  changed_end_ = 0;
  // A group that rewrites fields of every record would journal all of them at the store:
  // their old bytes are saved now, beside the group's work. Small tables are not worth a
  // thread.
  constexpr std::size_t kJournalAheadFrom = std::size_t{256} << 10;
  if (expected.every_record.any() && !file_->IsReadOnly() && records_.size() >= kJournalAheadFrom) {
    try {
      const std::uint64_t size = file_->Size();
      const std::uint64_t end = std::min<std::uint64_t>(size, header_size_ + records_.size());
      journal_ahead_ = std::make_unique<JournalAhead>(
          *file_, size,
          SavedAhead(header_size_, end, record_size_, RangesInRecord(expected.every_record)));
    } catch (...) {
      // Only a head start: without it the store saves every old record itself, and meets
      // whatever went wrong here itself.
    }
  }
}

void MeasurementTable::DropHeldWrites() noexcept {
  EncodeDeferred();
  holding_writes_ = false;
  journal_ahead_.reset();
  group_lock_.reset();
}

// The bytes of each record that the fields take: every byte (the deletion mark too) when
// all fields are given.
std::vector<RecordRange> MeasurementTable::RangesInRecord(const FieldMask& fields) const {
  if (fields.all()) return {{0, record_size_}};
  std::vector<RecordRange> ranges;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (fields.test(i) && width_[i] != 0) {
      ranges.push_back({offset_[i], std::uint32_t{offset_[i]} + width_[i]});
    }
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const RecordRange& a, const RecordRange& b) { return a.begin < b.begin; });
  std::vector<RecordRange> joined;
  for (const RecordRange& range : ranges) {
    if (!joined.empty() && joined.back().end >= range.begin) {
      joined.back().end = std::max(joined.back().end, range.end);
    } else {
      joined.push_back(range);
    }
  }
  return joined;
}

// The journal of a group being stored, and the bytes of the table it holds already (saved
// ahead): Save puts in only the parts of a range outside them.
struct JournalSaves {
  std::unique_ptr<JournalWriter> writer;
  SavedAhead saved;

  void Save(std::uint64_t offset, const char* old_bytes, std::size_t size) const {
    saved.ForEachUnsaved(offset, size, [&](std::uint64_t from, std::uint64_t to) {
      writer->Save(from, old_bytes + (from - offset), static_cast<std::size_t>(to - from));
    });
  }
};

// The group reaches the file as one step: the bytes it changes are compared with the file
// block by block, the old bytes of the changed blocks go into the journal, the journal is
// sealed and on the disk, then the new bytes go into the table in place (the file stays the
// same file, so locks and other programs' open handles stay valid), the table is put on the
// disk and the journal removed. A failure on the way writes the journal back at once.
void MeasurementTable::StoreHeldWrites() {
  if (!holding_writes_) return;
  EncodeDeferred();
  holding_writes_ = false;
  const std::optional<TableLock> lock = std::move(group_lock_);
  group_lock_.reset();
  // Ends (its journal gone unless sealed) before the lock is given up.
  const std::unique_ptr<JournalAhead> ahead = std::move(journal_ahead_);
  const std::uint64_t end = header_size_ + std::uint64_t{records_.size()};
  if (changed_begin_ >= changed_end_ && !tail_needs_writing_) return;
  if (file_->IsReadOnly()) {
    file_->WriteAt(0, nullptr, 0);  // throws the read-only error
  }
  const std::uint64_t old_size = file_->Size();
  const std::uint64_t new_size = end + tail_.size();
  JournalSaves journal;
  if (ahead) {
    journal.writer = ahead->Finish();
    if (journal.writer && journal.writer->OriginalSize() == old_size) {
      journal.saved = ahead->Saved();
    } else {
      journal.writer.reset();
    }
  }
  if (!journal.writer) journal.writer = std::make_unique<JournalWriter>(path_, old_size);
  std::vector<PendingWrite> writes;
  RecordBytes old_bytes;  // the file's bytes, read a part at a time: never filled first
  if (changed_begin_ < header_size_) {
    const std::uint64_t to = std::min<std::uint64_t>(changed_end_, header_size_);
    CollectChanges(changed_begin_, header_.data() + changed_begin_,
                   static_cast<std::size_t>(to - changed_begin_), old_size, old_bytes, journal,
                   writes);
  }
  const std::uint64_t from = std::max<std::uint64_t>(changed_begin_, header_size_);
  const std::uint64_t to = std::min(changed_end_, end);
  // Records whose old bytes the journal holds already (some of their fields, or all) are
  // compared side by side; the others (appended ones) are saved as they are found.
  const std::uint64_t compared_to = journal.saved.Begin() <= from
                                        ? std::clamp(journal.saved.End(), from, std::max(from, to))
                                        : from;
  if (from < compared_to) {
    FindChanges(from, records_.data() + (from - header_size_),
                static_cast<std::size_t>(compared_to - from), old_size, journal, writes);
  }
  if (compared_to < to) {
    CollectChanges(compared_to, records_.data() + (compared_to - header_size_),
                   static_cast<std::size_t>(to - compared_to), old_size, old_bytes, journal,
                   writes);
  }
  CollectChanges(end, tail_.data(), tail_.size(), old_size, old_bytes, journal, writes);
  // Bytes past the new end (an extra record being cut off) are kept for the way back too.
  for (std::uint64_t at = new_size; at < old_size;) {
    const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(old_size - at, 1 << 20));
    old_bytes.resize(part);
    file_->ReadAt(at, old_bytes.data(), part);
    journal.Save(at, old_bytes.data(), part);
    at += part;
  }
  // Every changed block was found above: without one, and without a length to restore,
  // there is nothing to store (a journal saved ahead goes unsealed).
  if (writes.empty() && old_size == new_size) return;
  for (const PendingWrite& write : writes) {
    journal.writer->NoteNewBytes(write.offset, write.bytes, write.size);
  }
  journal.writer->Seal(*file_, new_size);
  try {
    // In parts, each started on its way to the disk while the next is written.
    constexpr std::size_t kPart = std::size_t{1} << 20;
    for (const PendingWrite& write : writes) {
      for (std::size_t done = 0; done < write.size; done += kPart) {
        const std::size_t part = std::min(kPart, write.size - done);
        file_->WriteAt(write.offset + done, write.bytes + done, part);
        file_->StartSync(write.offset + done, part);
      }
    }
    if (old_size > new_size) file_->Resize(new_size);
    file_->Sync();
  } catch (...) {
    try {
      RollBackJournal(*file_, /*own_failure=*/true);
    } catch (...) {
      // The journal stays beside the table: the next write or command writes it back.
    }
    throw;
  }
  journal.writer->Remove();
  tail_needs_writing_ = false;
}

// Compares `size` bytes of the image that belong at `offset` of the file with the file in
// blocks; a block that differs (or lies past the file's old end) becomes a pending write,
// and its old bytes go into the journal.
void MeasurementTable::CollectChanges(std::uint64_t offset, const char* image, std::size_t size,
                                      std::uint64_t old_size, RecordBytes& old_bytes,
                                      JournalSaves& journal,
                                      std::vector<PendingWrite>& writes) const {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  constexpr std::size_t kBlock = 4096;
  for (std::size_t done = 0; done < size;) {
    const std::size_t part = std::min(kChunk, size - done);
    const std::uint64_t at = offset + done;
    const std::size_t present =
        at >= old_size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(part, old_size - at));
    old_bytes.resize(part);
    if (present != 0) file_->ReadAt(at, old_bytes.data(), present);
    // A run of changed blocks within the chunk: its old bytes go into the journal at once.
    std::size_t run_begin = 0;
    std::size_t run_old_end = 0;
    bool in_run = false;
    auto end_run = [&] {
      if (in_run) {
        journal.Save(at + run_begin, old_bytes.data() + run_begin, run_old_end - run_begin);
      }
      in_run = false;
    };
    for (std::size_t b = 0; b < part; b += kBlock) {
      const std::size_t length = std::min(kBlock, part - b);
      const std::size_t old_length = b >= present ? 0 : std::min(length, present - b);
      const char* const now = image + done + b;
      if (old_length == length && std::memcmp(old_bytes.data() + b, now, length) == 0) {
        end_run();
        continue;
      }
      if (!in_run) run_begin = run_old_end = b;
      in_run = true;
      if (old_length != 0) run_old_end = b + old_length;  // bytes past the old end: none
      AddPendingWrite(writes, at + b, now, length);
    }
    end_run();
    done += part;
  }
}

// As CollectChanges, block for block, for a range whose old bytes the journal holds
// already, some fields of each record or all: the file is compared in parts side by side,
// and only a changed block that changes bytes the journal lacks has those saved.
void MeasurementTable::FindChanges(std::uint64_t offset, const char* image, std::size_t size,
                                   std::uint64_t old_size, const JournalSaves& journal,
                                   std::vector<PendingWrite>& writes) const {
  constexpr std::size_t kBlock = 4096;
  constexpr std::size_t kPiece = 16 * kBlock;  // read at a time
  constexpr std::uint32_t kPiecesPerThread = 16;
  // One byte each, so that parts write side by side: the block is the same, it differs in
  // bytes the journal holds only, or also in others.
  enum : unsigned char { kSame, kDiffersInSaved, kDiffersInUnsaved };
  const std::size_t blocks = (size + kBlock - 1) / kBlock;
  std::vector<unsigned char> changed(blocks, kSame);
  EarliestFailure failure;
  const auto pieces = static_cast<std::uint32_t>((size + kPiece - 1) / kPiece);
  InPartsSideBySide(pieces, kPiecesPerThread, [&](std::uint32_t begin, std::uint32_t end) {
    std::array<char, kPiece> old;
    for (std::uint32_t piece = begin; piece < end; ++piece) {
      const std::size_t first = std::size_t{piece} * kPiece;
      const std::size_t length = std::min(kPiece, size - first);
      const std::uint64_t at = offset + first;
      const std::size_t present =
          at >= old_size ? 0
                         : static_cast<std::size_t>(std::min<std::uint64_t>(length, old_size - at));
      try {
        if (present != 0) file_->ReadAt(at, old.data(), present);
      } catch (...) {
        failure.Keep(piece);
        return;
      }
      for (std::size_t b = 0; b < length; b += kBlock) {
        const std::size_t block_length = std::min(kBlock, length - b);
        const std::size_t old_length = b >= present ? 0 : std::min(block_length, present - b);
        const char* const now = image + first + b;
        if (old_length == block_length && std::memcmp(old.data() + b, now, block_length) == 0) {
          continue;
        }
        bool unsaved_differs = old_length != block_length;
        journal.saved.ForEachUnsaved(at + b, old_length, [&](std::uint64_t from, std::uint64_t to) {
          const auto in_block = static_cast<std::size_t>(from - (at + b));
          unsaved_differs =
              unsaved_differs || std::memcmp(old.data() + b + in_block, now + in_block,
                                             static_cast<std::size_t>(to - from)) != 0;
        });
        changed[(first + b) / kBlock] = unsaved_differs ? kDiffersInUnsaved : kDiffersInSaved;
      }
    }
  });
  failure.ThrowIfAny();
  std::array<char, kBlock> old;
  for (std::size_t k = 0; k < blocks; ++k) {
    if (changed[k] == kSame) continue;
    const std::uint64_t at = offset + k * kBlock;
    const std::size_t length = std::min(kBlock, size - k * kBlock);
    if (changed[k] == kDiffersInUnsaved && at < old_size) {
      const auto present = static_cast<std::size_t>(std::min<std::uint64_t>(length, old_size - at));
      file_->ReadAt(at, old.data(), present);
      const char* const now = image + k * kBlock;
      journal.saved.ForEachUnsaved(at, present, [&](std::uint64_t from, std::uint64_t to) {
        const auto in_block = static_cast<std::size_t>(from - at);
        const auto part = static_cast<std::size_t>(to - from);
        if (std::memcmp(old.data() + in_block, now + in_block, part) != 0) {
          journal.writer->Save(from, old.data() + in_block, part);
        }
      });
    }
    AddPendingWrite(writes, at, image + k * kBlock, length);
  }
}

// A changed block joins the pending write it follows, in the file and in the image alike.
void MeasurementTable::AddPendingWrite(std::vector<PendingWrite>& writes, std::uint64_t offset,
                                       const char* bytes, std::size_t size) {
  if (!writes.empty() && writes.back().offset + writes.back().size == offset &&
      writes.back().bytes + writes.back().size == bytes) {
    writes.back().size += size;
  } else {
    writes.push_back({offset, bytes, size});
  }
}

std::vector<std::uint32_t> MeasurementTable::BuildOrder() const {
  if (order_built_) return order_;
  struct Key {
    bool has_num;
    double num;
  };
  // The keys were decoded with the records (see DecodeKeysAndInputs); the others, written
  // since or not readable, are read here record by record, so that the first bad record's
  // error goes on.
  const auto num_index = static_cast<std::size_t>(IndexOf(Field::NUM));
  const auto key_of = [&](std::uint32_t physical) {
    const double& num = decoded_[std::size_t{physical} * kFieldCount + num_index];
    if (BitsOf(num) == kUnknownBits) ReadField(physical, Field::NUM);  // decodes it, or throws
    const bool has_num = BitsOf(num) != kEmptyBits;
    return Key{has_num, has_num ? num : 0.0};
  };
  const auto before = [](const Key& a, const Key& b) {
    if (a.has_num != b.has_num) return !a.has_num;
    return a.num < b.num;
  };
  // Records are mostly stored in NUM order already: they are taken as they stand while
  // each key follows the one before, and sorted (stably) only when one does not.
  order_.clear();
  order_.reserve(count_);
  bool sorted = true;
  Key last{false, 0.0};
  for (std::uint32_t p = 0; p < count_; ++p) {
    if (IsDeleted(p)) continue;
    const Key key = key_of(p);
    if (!order_.empty() && before(key, last)) sorted = false;
    order_.push_back(p);
    last = key;
  }
  if (!sorted) {
    std::vector<std::pair<Key, std::uint32_t>> keys;
    keys.reserve(order_.size());
    for (const std::uint32_t p : order_) keys.emplace_back(key_of(p), p);
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    std::transform(keys.begin(), keys.end(), order_.begin(),
                   [](const auto& key) { return key.second; });
  }
  order_built_ = true;
  return order_;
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
