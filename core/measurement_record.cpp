/*
 * Keeps the constant description of each field and finds it by enumeration value or by name.
 * InfoOf indexes the array directly, so row order matters; two compile-time checks tie the rows to
 * Field and to KindOf. A new field therefore needs its row, its enumerator and its kind changed
 * together.
 */
#include "core/measurement_record.h"

namespace znt {
namespace {

using K = FieldKind;
using A = ColumnAlignment;

// The grid's columns in order; the six table-wide results have no column. The first letters
// of "Nточки" and "V(м/час)" are Latin.
constexpr std::array<FieldInfo, kFieldCount> kFields = {{
    {Field::NUM, "NUM", K::kReal, "Nточки", 4, A::kCentre, true},
    {Field::X, "X", K::kReal, "V(м/час)", 10, A::kRight, true},
    {Field::Y, "Y", K::kReal, "Значение(измер)", 10, A::kCentre, true},
    {Field::Y1, "Y1", K::kReal, "(расчетное)", 10, A::kRight, true},
    {Field::D, "D", K::kReal, "Коэфф.Анорм.(1)", 10, A::kCentre, true},
    {Field::D1, "D1", K::kReal, "Коэфф.Анорм.(2)", 10, A::kCentre, true},
    {Field::BRAK, "BRAK", K::kSmallInt, "1-Брак", 3, A::kCentre, true},
    {Field::METKA, "METKA", K::kSmallInt, "1-учитывать", 3, A::kCentre, true},
    {Field::PRIM, "PRIM", K::kText, "Примечание", 24, A::kLeft, true},
    {Field::VPOT, "VPOT", K::kReal, "", 0, A::kRight, false},
    {Field::DVPOT, "DVPOT", K::kReal, "", 0, A::kRight, false},
    {Field::A, "A", K::kReal, "", 0, A::kRight, false},
    {Field::B, "B", K::kReal, "", 0, A::kRight, false},
    {Field::SNESM, "SNESM", K::kReal, "", 0, A::kRight, false},
    {Field::GAMMA, "GAMMA", K::kReal, "", 0, A::kRight, false},
}};

// The table is indexed by the enumeration's value.
constexpr bool InEnumOrder() {
  // With the Y and Y1 rows swapped, i = 2 meets index 3 and the build stops. A missing last row is
  // caught too: its zeroed entry reads as NUM, index 0.
  for (int i = 0; i < kFieldCount; ++i) {
    if (IndexOf(kFields[static_cast<std::size_t>(i)].field) != i) return false;
  }
  return true;
}
static_assert(InEnumOrder(), "kFields must list the fields in the order of Field");

constexpr bool KindsAgree() {
  // KindOf falls back to kReal, so a new text or small-integer field left out of its switch fails
  // here.
  for (const FieldInfo& info : kFields) {
    if (KindOf(info.field) != info.kind) return false;
  }
  return true;
}
static_assert(KindsAgree(), "KindOf must give the kinds of kFields");

}  // namespace

// The index is unchecked: the argument must be a declared enumerator.
const FieldInfo& InfoOf(Field field) { return kFields[static_cast<std::size_t>(field)]; }

const std::array<FieldInfo, kFieldCount>& AllFields() { return kFields; }

std::optional<Field> FieldByName(std::string_view name) {
  // Compares exactly, so "x" finds nothing; ReadFields raises names to upper case before asking.
  for (const FieldInfo& info : kFields) {
    if (info.name == name) return info.field;
  }
  return std::nullopt;
}

}  // namespace znt
