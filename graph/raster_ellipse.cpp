#include "graph/raster_ellipse.h"

#include <cmath>

namespace znt {
namespace {

// Boxes up to this size are tested in exact integers: width^2 * height^2 stays below 2^62.
constexpr std::int64_t kExactLimit = 46340;

std::int64_t IntegerSqrt(std::int64_t value) {
  auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(value)));
  while (root > 0 && root * root > value) --root;
  while ((root + 1) * (root + 1) <= value) ++root;
  return root;
}

// The largest |D| allowed in the row, where D = 2 * column + 1 - width is the doubled
// horizontal distance of a pixel centre from the box's middle; -1 when none is.
std::int64_t LargestDistance(std::int64_t width, std::int64_t height, std::int64_t dy) {
  // Inside or on the ellipse: D^2 * height^2 + dy^2 * width^2 <= width^2 * height^2.
  if (width <= kExactLimit && height <= kExactLimit) {
    const std::int64_t bound = width * width * (height * height - dy * dy);
    return IntegerSqrt(bound / (height * height));
  }
  const long double ratio = static_cast<long double>(dy) / static_cast<long double>(height);
  const long double reach = static_cast<long double>(width) * std::sqrt(1.0L - ratio * ratio);
  return static_cast<std::int64_t>(std::floor(reach));
}

}  // namespace

std::pair<std::int64_t, std::int64_t> EllipseRowSpan(std::int64_t width, std::int64_t height,
                                                     std::int64_t row) {
  if (width <= 0 || height <= 0 || row < 0 || row >= height) return {0, 0};
  if (row == (height - 1) / 2 || row == height / 2) return {0, width};  // a middle row
  const std::int64_t dy = 2 * row + 1 - height;  // doubled vertical distance, |dy| < height
  std::int64_t distance = LargestDistance(width, height, dy);
  if (distance > width - 1) distance = width - 1;
  // D has the parity of width - 1; the middle column or two always belong to the row.
  if ((distance - (width - 1)) % 2 != 0) --distance;
  if (distance < 0) distance = (width - 1) % 2;
  const std::int64_t inset = (width - 1 - distance) / 2;
  return {inset, width - inset};
}

}  // namespace znt
