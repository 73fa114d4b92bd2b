#pragma once

#include <cstdint>
#include <utility>

namespace znt {

// The pixels of row `row` of a width x height box that belong to the inscribed ellipse:
// those whose centre lies inside or on the ellipse touching the box's four outer edges
// (the midpoint test), and in any case the box's middle row(s) and middle column(s), so
// that however thin the ellipse it reaches all four edges and has no gap. Returned as
// column offsets [first, last) within the box, symmetric about its middle; empty
// (first >= last) for a row outside the box. Rows above and below the middle mirror each
// other.
std::pair<std::int64_t, std::int64_t> EllipseRowSpan(std::int64_t width, std::int64_t height,
                                                     std::int64_t row);

}  // namespace znt
