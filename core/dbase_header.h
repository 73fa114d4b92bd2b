#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/measurement_record.h"
#include "core/table_journal.h"

namespace znt::detail {

// Where a table's header puts its records and, within a record, each of the fifteen fields.
struct RecordLayout {
  std::uint16_t header_size = 0;
  std::uint16_t record_size = 0;
  std::array<std::uint16_t, kFieldCount> offset{};  // of each field within a record
  std::array<std::uint8_t, kFieldCount> width{};
};

// A table's header as read and checked: its bytes (header and field descriptors), the
// record count it gives and the layout of its records.
struct DbaseHeader {
  std::string bytes;
  std::uint32_t count = 0;
  RecordLayout layout;
};

// Reads the header of the table `bytes` hold and checks it: a dBASE III header whose sizes
// fit the file and whose descriptors give the fifteen fields of the right kinds and end
// where the header says. Throws TableError naming `table` and what is wrong. The length
// of the records is checked apart (see the record image).
DbaseHeader ReadDbaseHeader(const TableBytes& bytes, const std::filesystem::path& table);

// The header of a new table of `count` records: the fifteen descriptors in the widths this
// program creates, today's date.
std::string NewDbaseHeader(std::uint32_t count);

// Today's date as the header's three bytes at `header` + 1: years since 1900, month, day.
void StampDate(char* header);

// The record count at `header` + 4, and its update.
std::uint32_t ReadCount(const char* header);
void WriteCount(char* header, std::uint32_t count);

}  // namespace znt::detail
