#pragma once

#include <cstdint>

#include "core/measurement_record.h"

// Byte layout of a dBASE III table file as this program writes and reads it.
namespace znt::dbase {

inline constexpr std::uint8_t kVersion = 0x03;          // dBASE III without memo
inline constexpr std::uint8_t kVersionWithMemo = 0x83;  // read as well; memo fields unused
inline constexpr std::uint8_t kLanguageCp1251 = 0xC9;   // language driver: Windows-1251
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr char kHeaderEnd = 0x0D;
inline constexpr char kEndOfFile = 0x1A;
inline constexpr char kLive = ' ';
inline constexpr char kDeleted = '*';

// Widths of the fields that this program creates: a real gets room for the shortest
// round-trip text of any double ("-1.2345678901234567e-308" is 24 characters).
inline constexpr std::uint8_t kRealWidth = 24;
inline constexpr std::uint8_t kRealDecimals = 15;
inline constexpr std::uint8_t kSmallIntWidth = 6;  // "-32768"

inline std::uint8_t CreatedWidth(FieldKind kind) {
  switch (kind) {
    case FieldKind::kReal:
      return kRealWidth;
    case FieldKind::kSmallInt:
      return kSmallIntWidth;
    case FieldKind::kText:
      return static_cast<std::uint8_t>(kNoteLength);
  }
  return 0;
}

}  // namespace znt::dbase
