/*
 * Draws the graph of a table in two passes over its records. The first pass collects the ranges,
 * the record count and the last record's line coefficients, then closes the table. From these the
 * scales and shifts are stored in the view, which PixelX and PixelY use to place what is drawn
 * afterwards. DrawFlowVelocity reopens the table and leaves it open for the second pass,
 * DrawPoints. Later drawing covers earlier drawing, so the points come last.
 */
#include <cmath>
#include <string>

#include "core/cp1251.h"
#include "core/table_cursor.h"
#include "graph/drawing_surface.h"
#include "graph/graph_ticks.h"
#include "graph/graph_view.h"
#include "graph/pixel_math.h"

namespace znt {
namespace {

constexpr std::int32_t kMargin = 25;
constexpr std::int32_t kPointRadius = 3;
constexpr std::int32_t kBarHalfHeight = 20;

const Cp1251Text& ValuesCaption() {
  static const Cp1251Text text = Cp1251FromUtf8("Значения");
  return text;
}
const Cp1251Text& SpeedCaption() {  // the V is Latin
  static const Cp1251Text text = Cp1251FromUtf8("Vпр");
  return text;
}
const Cp1251Text& FlowVelocityCaption() {
  static const Cp1251Text text = Cp1251FromUtf8("Vпот=");
  return text;
}

// What the first pass over the table finds.
struct TableExtent {
  double min_x = 0, max_x = 0;                   // speeds: X and -VPOT
  double min_y = 0, max_y = 0;                   // values: Y and Y1
  double line_a = 0, line_b = 0, line_vpot = 0;  // of the last record
  std::int32_t n = 0;
};

// A NaN value fails both comparisons and leaves the range as it was.
void Widen(double value, double& low, double& high) {
  if (value < low) low = value;
  if (value > high) high = value;
}

TableExtent ReadExtent(TableCursor& table2) {
  TableExtent extent;
  table2.Open();
  table2.First();
  // Seeding from the first record keeps the zero defaults out of the ranges; only WidenToOrigin
  // brings 0 in.
  if (!table2.AtEnd()) {
    extent.min_x = extent.max_x = table2.ReadReal(Field::X);
    extent.min_y = extent.max_y = table2.ReadReal(Field::Y);
  }
  while (!table2.AtEnd()) {
    ++extent.n;
    Widen(table2.ReadReal(Field::X), extent.min_x, extent.max_x);
    Widen(table2.ReadReal(Field::Y), extent.min_y, extent.max_y);
    Widen(table2.ReadReal(Field::Y1), extent.min_y, extent.max_y);
    // The sign is turned because the bar stands at -VPOT: a VPOT of 30 widens the speeds down to
    // -30.
    Widen(-table2.ReadReal(Field::VPOT), extent.min_x, extent.max_x);
    // Overwritten on each pass, so the last record's values remain after the loop.
    extent.line_a = table2.ReadReal(Field::A);
    extent.line_b = table2.ReadReal(Field::B);
    extent.line_vpot = table2.ReadReal(Field::VPOT);
    table2.Next();
  }
  table2.Close();
  return extent;
}

// Both ranges reach 0 and have a length.
void WidenToOrigin(TableExtent& extent) {
  if (extent.min_x > 0) extent.min_x = 0;
  if (extent.min_y > 0) extent.min_y = 0;
  if (extent.max_x < 0) extent.max_x = 0;
  if (extent.max_y < 0) extent.max_y = 0;
  // With 0 already in the range, equal ends mean both are 0; 0..0 becomes 0..1, so ScaleFor does
  // not divide by zero.
  if (extent.min_x == extent.max_x) extent.max_x = extent.min_x + 1;
  if (extent.min_y == extent.max_y) extent.max_y = extent.min_y + 1;
}

// Pixels per unit such that the range takes 1 / 1.1 of the picture inside its margins.
double ScaleFor(std::int32_t size, std::int32_t margin, double low, double high) {
  // For example, 600 pixels with margins of 25 leave 550, and a range of 100 gives 550 / 110 = 5
  // pixels per unit. A picture smaller than its two margins makes this negative, and fabs keeps
  // the scale positive.
  const auto inner = static_cast<double>(std::int64_t{size} - 2 * std::int64_t{margin});
  return std::fabs(inner / ((high - low) * 1.1));
}

void DrawAxes(DrawingSurface& surface, const GraphView& view, std::int64_t x0, std::int64_t y0,
              std::int32_t w, std::int32_t h) {
  surface.SetPenColor(clBlack);
  surface.MoveTo(ClampToInt32(x0), view.MarginY);
  surface.LineTo(ClampToInt32(x0), ClampToInt32(std::int64_t{h} - view.MarginY));
  surface.SetFontColor(clBlack);
  surface.SetBrushColor(clWhite);
  const Cp1251Text& values = ValuesCaption();
  // Centred on the axis, with the top above the margin by the text height rounded down to even: a
  // height of 13 gives 25 - 12 = 13.
  surface.TextOut(ClampToInt32(x0 - surface.TextWidth(values) / 2),
                  ClampToInt32(view.MarginY - 2 * std::int64_t{surface.TextHeight(values) / 2}),
                  values);

  surface.SetPenColor(clBlack);
  surface.MoveTo(view.MarginX, ClampToInt32(y0));
  surface.LineTo(ClampToInt32(std::int64_t{w} - view.MarginX), ClampToInt32(y0));
  surface.SetFontColor(clBlack);
  surface.SetBrushColor(clWhite);
  const Cp1251Text& speed = SpeedCaption();
  surface.TextOut(ClampToInt32(std::int64_t{w} - view.MarginX),
                  ClampToInt32(y0 + surface.TextHeight(speed) / 2), speed);
}

void DrawFittedLine(DrawingSurface& surface, const GraphView& view, const TableExtent& extent,
                    std::int32_t h) {
  surface.SetPenColor(clBlue);
  // The mapping is linear, so the two ends at the limits of the speed range are enough; parts
  // outside the picture are clipped by the surface.
  surface.MoveTo(PixelX(view, extent.min_x),
                 PixelY(view, extent.line_a * extent.min_x + extent.line_b, h));
  surface.LineTo(PixelX(view, extent.max_x),
                 PixelY(view, extent.line_a * extent.max_x + extent.line_b, h));
}

// The bar at -VPOT of the last record; its caption shows VPOT of the first record.
void DrawFlowVelocity(DrawingSurface& surface, TableCursor& table2, const GraphView& view,
                      double line_vpot, std::int64_t y0, char decimal_separator) {
  surface.SetPenColor(clBlack);
  surface.SetBrushColor(clBlack);
  // Held in 64 bits, so the offsets below cannot overflow when PixelX has clamped to the 32-bit
  // limits.
  const std::int64_t vx = PixelX(view, -line_vpot);
  // The right and bottom edges are exclusive, so the bar is 2 pixels wide and 40 high.
  surface.Rectangle(ClampToInt32(vx - 1), ClampToInt32(y0 - kBarHalfHeight), ClampToInt32(vx + 1),
                    ClampToInt32(y0 + kBarHalfHeight));

  table2.Open();
  // The table was read a moment ago; should it have been emptied since, the caption
  // simply has no value.
  const Cp1251Text vpot =
      table2.AtEnd() ? Cp1251Text() : table2.ReadText(Field::VPOT, decimal_separator);
  surface.SetFontColor(clBlack);
  surface.SetBrushColor(clWhite);
  surface.TextOut(ClampToInt32(vx), ClampToInt32(y0 - 3 * std::int64_t{surface.TextHeight(vpot)}),
                  FlowVelocityCaption() + vpot);
}

// Fill of a point: white when left out, yellow when rejected, purple when it takes part.
Color PointFill(std::int32_t metka, std::int32_t brak) {
  // METKA is tested first, so a record left out stays white even when BRAK is set.
  if (metka < 1) return clWhite;
  if (brak > 0) return clYellow;
  return clPurple;
}

// Needs the table open, as DrawFlowVelocity leaves it, and leaves it open for the caller to close.
void DrawPoints(DrawingSurface& surface, TableCursor& table2, const GraphView& view, std::int32_t h,
                char decimal_separator) {
  table2.First();
  while (!table2.AtEnd()) {
    const std::int64_t px = PixelX(view, table2.ReadReal(Field::X));
    const std::int64_t py = PixelY(view, table2.ReadReal(Field::Y), h);
    surface.SetFontColor(clRed);
    surface.SetBrushColor(clWhite);
    const Cp1251Text number = table2.ReadText(Field::NUM, decimal_separator);
    // The number ends at the point's column, its top two text heights above the point.
    surface.TextOut(ClampToInt32(px - surface.TextWidth(number)),
                    ClampToInt32(py - 2 * std::int64_t{surface.TextHeight(number)}), number);
    surface.SetPenColor(clRed);
    surface.SetBrushColor(
        PointFill(table2.ReadInteger(Field::METKA), table2.ReadInteger(Field::BRAK)));
    surface.Ellipse(ClampToInt32(px - kPointRadius), ClampToInt32(py - kPointRadius),
                    ClampToInt32(px + kPointRadius), ClampToInt32(py + kPointRadius));
    table2.Next();
  }
}

}  // namespace

void DrawGraph(bool graph_enabled, TableCursor& table2, DrawingSurface& surface, GraphView& view,
               std::int32_t w, std::int32_t h, char decimal_separator) {
  if (!graph_enabled) return;
  // Set before anything is measured, since ScaleFor and the pixel mapping both read the margins.
  view.MarginX = kMargin;
  view.MarginY = kMargin;

  surface.SetSize(w, h);
  const DrawingBatch batch(surface);
  surface.SetBrushColor(clWhite);
  surface.FillRect(0, 0, surface.Width(), surface.Height());

  ClosingOnFailure(table2, [&] {
    TableExtent extent = ReadExtent(table2);
    WidenToOrigin(extent);
    // Reset before the empty check, so a table without records leaves a plain mapping and a white
    // picture, not the previous graph's scales.
    view.ScaleX = 1.0;
    view.ScaleY = 1.0;
    view.ShiftX = 0;
    view.ShiftY = 0;
    if (extent.n == 0) return;

    view.ScaleX = ScaleFor(w, view.MarginX, extent.min_x, extent.max_x);
    view.ScaleY = ScaleFor(h, view.MarginY, extent.min_y, extent.max_y);
    // Moves the origin right so that the lowest speed lands on the margin: with min_x = -20 and a
    // scale of 5 the shift is 100, and PixelX gives -100 + 25 + 100 = 25.
    if (extent.min_x < 0) view.ShiftX = RoundEven(std::fabs(extent.min_x) * view.ScaleX);
    if (extent.min_y < 0) view.ShiftY = RoundEven(std::fabs(extent.min_y) * view.ScaleY);

    // The origin pixel.
    const std::int64_t x0 = std::int64_t{view.MarginX} + view.ShiftX;
    // Matches PixelY for the value 0, so the axis and the points agree on the origin row.
    const std::int64_t y0 = std::int64_t{h} - view.MarginY - view.ShiftY;

    DrawAxes(surface, view, x0, y0, w, h);
    DrawFittedLine(surface, view, extent, h);
    DrawSpeedTicks(surface, view, extent.min_x, extent.max_x, y0);
    DrawValueTicks(surface, view, extent.min_y, extent.max_y, x0, h);
    DrawFlowVelocity(surface, table2, view, extent.line_vpot, y0, decimal_separator);
    DrawPoints(surface, table2, view, h, decimal_separator);
    table2.First();
    table2.Close();
  });
}

}  // namespace znt
