#pragma once

#include <cstdint>
#include <utility>

namespace znt {

// The pixels of a straight line from (x0, y0) towards (x1, y1), the end pixel left out.
// Step i (0 <= i < steps) moves i pixels along the major axis (the longer of |dx|, |dy|)
// and round-half-up(i * minor / major) pixels along the other, each in the direction of
// the end point. Defined by that closed form, any part of the line can be drawn without
// walking the rest, and a clipped line keeps exactly the pixels of the unclipped one.
struct RasterLine {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::int64_t steps = 0;  // pixels drawn: max(|dx|, |dy|), 0 for a line of no length
  bool x_major = true;
  int major_sign = 1;
  int minor_sign = 1;
  std::uint64_t major = 0;  // |dx| or |dy|, whichever is larger
  std::uint64_t minor = 0;  // the other one
};

RasterLine MakeRasterLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

// The pixel (x, y) of step i.
std::pair<std::int64_t, std::int64_t> LinePixelAt(const RasterLine& line, std::int64_t i);

// The steps [first, last) whose pixels lie in 0 <= x < width, 0 <= y < height; the pixels
// of a line's steps inside a rectangle are consecutive, so one range holds them all.
std::pair<std::int64_t, std::int64_t> VisibleLineSteps(const RasterLine& line, std::int32_t width,
                                                       std::int32_t height);

// Calls plot(x, y) for every visible pixel of the line, in drawing order.
template <typename Plot>
void ForEachVisibleLinePixel(const RasterLine& line, std::int32_t width, std::int32_t height,
                             Plot&& plot) {
  const auto [first, last] = VisibleLineSteps(line, width, height);
  if (first >= last) return;
  // The minor offset of step i is q + (2r >= major) where i * minor = q * major + r.
  const auto start = static_cast<std::uint64_t>(first);
  std::uint64_t q = start * line.minor / line.major;
  std::uint64_t r = start * line.minor % line.major;
  for (std::int64_t i = first; i < last; ++i) {
    const auto minor_offset = static_cast<std::int64_t>(q + (2 * r >= line.major ? 1 : 0));
    const std::int64_t along = line.major_sign * i;
    const std::int64_t across = line.minor_sign * minor_offset;
    if (line.x_major) {
      plot(line.x0 + along, line.y0 + across);
    } else {
      plot(line.x0 + across, line.y0 + along);
    }
    r += line.minor;
    if (r >= line.major) {
      r -= line.major;
      ++q;
    }
  }
}

}  // namespace znt
