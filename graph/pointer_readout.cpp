#include <string>

#include "core/cp1251.h"
#include "core/text_routines.h"
#include "graph/graph_view.h"

namespace znt {

Cp1251Text PointerReadout(std::int32_t x, std::int32_t y, const GraphView& view, std::int32_t h) {
  static const Cp1251Text value_label = Cp1251FromUtf8("  Знач.=");
  Cp1251Text caption = Cp1251Text::FromAscii("...");
  // The inverse of PixelX and PixelY without their rounding; a scale of 0 means no graph.
  if (view.ScaleX != 0.0) {
    const std::int64_t column = std::int64_t{x} - view.MarginX - view.ShiftX;
    caption =
        Cp1251Text::FromAscii("V=") + FormatFixed(static_cast<double>(column) / view.ScaleX, 1);
  }
  if (view.ScaleY != 0.0) {
    const std::int64_t row = std::int64_t{h} - y - view.MarginY - view.ShiftY;
    caption += value_label + FormatFixed(static_cast<double>(row) / view.ScaleY, 3);
  }
  return caption;
}

}  // namespace znt
