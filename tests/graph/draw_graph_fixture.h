#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/table_cursor.h"
#include "graph/graph_test_support.h"
#include "graph/graph_view.h"
#include "support/test_support.h"

// Drawing whole tables and picking the ticks out of what was drawn.
namespace znt::testing {

inline constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The recording surface's text metrics.
inline constexpr std::int32_t kCharWidth = 7;
inline constexpr std::int32_t kTextHeight = 13;

inline std::int32_t HalfWidth(const std::string& text) {
  return kCharWidth * static_cast<std::int32_t>(text.size()) / 2;
}

// A table of `records` in a fresh folder, drawn once onto `surface`.
class DrawnTable {
 public:
  DrawnTable(const std::vector<MeasurementRecord>& records, DrawingSurface& surface, std::int32_t w,
             std::int32_t h, char decimal_separator = '.')
      : table2_(TableAtPath(testing::WriteTable(temp_.Path(), records))) {
    DrawGraph(true, table2_, surface, view_, w, h, decimal_separator);
  }
  const GraphView& View() const { return view_; }
  const TableCursor& Table2() const { return table2_; }

 private:
  testing::TempDir temp_;
  TableCursor table2_;
  GraphView view_;
};

inline MeasurementRecord Record(double num, double x, double y) {
  return MakeRecord({{Field::NUM, num}, {Field::X, x}, {Field::Y, y}, {Field::METKA, 1}});
}

// The record of the one-point example: X, Y, Y1 and VPOT all 0.
inline MeasurementRecord OriginRecord() {
  return MakeRecord({{Field::NUM, 1.0},
                     {Field::X, 0.0},
                     {Field::Y, 0.0},
                     {Field::Y1, 0.0},
                     {Field::VPOT, 0.0},
                     {Field::METKA, 1}});
}

// Speed ticks are gray 2 x 4 blocks on the speed axis, value ticks gray 4 x 2 blocks on
// the value axis; both are followed by their label.
inline bool IsSpeedTick(const SurfaceCall& call) {
  return call.op == "Rectangle" && call.pen == clGray && call.args[2] - call.args[0] == 2 &&
         call.args[3] - call.args[1] == 4;
}
inline bool IsValueTick(const SurfaceCall& call) {
  return call.op == "Rectangle" && call.pen == clGray && call.args[2] - call.args[0] == 4 &&
         call.args[3] - call.args[1] == 2;
}

// The labels that follow the ticks picked by `is_tick`, in drawing order.
inline std::vector<SurfaceCall> TickLabels(const RecordingSurface& surface,
                                           bool (*is_tick)(const SurfaceCall&)) {
  std::vector<SurfaceCall> labels;
  const auto& calls = surface.Calls();
  for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
    if (is_tick(calls[i])) labels.push_back(calls[i + 1]);
  }
  return labels;
}

inline std::vector<std::string> Texts(const std::vector<SurfaceCall>& calls) {
  std::vector<std::string> texts;
  texts.reserve(calls.size());
  for (const auto& call : calls) texts.push_back(call.text);
  return texts;
}

inline std::size_t CountIf(const RecordingSurface& surface, bool (*is_tick)(const SurfaceCall&)) {
  std::size_t count = 0;
  for (const auto& call : surface.Calls()) count += is_tick(call) ? 1 : 0;
  return count;
}

}  // namespace znt::testing
