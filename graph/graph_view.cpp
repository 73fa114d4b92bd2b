#include "graph/graph_view.h"

#include <cmath>
#include <limits>

#include "graph/pixel_math.h"

namespace znt {

std::int64_t RoundEvenWide(double r) {
  if (std::isnan(r)) return 0;
  // Far beyond any pixel position, yet sums of a few such values cannot overflow.
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (r >= kLimit) return std::int64_t{1} << 62;
  if (r <= -kLimit) return -(std::int64_t{1} << 62);
  // The default rounding mode rounds to the nearest integer, ties to even.
  return static_cast<std::int64_t>(std::nearbyint(r));
}

std::int32_t ClampToInt32(std::int64_t value) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
  if (value < kLowest) return std::numeric_limits<std::int32_t>::min();
  if (value > kHighest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

std::int32_t RoundEven(double r) { return ClampToInt32(RoundEvenWide(r)); }

std::int32_t PixelX(const GraphView& view, double v) {
  return ClampToInt32(RoundEvenWide(v * view.ScaleX) + view.MarginX + view.ShiftX);
}

std::int32_t PixelY(const GraphView& view, double value, std::int32_t h) {
  return ClampToInt32(h - (RoundEvenWide(value * view.ScaleY) + view.MarginY + view.ShiftY));
}

}  // namespace znt
