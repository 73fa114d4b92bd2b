/*
 * Computes the flow rate through a round pipe from a measured velocity, after checking the pipe
 * and fluid inputs. Results build on one another, from area and mean velocity to the rate and the
 * Reynolds number, and stay empty where an input is missing.
 */
#include "analysis/flow_rate.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace znt {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLaminarBelow = 2000.0;
constexpr double kTurbulentAbove = 4000.0;

// An absent value passes; NaN and infinity fail along with zero and negatives.
void RequirePositive(std::optional<double> value, const char* what) {
  if (value && !(std::isfinite(*value) && *value > 0.0)) {
    throw std::invalid_argument(std::string(what) + " must be a positive number");
  }
}

}  // namespace

FlowRate ComputeFlowRate(const PipeInputs& pipe, std::optional<double> velocity_m_h,
                         std::optional<double> u_velocity_m_h) {
  RequirePositive(pipe.id_mm, "the inner diameter ID");
  RequirePositive(pipe.vpcf, "VPCF");
  RequirePositive(pipe.density_kg_m3, "the density");
  RequirePositive(pipe.viscosity_mpa_s, "the viscosity");

  FlowRate rate;
  const double diameter_m = pipe.id_mm / 1000.0;
  rate.area_m2 = kPi * diameter_m * diameter_m / 4.0;
  // Only the area is known without a velocity, so the other results stay empty.
  if (!velocity_m_h) {
    rate.warnings.push_back(RateWarning::kVelocityUndefined);
    return rate;
  }
  const double mean = pipe.vpcf * *velocity_m_h;
  rate.mean_velocity_m_h = mean;
  rate.q_m3_h = mean * rate.area_m2;
  rate.q_m3_day = 24.0 * mean * rate.area_m2;
  // Only the velocity's uncertainty is carried over; the diameter and VPCF count as exact.
  if (u_velocity_m_h) {
    rate.u_q_m3_h = pipe.vpcf * rate.area_m2 * *u_velocity_m_h;
    rate.u_q_m3_day = 24.0 * pipe.vpcf * rate.area_m2 * *u_velocity_m_h;
  }
  if (pipe.density_kg_m3 && pipe.viscosity_mpa_s) {
    // The absolute value lets flow in either direction have a regime. With 1000 kg/m³, 1 mPa·s,
    // 360 m/h and 0.1 m, Re is 10,000: turbulent.
    const double re = *pipe.density_kg_m3 * (std::fabs(mean) / 3600.0) * diameter_m /
                      (*pipe.viscosity_mpa_s / 1000.0);
    rate.reynolds = re;
    rate.regime = re < kLaminarBelow      ? FlowRegime::kLaminar
                  : re <= kTurbulentAbove ? FlowRegime::kTransitional
                                          : FlowRegime::kTurbulent;
    // Exactly 4000 is transitional but gives no warning.
    if (re < kTurbulentAbove && pipe.vpcf == kTurbulentVpcf) {
      rate.warnings.push_back(RateWarning::kTurbulentVpcfInSlowFlow);
    }
  }
  return rate;
}

}  // namespace znt
