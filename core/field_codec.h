#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/measurement_record.h"

namespace znt::detail {

// The text of the last real encoded into a field, by the value's bits: a calculation writes
// the same value (A, B, VPOT...) into a field of every record.
struct LastRealText {
  std::uint64_t bits = 0;
  std::uint8_t length = 0;  // 0: none kept
  std::array<char, 32> text;
};
using LastRealTexts = std::array<LastRealText, kFieldCount>;  // one for each field

// Writes the text of `value` into a field of `width` bytes at `out`: a number right-aligned
// (the shortest text that reads back as the real, or the real rounded to the digits that
// fit a narrow field), a note left-aligned, blanks for an empty value. Returns whether the
// text reads back as exactly `value` (false for a rounded real or "-0.0", and for a note).
// Throws TableError naming the field and `table` when the field cannot hold the value;
// nothing is written then. `last`, when given, keeps the texts of reals for the next call.
bool EncodeField(char* out, std::size_t width, const FieldInfo& info, const FieldValue& value,
                 const std::filesystem::path& table, LastRealTexts* last = nullptr);

// The value of a field's stored text `raw`; TableError naming the table, the record
// (`physical` from 0) and the field when it is not a value of the field's kind.
FieldValue DecodeField(std::string_view raw, const FieldInfo& info,
                       const std::filesystem::path& table, std::uint32_t physical);

}  // namespace znt::detail
