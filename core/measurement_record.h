#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "core/cp1251_text.h"

namespace znt {

// The fifteen fields of a measurement point, in the order of the grid's columns.
enum class Field : std::uint8_t {
  NUM,
  X,
  Y,
  Y1,
  D,
  D1,
  BRAK,
  METKA,
  PRIM,
  VPOT,
  DVPOT,
  A,
  B,
  SNESM,
  GAMMA
};
inline constexpr int kFieldCount = 15;

enum class FieldKind : std::uint8_t {
  kReal,      // double
  kSmallInt,  // 16-bit signed integer
  kText,      // up to kNoteLength Windows-1251 characters
};

// Alignment of a field's values in its grid column.
enum class ColumnAlignment : std::uint8_t { kLeft, kCentre, kRight };

inline constexpr int kNoteLength = 48;  // characters of PRIM

// What the program knows of one field: its name, kind and grid presentation.
struct FieldInfo {
  Field field;
  std::string_view name;  // field name in the table file, upper case
  FieldKind kind;
  std::string_view title_utf8;  // grid title (UTF-8 here; Windows-1251 in the window's texts)
  int display_width;            // characters; 0 for hidden fields
  ColumnAlignment alignment;
  bool visible;  // has a grid column
};

// The description of one field, and of all fifteen in order.
const FieldInfo& InfoOf(Field field);
const std::array<FieldInfo, kFieldCount>& AllFields();
// The field of that name (case-sensitive, upper case), or nullopt.
std::optional<Field> FieldByName(std::string_view name);
inline constexpr int IndexOf(Field field) { return static_cast<int>(field); }
// The kind of a field's values, as InfoOf gives it, known where the field is: the cursor
// checks it on every field access.
inline constexpr FieldKind KindOf(Field field) {
  switch (field) {
    case Field::BRAK:
    case Field::METKA:
      return FieldKind::kSmallInt;
    case Field::PRIM:
      return FieldKind::kText;
    default:
      return FieldKind::kReal;
  }
}

// One field's value: empty (null), a real, a small integer or a Windows-1251 text.
// A small integer is held as int32 so that an out-of-range value typed or written can be
// refused with a clear error when the record is posted.
using FieldValue = std::variant<std::monostate, double, std::int32_t, Cp1251Text>;

// A measurement point: fifteen values, each possibly empty.
struct MeasurementRecord {
  std::array<FieldValue, kFieldCount> values;

  const FieldValue& operator[](Field f) const { return values[static_cast<std::size_t>(f)]; }
  FieldValue& operator[](Field f) { return values[static_cast<std::size_t>(f)]; }
  bool IsEmpty(Field f) const { return std::holds_alternative<std::monostate>((*this)[f]); }
};

}  // namespace znt
