/*
 * Reduces a line between two end points to a closed form and finds which of its steps fall inside
 * a picture by arithmetic and binary search, not by walking. MakeRasterLine splits the line into a
 * major and a minor axis with signs. LinePixelAt evaluates one step, while VisibleLineSteps
 * intersects the steps allowed by the major coordinate with those allowed by the minor offset.
 * Both go through MinorOffset, so a clipped range and a single pixel agree on rounding.
 */
#include "graph/raster_line.h"

#include <algorithm>

namespace znt {
namespace {

std::uint64_t Magnitude(std::int64_t value) {
  return static_cast<std::uint64_t>(value < 0 ? -value : value);
}

// round-half-up(i * minor / major); i * minor < 2^64 because both are below 2^32.
std::int64_t MinorOffset(const RasterLine& line, std::int64_t i) {
  // A line of no length has major 0, which would divide by zero below.
  if (line.major == 0) return 0;
  const std::uint64_t product = static_cast<std::uint64_t>(i) * line.minor;
  const std::uint64_t q = product / line.major;
  const std::uint64_t r = product % line.major;
  return static_cast<std::int64_t>(q + (2 * r >= line.major ? 1 : 0));
}

// The steps i in [0, steps) whose coordinate start + sign * i lies in [0, limit).
std::pair<std::int64_t, std::int64_t> StepsInside(std::int64_t start, int sign, std::int64_t limit,
                                                  std::int64_t steps) {
  std::int64_t first = 0;
  std::int64_t last = 0;
  if (sign > 0) {
    first = -start;
    last = limit - start;
  } else {
    // Counting down, start - i <= limit - 1 gives the first step and start - i >= 0 the last:
    // start 5 and limit 4 give steps 2 to 5, at coordinates 3 to 0.
    first = start - limit + 1;
    last = start + 1;
  }
  return {std::max<std::int64_t>(first, 0), std::min(last, steps)};
}

// The first step whose minor offset is at least `offset` (steps when there is none); the
// minor offset never decreases along the line.
std::int64_t FirstStepReaching(const RasterLine& line, std::int64_t offset) {
  std::int64_t low = 0;
  std::int64_t high = line.steps;
  while (low < high) {
    const std::int64_t middle = low + (high - low) / 2;
    if (MinorOffset(line, middle) >= offset) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

}  // namespace

RasterLine MakeRasterLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  RasterLine line;
  line.x0 = x0;
  line.y0 = y0;
  const std::int64_t dx = std::int64_t{x1} - x0;
  const std::int64_t dy = std::int64_t{y1} - y0;
  // A tie goes to x, so minor never exceeds major and the minor offset grows by at most one per
  // step.
  line.x_major = Magnitude(dx) >= Magnitude(dy);
  const std::int64_t along = line.x_major ? dx : dy;
  const std::int64_t across = line.x_major ? dy : dx;
  line.major = Magnitude(along);
  line.minor = Magnitude(across);
  line.major_sign = along < 0 ? -1 : 1;
  line.minor_sign = across < 0 ? -1 : 1;
  line.steps = static_cast<std::int64_t>(line.major);
  return line;
}

std::pair<std::int64_t, std::int64_t> LinePixelAt(const RasterLine& line, std::int64_t i) {
  const std::int64_t along = line.major_sign * i;
  const std::int64_t across = line.minor_sign * MinorOffset(line, i);
  if (line.x_major) return {line.x0 + along, line.y0 + across};
  return {line.x0 + across, line.y0 + along};
}

std::pair<std::int64_t, std::int64_t> VisibleLineSteps(const RasterLine& line, std::int32_t width,
                                                       std::int32_t height) {
  if (line.steps == 0 || width <= 0 || height <= 0) return {0, 0};
  const std::int64_t major_start = line.x_major ? line.x0 : line.y0;
  const std::int64_t minor_start = line.x_major ? line.y0 : line.x0;
  const std::int64_t major_limit = line.x_major ? width : height;
  const std::int64_t minor_limit = line.x_major ? height : width;

  auto [first, last] = StepsInside(major_start, line.major_sign, major_limit, line.steps);
  if (first >= last) return {0, 0};

  // The minor offsets that keep the minor coordinate inside [0, minor_limit).
  const std::int64_t lowest = line.minor_sign > 0 ? -minor_start : minor_start - minor_limit + 1;
  const std::int64_t highest = line.minor_sign > 0 ? minor_limit - 1 - minor_start : minor_start;
  // The line starts past the far edge and moves away, or ends before reaching the near one.
  if (highest < 0 || lowest > static_cast<std::int64_t>(line.minor)) return {0, 0};
  first = std::max(first, FirstStepReaching(line, lowest));
  // The first step beyond the highest offset is the exclusive end. From (0, -2) to (10, 3) with
  // height 2, offsets 2 to 3 are wanted, which gives steps 3 to 6.
  last = std::min(last, FirstStepReaching(line, highest + 1));
  if (first >= last) return {0, 0};
  return {first, last};
}

}  // namespace znt
