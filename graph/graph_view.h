#pragma once

#include <cstdint>
#include <string>

#include "core/cp1251_text.h"

namespace znt {

class DrawingSurface;
class TableCursor;

// The mapping that the last drawing left behind, read back by the pointer readout.
struct GraphView {
  double ScaleX = 0.0;      // pixels per unit of speed
  double ScaleY = 0.0;      // pixels per unit of value
  std::int32_t ShiftX = 0;  // origin right of the left margin, pixels
  std::int32_t ShiftY = 0;  // origin above the bottom margin, pixels
  std::int32_t MarginX = 25;
  std::int32_t MarginY = 25;
};

// r rounded to the nearest integer, ties to even, clamped to the 32-bit range.
std::int32_t RoundEven(double r);
// Column of speed v and row of value `value` in a picture h pixels high.
std::int32_t PixelX(const GraphView& view, double v);
std::int32_t PixelY(const GraphView& view, double value, std::int32_t h);

// Draws the whole graph of the table read through `table2` (closed on entry and exit)
// onto `surface` at w x h pixels and leaves the mapping in `view`. Does nothing while
// `graph_enabled` is false. `decimal_separator` is the user's, for the NUM and VPOT texts.
void DrawGraph(bool graph_enabled, TableCursor& table2, DrawingSurface& surface, GraphView& view,
               std::int32_t w, std::int32_t h, char decimal_separator);

// The caption of the pointer readout at pixel (x, y), Windows-1251: "...", "V=..",
// "V=..  Знач.=.." or "...  Знач.=..".
Cp1251Text PointerReadout(std::int32_t x, std::int32_t y, const GraphView& view, std::int32_t h);

}  // namespace znt
