#pragma once

#include <vector>

#include "analysis/measured_points.h"

namespace znt::testing {

// Points numbered 1, 2, … in record order, all in the fit.
inline MeasuredTable PlotTable(const std::vector<LinePoint>& points) {
  MeasuredTable table;
  int record = 0;
  for (const LinePoint& p : points) {
    MeasuredPoint point;
    point.num = record + 1;
    point.x = p.x;
    point.y = p.y;
    point.record = record++;
    table.points.push_back(point);
  }
  return table;
}

// The delivered table after a calculation (point 4 rejected), and a seventh record left
// out by the operator.
inline MeasuredTable WorkedExampleWithLeftOut() {
  MeasuredTable table = PlotTable({{10, 25}, {20, 44}, {30, 66}, {40, 75}, {50, 105}, {60, 124}});
  table.points[3].in_fit = false;
  MeasuredPoint left_out;
  left_out.num = 7;
  left_out.x = 70;
  left_out.y = 10;
  left_out.in_fit = false;
  left_out.record = 6;
  table.left_out.push_back(left_out);
  return table;
}

}  // namespace znt::testing
