#pragma once

#include <cstdint>

namespace znt {

// r rounded to the nearest integer, ties to even, in 64 bits: clamped to +-2^62 so that
// pixel arithmetic on it cannot overflow; NaN gives 0.
std::int64_t RoundEvenWide(double r);

// A pixel position computed in 64 bits, clamped to the 32-bit range of the surface's
// coordinates.
std::int32_t ClampToInt32(std::int64_t value);

}  // namespace znt
