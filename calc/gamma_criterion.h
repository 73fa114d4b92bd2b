#pragma once

#include <cstdint>

namespace znt {

// The rejection threshold Gamma for n points taking part (0 for n <= 3, 2.4 from 16 on).
double GammaCriterion(std::int32_t n);

}  // namespace znt
