#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "calc/line_fit.h"
#include "core/measurement_record.h"

namespace znt {

// A record that takes part in the analysis (METKA > 0), as stored.
struct MeasuredPoint {
  std::optional<double> num;  // the point number; empty NUM gives nullopt
  double x = 0.0;             // speed V, m/h (empty reads as 0, as in the calculation)
  double y = 0.0;             // value
  bool in_fit = true;         // BRAK <= 0: a point of the final fit; otherwise rejected
};

// The analysis's view of a table: the included records in NUM order and the results the
// calculation stored (from the first record; nullopt when empty).
struct MeasuredTable {
  std::vector<MeasuredPoint> points;
  std::optional<double> stored_a;
  std::optional<double> stored_b;
  std::optional<double> stored_vpot;
};

// Whether a record with this METKA takes part in the analysis: METKA > 0, an empty one
// reading as 0. The other records are left out of it.
bool TakesPart(const FieldValue& metka);

// Builds the view from `count` records in NUM order, reading each field through `field`.
MeasuredTable MeasuredTableFrom(int count, const std::function<FieldValue(int row, Field)>& field);

// Reads FOLDER/zNT.DBF without changing it (the engine opens it read-only). Throws
// TableError when it cannot be read.
MeasuredTable ReadMeasuredTable(const std::filesystem::path& table_file);

// The points of the fit (in_fit) as plain line points.
std::vector<LinePoint> FitPoints(const std::vector<MeasuredPoint>& points);

}  // namespace znt
