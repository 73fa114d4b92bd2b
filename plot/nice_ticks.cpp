#include "plot/nice_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace znt {
namespace {

// The smallest 1, 2 or 5 × 10^k at least `raw`; `decimals` are the places it needs.
double NiceStepAbove(double raw, int& decimals, int& sub_ticks) {
  const double power = std::floor(std::log10(raw));
  const double scale = std::pow(10.0, power);
  constexpr std::array<double, 4> kMantissas = {1.0, 2.0, 5.0, 10.0};
  double mantissa = 10.0;
  for (const double candidate : kMantissas) {
    // A little slack so that a raw step of exactly 2 × 10^k is not pushed up by rounding.
    if (candidate * scale >= raw * (1.0 - 1e-9)) {
      mantissa = candidate;
      break;
    }
  }
  const int exponent = static_cast<int>(power) + (mantissa == 10.0 ? 1 : 0);
  if (mantissa == 10.0) mantissa = 1.0;
  decimals = std::max(0, -exponent);
  sub_ticks = mantissa == 2.0 ? 3 : 4;
  return mantissa * std::pow(10.0, exponent);
}

}  // namespace

NiceTicks ChooseNiceTicks(double low, double high, int wanted) {
  NiceTicks ticks;
  if (!std::isfinite(low) || !std::isfinite(high)) return ticks;
  if (high < low) std::swap(low, high);
  if (!(high - low > std::max(std::abs(low), std::abs(high)) * 1e-12)) {
    // One value: a unit around it (or around zero).
    const double half = low == 0.0 ? 1.0 : std::abs(low) * 0.1;
    low -= half;
    high += half;
  }
  wanted = std::max(wanted, 2);
  ticks.step = NiceStepAbove((high - low) / wanted, ticks.decimals, ticks.sub_ticks);
  ticks.values = MultiplesOfStep(low, high, ticks.step);
  return ticks;
}

std::vector<double> MultiplesOfStep(double low, double high, double step) {
  std::vector<double> values;
  if (!(step > 0.0) || !std::isfinite(low) || !std::isfinite(high)) return values;
  // Each tick is k·step for a whole k, so no error adds up along the axis; the slack lets
  // a bound that is itself a multiple (up to rounding) count.
  const double first = std::ceil(low / step - 1e-9);
  const double last = std::floor(high / step + 1e-9);
  if (!(last - first < 1000.0)) return values;
  for (double k = first; k <= last; ++k) {
    const double value = k * step;
    values.push_back(value == 0.0 ? 0.0 : value);  // no −0
  }
  return values;
}

}  // namespace znt
