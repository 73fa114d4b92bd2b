/*
 * Builds the analysis's view of a measurement table, either through a field callback or straight
 * from the table file. Both ways split the records by METKA into analysed points and left-out
 * ones, and mark with BRAK which analysed points belong to the fit. FitPoints then reduces the
 * analysed points to the bare coordinates for the line fit.
 */
#include "analysis/measured_points.h"

#include <cstdint>
#include <memory>
#include <variant>

#include "core/measurement_table.h"

namespace znt {
namespace {

// Only a double counts; a value of another type is treated as missing, not converted.
std::optional<double> RealOrNothing(const FieldValue& value) {
  if (const double* real = std::get_if<double>(&value)) return *real;
  return std::nullopt;
}

double RealOrZero(const FieldValue& value) { return RealOrNothing(value).value_or(0.0); }

std::int32_t IntegerOrZero(const FieldValue& value) {
  if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) return *integer;
  return 0;
}

}  // namespace

MeasuredTable MeasuredTableFrom(int count, const std::function<FieldValue(int row, Field)>& field) {
  MeasuredTable table;
  if (count > 0) {
    // The stored results are taken from the first row even when METKA leaves that row out.
    table.stored_a = RealOrNothing(field(0, Field::A));
    table.stored_b = RealOrNothing(field(0, Field::B));
    table.stored_vpot = RealOrNothing(field(0, Field::VPOT));
  }
  for (int row = 0; row < count; ++row) {
    const bool included = IntegerOrZero(field(row, Field::METKA)) > 0;
    MeasuredPoint point;
    point.num = RealOrNothing(field(row, Field::NUM));
    point.x = RealOrZero(field(row, Field::X));
    point.y = RealOrZero(field(row, Field::Y));
    // The row counts left-out records too, so it is not an index into `points`.
    point.record = row;
    if (!included) {
      point.in_fit = false;
      table.left_out.push_back(point);
      continue;
    }
    // BRAK is read only for included records; a rejected point stays in `points` and is merely
    // kept out of the fit.
    point.in_fit = IntegerOrZero(field(row, Field::BRAK)) <= 0;
    table.points.push_back(point);
  }
  return table;
}

// The same view as MeasuredTableFrom, the fields read in the same order (so a bad field is
// reported alike), without a variant per numeric field: a large table has 100,000 records.
MeasuredTable ReadMeasuredTable(const std::filesystem::path& table_file) {
  const std::unique_ptr<MeasurementTable> table =
      MeasurementTable::Open(table_file, TableAccess::kReadOnly);
  const std::vector<std::uint32_t> order = table->BuildOrder();
  MeasuredTable result;
  if (order.empty()) return result;
  result.stored_a = RealOrNothing(table->ReadField(order.front(), Field::A));
  result.stored_b = RealOrNothing(table->ReadField(order.front(), Field::B));
  result.stored_vpot = RealOrNothing(table->ReadField(order.front(), Field::VPOT));
  result.points.reserve(order.size());
  // `record` says where the table holds the data, `row` its place in the order: with the order 5,
  // 2, record 5 is row 0.
  int row = 0;
  for (const std::uint32_t record : order) {
    // ReadNumber gives an empty field as 0, as RealOrZero and IntegerOrZero do.
    const bool included = table->ReadNumber(record, Field::METKA) > 0;
    MeasuredPoint point;
    point.num = RealOrNothing(table->ReadField(record, Field::NUM));
    point.x = table->ReadNumber(record, Field::X);
    point.y = table->ReadNumber(record, Field::Y);
    // Counted before the METKA test, so a left-out record still uses up its row.
    point.record = row++;
    if (!included) {
      point.in_fit = false;
      result.left_out.push_back(point);
      continue;
    }
    point.in_fit = table->ReadNumber(record, Field::BRAK) <= 0;
    result.points.push_back(point);
  }
  return result;
}

std::vector<LinePoint> FitPoints(const std::vector<MeasuredPoint>& points) {
  std::vector<LinePoint> fit;
  fit.reserve(points.size());
  for (const MeasuredPoint& point : points) {
    // The order is kept, but positions shift after a rejected point.
    if (point.in_fit) fit.push_back({point.x, point.y});
  }
  return fit;
}

}  // namespace znt
