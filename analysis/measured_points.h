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
  int record = 0;             // its row among all records in NUM order (the grid's row)
};

// The analysis's view of a table: the included records in NUM order and the results the
// calculation stored (from the first record; nullopt when empty).
struct MeasuredTable {
  std::vector<MeasuredPoint> points;
  // The records left out by METKA <= 0: not analysed, only shown (in_fit is false).
  std::vector<MeasuredPoint> left_out;
  std::optional<double> stored_a;
  std::optional<double> stored_b;
  std::optional<double> stored_vpot;
};

// Builds the view from `count` records in NUM order, reading each field through `field`.
MeasuredTable MeasuredTableFrom(int count, const std::function<FieldValue(int row, Field)>& field);

// Reads FOLDER/zNT.DBF without changing it (the engine opens it read-only). Throws
// TableError when it cannot be read.
MeasuredTable ReadMeasuredTable(const std::filesystem::path& table_file);

// The points of the fit (in_fit) as plain line points.
std::vector<LinePoint> FitPoints(const std::vector<MeasuredPoint>& points);

}  // namespace znt
