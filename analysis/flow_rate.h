#pragma once

#include <optional>
#include <vector>

namespace znt {

// The velocity-profile correction factor for turbulent flow (about 0.5 in laminar flow).
inline constexpr double kTurbulentVpcf = 0.83;

// The pipe and the fluid. Density and viscosity are both given or both absent.
struct PipeInputs {
  double id_mm = 0.0;            // inner diameter, mm
  double vpcf = kTurbulentVpcf;  // mean velocity / measured velocity
  std::optional<double> density_kg_m3;
  std::optional<double> viscosity_mpa_s;
};

enum class FlowRegime { kLaminar, kTransitional, kTurbulent };

enum class RateWarning {
  kVelocityUndefined,        // no velocity: no flow rate
  kUnboundedInterval,        // the slope is not distinguishable from zero at 95 %
  kTurbulentVpcfInSlowFlow,  // Re < 4,000 with the turbulent factor 0.83
};

// The flow rate through the pipe from a fluid velocity v (m/h) and its uncertainty.
struct FlowRate {
  double area_m2 = 0.0;                     // π·(ID/1000)²/4
  std::optional<double> mean_velocity_m_h;  // VPCF·v
  std::optional<double> q_m3_h;             // v_m·S
  std::optional<double> q_m3_day;           // 24·v_m·S
  std::optional<double> u_q_m3_h;           // VPCF·S·u(v)
  std::optional<double> u_q_m3_day;         // 24·VPCF·S·u(v)
  std::optional<double> reynolds;           // ρ·(|v_m|/3600)·(ID/1000)/(μ/1000)
  std::optional<FlowRegime> regime;         // < 2,000 laminar, ≤ 4,000 transitional
  std::vector<RateWarning> warnings;
};

// Throws std::invalid_argument (English text) when ID or VPCF is not a positive finite
// number, or density or viscosity is given and not.
FlowRate ComputeFlowRate(const PipeInputs& pipe, std::optional<double> velocity_m_h,
                         std::optional<double> u_velocity_m_h);

}  // namespace znt
