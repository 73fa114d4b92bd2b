/*
 * Turns the first bytes of a dBASE III table into a checked DbaseHeader, and builds or patches
 * such bytes for writing. ReadDbaseHeader runs ReadHead first, which settles the sizes and copies
 * the whole header, then ReadFields, which walks the descriptors in that copy and fills in offsets
 * and widths. Both throw TableError with an English and a Russian text, so a caller gets a header
 * only when every check has passed. StampDate, ReadCount and WriteCount work on a raw buffer of
 * the caller's and do not check its length.
 */
#include "core/dbase_header.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include "core/dbase_layout.h"
#include "core/table_error.h"
#include "core/table_journal.h"

namespace znt::detail {
namespace {

// Little-endian numbers of the header.
template <typename Number>
Number ReadLittle(const char* p) {
  Number value = 0;
  for (std::size_t i = sizeof(Number); i-- > 0;) {
    // Going from the last byte down, the bytes 61 01 (hex) give 1, then 1 * 256 + 0x61 = 353.
    // Without the unsigned char cast a byte of 0x80 or above could be sign-extended and set all
    // the higher bits.
    value = static_cast<Number>(value << 8 | static_cast<unsigned char>(p[i]));
  }
  return value;
}
template <typename Number>
void WriteLittle(char* p, Number value) {
  // The type of Number decides how many bytes are written: 513 as a 16-bit number becomes 01 02
  // (hex).
  for (std::size_t i = 0; i < sizeof(Number); ++i) p[i] = static_cast<char>(value >> (8 * i));
}

// A field type byte as a message shows it: the letter, or its code when it is no letter
// (a zero byte would end the message).
std::string TypeText(char type) {
  // Where char is signed, a byte of 0x80 or above is negative and fails the first test; where it
  // is unsigned, it fails the second. Either way it is shown as a code such as 0x83.
  if (type > ' ' && type < 0x7F) return "'" + std::string(1, type) + "'";
  std::array<char, 8> code{};
  std::snprintf(code.data(), code.size(), "0x%02X", static_cast<unsigned char>(type));
  return std::string("byte ") + code.data();
}

// Looks at type and decimals only; the caller checks the width. Type F is accepted beside N when
// reading, though NewDbaseHeader writes N for both numeric kinds.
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

// What a field of the kind must be, in English and in Russian.
std::pair<const char*, const char*> KindNames(FieldKind kind) {
  // The Russian words are in the instrumental case because the message puts them after "должно
  // быть".
  switch (kind) {
    case FieldKind::kReal:
      return {"a numeric (N) field", "числовым (N)"};
    case FieldKind::kSmallInt:
      return {"a numeric (N) field without decimals", "числовым (N) без дробной части"};
    case FieldKind::kText:
      return {"a character (C) field", "символьным (C)"};
  }
  return {"", ""};
}

// What the operator can do about a table whose file is damaged or of another kind.
constexpr const char* kRestore = " Восстановите таблицу из копии или откройте другую папку.";

// The head: version and sizes.
void ReadHead(const TableBytes& bytes, const std::filesystem::path& table, DbaseHeader& header) {
  const std::string name = "Table " + table.string();
  const std::string file = "Файл " + table.string();
  const std::uint64_t size = bytes.Size();
  if (size == 0) {
    throw TableError(name + " is empty: it holds no dBASE header",
                     file + " пуст: в нём нет заголовка таблицы." + kRestore);
  }
  if (size < dbase::kHeaderSize) {
    throw TableError(
        name + " is truncated: " + std::to_string(size) + " bytes, shorter than a dBASE header",
        file + " обрезан: " + std::to_string(size) + " байт, короче заголовка таблицы." + kRestore);
  }
  std::array<char, dbase::kHeaderSize> head{};
  bytes.ReadAt(0, head.data(), head.size());
  // The unsigned cast matters for the memo version: as a signed char, 0x83 would be negative and
  // never equal the constant.
  const auto version = static_cast<std::uint8_t>(head[0]);
  if (version != dbase::kVersion && version != dbase::kVersionWithMemo) {
    throw TableError(
        name + " is not a dBASE III table (first byte " + std::to_string(version) + ")",
        file + " — не таблица dBASE III (первый байт " + std::to_string(version) + ")." + kRestore);
  }
  RecordLayout& layout = header.layout;
  header.count = ReadLittle<std::uint32_t>(head.data() + 4);
  layout.header_size = ReadLittle<std::uint16_t>(head.data() + 8);
  layout.record_size = ReadLittle<std::uint16_t>(head.data() + 10);
  // The least header is 32 + 32 + 1 = 65 bytes: the head, one descriptor and the end mark. The
  // test against the file size keeps the read below within the file.
  if (layout.header_size < dbase::kHeaderSize + dbase::kDescriptorSize + 1 ||
      layout.header_size > size || layout.record_size == 0) {
    throw TableError(name + " has a damaged header: header size " +
                         std::to_string(layout.header_size) + ", record size " +
                         std::to_string(layout.record_size) + ", file size " + std::to_string(size),
                     "У таблицы " + table.string() + " повреждён заголовок (размер заголовка " +
                         std::to_string(layout.header_size) + ", размер записи " +
                         std::to_string(layout.record_size) + ", размер файла " +
                         std::to_string(size) + ")." + kRestore);
  }
  // The head is copied again with the descriptors, so that a position in header.bytes is also a
  // position in the file.
  header.bytes.assign(layout.header_size, '\0');
  bytes.ReadAt(0, header.bytes.data(), header.bytes.size());
}

// The field descriptors: the fifteen fields found by name, of the right kinds.
void ReadFields(const std::filesystem::path& table, DbaseHeader& header) {
  const std::string name = "Table " + table.string();
  const std::string& bytes = header.bytes;
  RecordLayout& layout = header.layout;
  std::array<bool, kFieldCount> found{};
  // Byte 0 of a record is its live or deleted mark, so the first field starts at 1; after a first
  // field 24 wide the next starts at 25.
  std::size_t offset = 1;
  std::size_t d = dbase::kHeaderSize;
  // The size test comes first, so a header without an end mark stops the loop once no whole
  // descriptor is left.
  for (; d + dbase::kDescriptorSize <= bytes.size() && bytes[d] != dbase::kHeaderEnd;
       d += dbase::kDescriptorSize) {
    const char* desc = bytes.data() + d;
    // A name may fill all 11 bytes with no zero after it, hence the bounded length.
    const std::string_view field_name(desc, strnlen(desc, 11));
    const char type = desc[11];
    const auto width = static_cast<std::uint8_t>(desc[16]);
    const auto decimals = static_cast<std::uint8_t>(desc[17]);
    std::string upper(field_name);
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    // A field of another name is no error: it is passed over, but its width still counts in the
    // offset below.
    if (const auto field = FieldByName(upper)) {
      const FieldInfo& info = InfoOf(*field);
      if (!KindMatches(info.kind, type, decimals) || width == 0) {
        const auto [english, russian] = KindNames(info.kind);
        throw TableError(
            name + ": field " + std::string(info.name) + " must be " + english +
                ", it is of type " + TypeText(type) + " with width " + std::to_string(width) +
                " and " + std::to_string(decimals) + " decimals",
            "Таблица " + table.string() + ": поле " + std::string(info.name) + " должно быть " +
                russian + ", а оно типа " + TypeText(type) + " шириной " + std::to_string(width) +
                " с " + std::to_string(decimals) + " знаками после запятой." + kRestore);
      }
      const auto i = static_cast<std::size_t>(IndexOf(*field));
      found[i] = true;
      // The cast can cut an offset only when the fields take more than 65535 bytes. The comparison
      // with the 16-bit record size then refuses the table. If a name comes twice, the later
      // descriptor stands.
      layout.offset[i] = static_cast<std::uint16_t>(offset);
      layout.width[i] = width;
    }
    offset += width;
  }
  // Equality here also proves that each field found lies wholly within the record, since offsets
  // only grow up to this sum.
  if (offset != layout.record_size) {
    throw TableError(name + " has a damaged header: its fields take " + std::to_string(offset) +
                         " bytes per record, the header says " + std::to_string(layout.record_size),
                     "У таблицы " + table.string() + " повреждён заголовок (поля занимают " +
                         std::to_string(offset) + " байт записи, а по заголовку " +
                         std::to_string(layout.record_size) + ")." + kRestore);
  }
  // Past the descriptors' end mark a header holds only padding (zero bytes). Anything else
  // there means the header size reaches into the records: every record would be read
  // shifted, so the table is refused here, by every command alike.
  const std::size_t padding = std::min(d + 1, bytes.size());
  // With the end mark at byte 512 the search starts at 513, which in a header of 513 bytes leaves
  // nothing to search.
  if (bytes.find_first_not_of('\0', padding) != std::string::npos) {
    throw TableError(
        name + " has a damaged header: its header size " + std::to_string(layout.header_size) +
            " reaches past the end of the field descriptors at byte " + std::to_string(d + 1) +
            " into the records",
        "У таблицы " + table.string() + " повреждён заголовок: размер заголовка " +
            std::to_string(layout.header_size) + " заходит за конец описаний полей (байт " +
            std::to_string(d + 1) + ") в записи." + kRestore);
  }
  // All the absent names are gathered first, so that one message lists them together.
  std::string missing;
  for (const FieldInfo& info : AllFields()) {
    if (!found[static_cast<std::size_t>(IndexOf(info.field))]) {
      missing += (missing.empty() ? "" : ", ") + std::string(info.name);
    }
  }
  if (!missing.empty()) {
    throw TableError(name + " is not a measurement table: it lacks the field(s) " + missing,
                     "Файл " + table.string() + " — не таблица измерений: в нём нет полей " +
                         missing + "." + kRestore);
  }
}

}  // namespace

DbaseHeader ReadDbaseHeader(const TableBytes& bytes, const std::filesystem::path& table) {
  DbaseHeader header;
  ReadHead(bytes, table, header);
  ReadFields(table, header);
  return header;
}

std::string NewDbaseHeader(std::uint32_t count) {
  // For fifteen fields this is 32 + 15 * 32 + 1 = 513 bytes. The string starts zero-filled, and
  // whatever is not set below stays zero.
  const std::size_t header_size = dbase::kHeaderSize + kFieldCount * dbase::kDescriptorSize + 1;
  std::string header(header_size, '\0');
  // Starts at 1 for the mark byte, as the offset in ReadFields does; the two must agree or a new
  // table would be refused on reading.
  std::size_t record_size = 1;
  for (const FieldInfo& info : AllFields()) {
    char* d = header.data() + dbase::kHeaderSize +
              static_cast<std::size_t>(IndexOf(info.field)) * dbase::kDescriptorSize;
    // No terminator is copied: the zero fill supplies it. A name longer than 11 bytes would run
    // into the type byte.
    std::memcpy(d, info.name.data(), info.name.size());
    d[11] = info.kind == FieldKind::kText ? 'C' : 'N';
    d[16] = static_cast<char>(dbase::CreatedWidth(info.kind));
    d[17] = static_cast<char>(info.kind == FieldKind::kReal ? dbase::kRealDecimals : 0);
    record_size += dbase::CreatedWidth(info.kind);
  }
  header[0] = static_cast<char>(dbase::kVersion);
  StampDate(header.data());
  WriteLittle(header.data() + 4, count);
  // The casts choose the two-byte form of WriteLittle; a plain size_t would overwrite the bytes
  // that follow.
  WriteLittle(header.data() + 8, static_cast<std::uint16_t>(header_size));
  WriteLittle(header.data() + 10, static_cast<std::uint16_t>(record_size));
  header[29] = static_cast<char>(dbase::kLanguageCp1251);
  header[header_size - 1] = dbase::kHeaderEnd;
  return header;
}

void StampDate(char* header) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // Windows takes the result first and the time second, the reverse of localtime_r.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // tm_year already counts from 1900, so 2024 is stored as 124; the clamp keeps the year within
  // one byte. tm_mon counts from 0, hence the 1 added below.
  header[1] = static_cast<char>(std::clamp(local.tm_year, 0, 255));
  header[2] = static_cast<char>(local.tm_mon + 1);
  header[3] = static_cast<char>(local.tm_mday);
}

std::uint32_t ReadCount(const char* header) { return ReadLittle<std::uint32_t>(header + 4); }

void WriteCount(char* header, std::uint32_t count) { WriteLittle(header + 4, count); }

}  // namespace znt::detail
