/*
 * Derives the velocity B / A from a fitted line and gives it two 95 % intervals, one symmetric
 * from the delta method and one from solving Fieller's quadratic. Both need the standard errors,
 * the covariance and the t quantile; without them only the value and t can be filled in.
 */
#include "analysis/velocity_estimate.h"

#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>

namespace znt {

std::optional<double> StudentT975(int dof) {
  if (dof < 1) return std::nullopt;
  return boost::math::quantile(boost::math::students_t(dof), 0.975);
}

double StudentUpperTail(int dof, double t) {
  // The complement computes the tail directly; 1 − cdf would lose the digits of a very small
  // probability.
  return boost::math::cdf(boost::math::complement(boost::math::students_t(dof), t));
}

double StudentUpperQuantile(int dof, double tail) {
  return boost::math::quantile(boost::math::complement(boost::math::students_t(dof), tail));
}

VelocityEstimate EstimateVelocity(const LineStatistics& stats) {
  VelocityEstimate estimate;
  const double a = stats.A();
  const double b = stats.B();
  if (a != 0.0) estimate.value = b / a;
  estimate.t = StudentT975(stats.dof);
  if (!stats.se_a || !stats.se_b || !stats.cov_ab || !estimate.t) return estimate;

  const double var_a = *stats.se_a * *stats.se_a;
  const double var_b = *stats.se_b * *stats.se_b;
  const double cov = *stats.cov_ab;
  const double t = *estimate.t;
  if (estimate.value) {
    const double vpot = *estimate.value;
    const double u2 = (var_b - 2.0 * vpot * cov + vpot * vpot * var_a) / (a * a);
    estimate.u = std::sqrt(std::max(u2, 0.0));
    estimate.delta_95 = Interval{vpot - t * *estimate.u, vpot + t * *estimate.u};
  }

  const double t2 = t * t;
  const double qa = a * a - t2 * var_a;
  const double qb = a * b - t2 * cov;
  const double qc = b * b - t2 * var_b;
  // The slope must exceed t standard errors: with a = 2, se_a = 0.5 and t = 2, qa = 4 − 4 · 0.25 =
  // 3. A zero slope never passes, so no division by zero follows.
  if (qa > 0.0) {
    // θ = VPOT satisfies the inequality, so the discriminant is not negative but for rounding.
    const double root = std::sqrt(std::max(qb * qb - qa * qc, 0.0));
    estimate.fieller_95 = Interval{(qb - root) / qa, (qb + root) / qa};
    estimate.fieller_bounded = true;
  }
  return estimate;
}

}  // namespace znt
