#include "graph/graph_ticks.h"

#include <string>
#include <utility>

#include "graph/drawing_surface.h"
#include "graph/graph_view.h"
#include "graph/pixel_math.h"

namespace znt {
namespace {

Cp1251Text TickLabel(double t) { return Cp1251Text::FromAscii(std::to_string(RoundEven(t))); }

// A box of pixels, left <= x < right, top <= y < bottom.
struct Box {
  std::int64_t left, top, right, bottom;
  bool Contains(const Box& other) const {
    return left <= other.left && top <= other.top && right >= other.right && bottom >= other.bottom;
  }
};

// The ticks of one axis in drawing order: each tick's gray block, then its label. A label
// is an opaque cell that draws nothing outside itself (TextOut), so a label whose cell
// lies wholly inside the next tick's label cell can never show; it is left out, and every
// other call is made in the same order as before. Dense ticks (a long range on a short
// axis) land thousands of labels on the same few pixels: the picture stays the same and
// only the labels that can show are rendered.
class TickRun {
 public:
  explicit TickRun(DrawingSurface& surface) : surface_(surface) {}
  TickRun(const TickRun&) = delete;
  TickRun& operator=(const TickRun&) = delete;

  // One tick: the block [left, right) x [top, bottom), then the label whose cell has its
  // top-left corner at (label_x, label_y) and is width x height pixels.
  void Add(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
           Cp1251Text label, std::int64_t label_x, std::int64_t label_y, std::int32_t width,
           std::int32_t height) {
    const std::int32_t x = ClampToInt32(label_x);
    const std::int32_t y = ClampToInt32(label_y);
    const Box cell{x, y, std::int64_t{x} + width, std::int64_t{y} + height};
    if (has_pending_ && !cell.Contains(pending_cell_)) DrawPendingLabel();
    surface_.SetPenColor(clGray);
    surface_.SetBrushColor(clWhite);
    surface_.Rectangle(ClampToInt32(left), ClampToInt32(top), ClampToInt32(right),
                       ClampToInt32(bottom));
    pending_label_ = std::move(label);
    pending_cell_ = cell;
    has_pending_ = true;
  }

  // Draws the last label; call once after the last tick.
  void Finish() {
    if (has_pending_) DrawPendingLabel();
  }

 private:
  void DrawPendingLabel() {
    surface_.SetFontColor(clGray);
    surface_.SetBrushColor(clWhite);
    surface_.TextOut(static_cast<std::int32_t>(pending_cell_.left),
                     static_cast<std::int32_t>(pending_cell_.top), pending_label_);
    has_pending_ = false;
  }

  DrawingSurface& surface_;
  bool has_pending_ = false;
  Cp1251Text pending_label_;
  Box pending_cell_{0, 0, 0, 0};
};

// A speed tick at t: a 2 x 4 block on the axis row y0, the label centred under it, half
// a text height below the axis.
void AddSpeedTick(TickRun& run, DrawingSurface& surface, const GraphView& view, double t,
                  std::int64_t y0) {
  const std::int64_t px = PixelX(view, t);
  Cp1251Text label = TickLabel(t);
  const std::int32_t width = surface.TextWidth(label);
  const std::int32_t height = surface.TextHeight(label);
  const std::int64_t x = px - width / 2;
  const std::int64_t y = y0 + height / 2;
  run.Add(px - 1, y0 - 2, px + 1, y0 + 2, std::move(label), x, y, width, height);
}

enum class LabelSide : std::uint8_t { kBelow, kBeside };

// A value tick at t: a 4 x 2 block on the axis column x0; the label centred under it
// (below the origin) or right of the axis on the tick's row (above it).
void AddValueTick(TickRun& run, DrawingSurface& surface, const GraphView& view, double t,
                  std::int64_t x0, std::int32_t h, LabelSide side) {
  const std::int64_t py = PixelY(view, t, h);
  Cp1251Text label = TickLabel(t);
  const std::int32_t width = surface.TextWidth(label);
  const std::int32_t height = surface.TextHeight(label);
  const std::int64_t x = side == LabelSide::kBelow ? x0 - width / 2 : x0 + width / 2;
  const std::int64_t y = side == LabelSide::kBelow ? py + height / 2 : py - height / 2;
  run.Add(x0 - 2, py - 1, x0 + 2, py + 1, std::move(label), x, y, width, height);
}

}  // namespace

double SpeedTickStep(double range) {
  double step = 500;
  if (!(range > 1000)) step = 100;
  if (!(range > 500)) step = 50;
  if (!(range > 100)) step = 10;
  return step;
}

double ValueTickStep(double range) {
  double step = 2;
  if (!(range > 10)) step = 1;
  if (!(range > 5)) step = 0.5;
  if (!(range > 2)) step = 0.25;
  if (!(range > 1)) step = 0.1;
  return step;
}

std::vector<double> TicksDown(double start, double end, double step) {
  std::vector<double> ticks;
  double t = start;
  while (t > end && ticks.size() < kMaxTicksPerSide) {
    const double next = t - step;
    if (next == t) break;
    t = next;
    ticks.push_back(t);
  }
  return ticks;
}

std::vector<double> TicksUp(double start, double end, double step) {
  std::vector<double> ticks;
  double t = start;
  while (t < end && ticks.size() < kMaxTicksPerSide) {
    const double next = t + step;
    if (next == t) break;
    t = next;
    ticks.push_back(t);
  }
  return ticks;
}

void DrawSpeedTicks(DrawingSurface& surface, const GraphView& view, double min_x, double max_x,
                    std::int64_t y0) {
  const double step = SpeedTickStep(max_x - min_x);
  TickRun run(surface);
  if (min_x < 0) {
    for (const double t : TicksDown(step, min_x, step)) AddSpeedTick(run, surface, view, t, y0);
  }
  if (max_x > 0) {
    for (const double t : TicksUp(-step, max_x, step)) AddSpeedTick(run, surface, view, t, y0);
  }
  run.Finish();
}

void DrawValueTicks(DrawingSurface& surface, const GraphView& view, double min_y, double max_y,
                    std::int64_t x0, std::int32_t h) {
  const double step = ValueTickStep(max_y - min_y);
  TickRun run(surface);
  if (min_y < 0) {
    for (const double t : TicksDown(0, min_y, step)) {
      AddValueTick(run, surface, view, t, x0, h, LabelSide::kBelow);
    }
  }
  if (max_y > 0) {
    for (const double t : TicksUp(0, max_y, step)) {
      AddValueTick(run, surface, view, t, x0, h, LabelSide::kBeside);
    }
  }
  run.Finish();
}

}  // namespace znt
