#include "analysis/measured_points.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>

#include "core/measurement_table.h"

namespace znt {
namespace {

std::optional<double> RealOrNothing(const FieldValue& value) {
  if (const double* real = std::get_if<double>(&value)) return *real;
  return std::nullopt;
}

double RealOrZero(const FieldValue& value) { return RealOrNothing(value).value_or(0.0); }

std::int32_t IntegerOrZero(const FieldValue& value) {
  if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) return *integer;
  return 0;
}

// The view from `count` records in NUM order: `real(row, field)` gives a field as a real or
// nullopt when empty (NUM and the stored results), `number(row, field)` as a number with an
// empty field as 0 (METKA, X, Y, BRAK). Both sources read the fields in this one order, so a
// bad field is reported alike.
template <typename Real, typename Number>
MeasuredTable BuildMeasuredTable(std::size_t count, const Real& real, const Number& number) {
  MeasuredTable table;
  if (count == 0) return table;
  table.stored_a = real(0, Field::A);
  table.stored_b = real(0, Field::B);
  table.stored_vpot = real(0, Field::VPOT);
  table.points.reserve(count);
  for (std::size_t row = 0; row < count; ++row) {
    const bool included = number(row, Field::METKA) > 0;
    MeasuredPoint point;
    point.num = real(row, Field::NUM);
    point.x = number(row, Field::X);
    point.y = number(row, Field::Y);
    point.record = static_cast<int>(row);
    if (!included) {
      point.in_fit = false;
      table.left_out.push_back(point);
      continue;
    }
    point.in_fit = number(row, Field::BRAK) <= 0;
    table.points.push_back(point);
  }
  return table;
}

}  // namespace

MeasuredTable MeasuredTableFrom(int count, const std::function<FieldValue(int row, Field)>& field) {
  const auto value = [&field](std::size_t row, Field f) { return field(static_cast<int>(row), f); };
  return BuildMeasuredTable(
      count > 0 ? static_cast<std::size_t>(count) : 0,
      [&value](std::size_t row, Field f) { return RealOrNothing(value(row, f)); },
      [&value](std::size_t row, Field f) {
        const FieldValue read = value(row, f);
        return KindOf(f) == FieldKind::kSmallInt ? IntegerOrZero(read) : RealOrZero(read);
      });
}

// The table's own readers, without a variant per numeric field: a large table has 100,000
// records. ReadNumber gives an empty field as 0, as RealOrZero and IntegerOrZero do.
MeasuredTable ReadMeasuredTable(const std::filesystem::path& table_file) {
  const std::unique_ptr<MeasurementTable> table =
      MeasurementTable::Open(table_file, TableAccess::kReadOnly);
  const std::vector<std::uint32_t> order = table->BuildOrder();
  return BuildMeasuredTable(
      order.size(),
      [&](std::size_t row, Field f) { return RealOrNothing(table->ReadField(order[row], f)); },
      [&](std::size_t row, Field f) { return table->ReadNumber(order[row], f); });
}

std::vector<LinePoint> FitPoints(const std::vector<MeasuredPoint>& points) {
  std::vector<LinePoint> fit;
  fit.reserve(points.size());
  for (const MeasuredPoint& point : points) {
    if (point.in_fit) fit.push_back({point.x, point.y});
  }
  return fit;
}

}  // namespace znt
