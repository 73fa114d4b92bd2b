#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace znt {

class DrawingSurface;
struct GraphView;

// Ticks drawn on one side of an axis at most. A range far longer than the picture could
// otherwise ask for millions of ticks (a value range of 1e9 with the step 2), and past
// 2^54 adding the step no longer changes the tick value at all.
inline constexpr std::size_t kMaxTicksPerSide = 5000;

// The speed tick step for the speed range: 500, 100, 50 or 10.
double SpeedTickStep(double range);
// The value tick step for the value range: 2, 1, 0.5, 0.25 or 0.1.
double ValueTickStep(double range);

// The tick values of one side: t := start, then while t > end (TicksDown) or t < end
// (TicksUp), t moves by one subtraction or addition of `step` and is a tick. Ends early
// after kMaxTicksPerSide ticks or when the move leaves t unchanged.
std::vector<double> TicksDown(double start, double end, double step);
std::vector<double> TicksUp(double start, double end, double step);

// The gray tick marks with their labels on the speed axis (row y0) for the speed range
// [min_x, max_x], and on the value axis (column x0) for the value range [min_y, max_y].
void DrawSpeedTicks(DrawingSurface& surface, const GraphView& view, double min_x, double max_x,
                    std::int64_t y0);
void DrawValueTicks(DrawingSurface& surface, const GraphView& view, double min_y, double max_y,
                    std::int64_t x0, std::int32_t h);

}  // namespace znt
