#include "calc/gamma_criterion.h"

#include <array>
#include <cstddef>

namespace znt {

double GammaCriterion(std::int32_t n) {
  // Thresholds for n = 4..16; fewer points reject nothing, more points use the last one.
  static constexpr std::array<double, 13> kGamma = {1.15, 1.46, 1.67, 1.82, 1.94, 2.03, 2.11,
                                                    2.18, 2.23, 2.29, 2.33, 2.37, 2.4};
  if (n <= 3) return 0.0;
  if (n >= 16) return kGamma.back();
  return kGamma[static_cast<std::size_t>(n - 4)];
}

}  // namespace znt
