/*
 * Sorts the stations by depth and then subtracts neighbours, so each difference depends on the
 * sort coming first.
 */
#include "analysis/station_profile.h"

#include <algorithm>
#include <cmath>

namespace znt {

std::vector<Station> BuildProfile(std::vector<Station> stations) {
  std::stable_sort(stations.begin(), stations.end(),
                   [](const Station& a, const Station& b) { return a.depth_m < b.depth_m; });
  for (std::size_t i = 0; i < stations.size(); ++i) {
    Station& upper = stations[i];
    // Values the caller left here are cleared before the break, so the deepest station ends with
    // none.
    upper.dq_m3_day.reset();
    upper.u_dq_m3_day.reset();
    if (i + 1 == stations.size()) break;
    const Station& lower = stations[i + 1];
    if (upper.q_m3_day && lower.q_m3_day) upper.dq_m3_day = *upper.q_m3_day - *lower.q_m3_day;
    if (upper.u_q_m3_day && lower.u_q_m3_day) {
      // Uncertainties of 3 and 4 combine to 5.
      upper.u_dq_m3_day = std::hypot(*upper.u_q_m3_day, *lower.u_q_m3_day);
    }
  }
  return stations;
}

}  // namespace znt
