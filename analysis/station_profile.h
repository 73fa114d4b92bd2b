#pragma once

#include <optional>
#include <string>
#include <vector>

namespace znt {

// One depth station of a flow profile: its table's velocity and flow rate.
struct Station {
  double depth_m = 0.0;            // increasing downward
  std::string folder;              // where its table is (UTF-8)
  std::optional<double> velocity;  // m/h
  std::optional<double> u;         // m/h
  std::optional<double> q_m3_day;
  std::optional<double> u_q_m3_day;
  // The interval between this station and the next deeper one:
  // ΔQ = Q(this) − Q(deeper), u = √(u²(Q₁) + u²(Q₂)); nullopt for the deepest station.
  std::optional<double> dq_m3_day;
  std::optional<double> u_dq_m3_day;
};

// The stations sorted by depth (stable), with the interval contributions filled in.
std::vector<Station> BuildProfile(std::vector<Station> stations);

}  // namespace znt
