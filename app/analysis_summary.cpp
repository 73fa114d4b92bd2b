/*
 * Turns the computed numbers into titled sections of name, value and unit texts, and into two
 * one-line results. The uncertainty of a quantity sets how many decimals are shown, for the value
 * itself and for the intervals and threshold that belong to it. One function builds each section,
 * and AnalysisSummary puts them in order, leaving out the flow rate and its inputs when they are
 * absent. A section's title also serves as the key by which the window finds it.
 */
#include "app/analysis_summary.h"

#include <cmath>

#include "analysis/analysis_text.h"

namespace znt {
namespace {

constexpr const char* kSpeedUnit = "м/ч";

// The decimals of two significant digits of u, or nullopt when u says nothing.
std::optional<int> DecimalsOf(std::optional<double> u) {
  // Zero and negative u fail the comparison, NaN and infinity the finiteness test; none of them
  // has a decimal place to round to.
  if (!u || !std::isfinite(*u) || !(*u > 0.0)) return std::nullopt;
  return UncertaintyDecimals(*u);
}

// A value to the decimals of u, else three significant digits.
std::string Rounded(std::optional<double> value, std::optional<double> u, char sep) {
  // With u = 0,47 two significant digits end at the second decimal, so a value of 2,5678 becomes
  // "2,57". Without a usable u the value's own size decides.
  const std::optional<int> decimals = DecimalsOf(u);
  return decimals ? FixedDecimalsText(value, *decimals, sep) : SignificantText(value, 3, sep);
}

// Both ends take their decimals from the velocity's u, not from their own size, so they line up
// with the velocity they surround. A missing interval is put into words, and callers then leave
// the unit empty.
std::string IntervalText(const std::optional<Interval>& interval, std::optional<double> u,
                         char sep) {
  if (!interval) return "не ограничен";
  return Rounded(interval->low, u, sep) + " … " + Rounded(interval->high, u, sep);
}

// R² shown to the place where 1 − R² has two significant digits: 0,99961, not 0,999611.
std::string RSquaredText(std::optional<double> r2, char sep) {
  // At R² = 1 the difference is zero and offers no digits to set a place, so the value gets six
  // significant digits, as a missing one does. For 0,999611 the difference is 0,000389, about
  // 0,00039, hence five decimals.
  if (!r2 || *r2 >= 1.0) return SignificantText(r2, 6, sep);
  return FixedDecimalsText(r2, UncertaintyDecimals(1.0 - *r2), sep);
}

SummarySection VelocitySection(const VelocityEstimate& vpot, char sep) {
  SummarySection section{"Скорость потока", {}};
  section.rows.push_back({"Vпот", ValueWithUncertaintyText(vpot.value, vpot.u, sep), kSpeedUnit});
  section.rows.push_back({"95 % по Филлеру", IntervalText(vpot.fieller_95, vpot.u, sep),
                          vpot.fieller_95 ? kSpeedUnit : ""});
  section.rows.push_back({"95 % по дельта-методу", IntervalText(vpot.delta_95, vpot.u, sep),
                          vpot.delta_95 ? kSpeedUnit : ""});
  section.rows.push_back({std::string("t (0") + sep + "975)", SignificantText(vpot.t, 4, sep), ""});
  return section;
}

SummarySection LineSection(const LineStatistics& fit, char sep) {
  SummarySection section{"Прямая Значение = A·V + B", {}};
  section.rows.push_back({"A", ValueWithUncertaintyText(fit.A(), fit.se_a, sep), ""});
  section.rows.push_back({"B", ValueWithUncertaintyText(fit.B(), fit.se_b, sep), ""});
  section.rows.push_back({"Точек расчета n", std::to_string(fit.N()), ""});
  section.rows.push_back({"СКО остатков s", SignificantText(fit.residual_sd, 2, sep), ""});
  section.rows.push_back({"R²", RSquaredText(fit.r_squared, sep), ""});
  return section;
}

SummarySection BranchesSection(const BranchFit& branches, char sep) {
  SummarySection section{"Две ветви", {}};
  // The unit needs both a fitted line and a defined V0 on it; otherwise the cell holds words or a
  // mark, and a unit after it would make no sense.
  const auto branch = [&](const char* name, const std::optional<BranchLine>& line) {
    section.rows.push_back(
        {name, line ? ValueWithUncertaintyText(line->v0, line->u_v0, sep) : kUndefinedText,
         line && line->v0 ? kSpeedUnit : ""});
  };
  branch("V0 ветви Y > 0", branches.positive);
  branch("V0 ветви Y < 0", branches.negative);
  section.rows.push_back(
      {"v", ValueWithUncertaintyText(branches.velocity, branches.u, sep), kSpeedUnit});
  section.rows.push_back({"Порог v_th", Rounded(branches.threshold, branches.u, sep),
                          branches.threshold ? kSpeedUnit : ""});
  return section;
}

SummarySection RateSection(const TableAnalysis& analysis, char sep) {
  // Needs analysis.rate to be set, since it is dereferenced unchecked; AnalysisSummary tests it
  // before the call.
  const FlowRate& rate = *analysis.rate;
  SummarySection section{"Дебит", {}};
  section.rows.push_back(
      {"Q", ValueWithUncertaintyText(rate.q_m3_day, rate.u_q_m3_day, sep), "м³/сут"});
  // Q per hour to the place of its own uncertainty, a 24th of the day's.
  const double u_hour = rate.u_q_m3_day.value_or(0.0) / 24.0;
  // A missing uncertainty arrives here as 0, which DecimalsOf turns down, so Q falls back to three
  // significant digits. With u = 4,8 m³ a day the hourly u is 0,2 and Q gets two decimals.
  section.rows.push_back({"Q", Rounded(rate.q_m3_h, u_hour, sep), "м³/ч"});
  section.rows.push_back(
      {"Средняя скорость", SignificantText(rate.mean_velocity_m_h, 3, sep), kSpeedUnit});
  section.rows.push_back({"Площадь сечения S", SignificantText(rate.area_m2, 4, sep), "м²"});
  section.rows.push_back({"Число Рейнольдса Re", SignificantText(rate.reynolds, 2, sep), ""});
  section.rows.push_back(
      {"Режим", rate.regime ? RegimeRussian(*rate.regime) : std::string(kUndefinedText), ""});
  for (const RateWarning warning : rate.warnings) {
    section.rows.push_back({"Предупреждение", RateWarningRussian(warning, rate, sep), ""});
  }
  return section;
}

SummarySection InputsSection(const TableAnalysis& analysis, char sep) {
  SummarySection section{"Исходные данные", {}};
  // Needs analysis.pipe to be set. Fifteen significant digits are as many as a double surely keeps
  // of a decimal number, so typed inputs come back without visible rounding.
  const PipeInputs& pipe = *analysis.pipe;
  section.rows.push_back({"Внутренний диаметр ID", SignificantText(pipe.id_mm, 15, sep), "мм"});
  section.rows.push_back({"VPCF", SignificantText(pipe.vpcf, 15, sep), ""});
  section.rows.push_back({"Плотность", SignificantText(pipe.density_kg_m3, 15, sep), "кг/м³"});
  section.rows.push_back({"Вязкость", SignificantText(pipe.viscosity_mpa_s, 15, sep), "мПа·с"});
  section.rows.push_back({"Скорость для дебита",
                          analysis.source == VelocitySource::kBranches ? "по двум ветвям" : "Vпот",
                          ""});
  return section;
}

}  // namespace

std::vector<SummarySection> AnalysisSummary(const TableAnalysis& analysis, char sep) {
  std::vector<SummarySection> sections;
  sections.push_back(VelocitySection(analysis.vpot, sep));
  sections.push_back(LineSection(analysis.fit, sep));
  sections.push_back(BranchesSection(analysis.branches, sep));
  if (analysis.rate) sections.push_back(RateSection(analysis, sep));
  // The inputs must stay the last section: the window's report looks for them at the end of the
  // list to drop them.
  if (analysis.pipe) sections.push_back(InputsSection(analysis, sep));
  return sections;
}

std::string VelocityResultText(const VelocityEstimate& vpot, char sep) {
  std::string text = "Vпот = " + ValueWithUncertaintyText(vpot.value, vpot.u, sep);
  // The undefined cases leave early, the velocity before its unit is added and the interval before
  // its brackets, so the words replace just the part that has no number.
  if (!vpot.value) return text + " (наклон A = 0: скорость не определена)";
  text += std::string(" ") + kSpeedUnit;
  if (!vpot.fieller_95) return text + " (95 %: интервал не ограничен — наклон не отличим от нуля)";
  return text + " (95 %: " + IntervalText(vpot.fieller_95, vpot.u, sep) + ")";
}

std::string BranchesResultText(const BranchFit& branches, char sep) {
  std::string text = "v = " + ValueWithUncertaintyText(branches.velocity, branches.u, sep) + " " +
                     kSpeedUnit + ", порог v_th ";
  text += branches.threshold
              ? "= " + Rounded(branches.threshold, branches.u, sep) + " " + kSpeedUnit
              : std::string("неизвестен");
  return text;
}

std::string SectionLines(const SummarySection& section) {
  std::string text;
  for (const SummaryRow& row : section.rows) {
    // The break goes before each row but the first, so the text does not end in an empty line.
    if (!text.empty()) text += '\n';
    text += row.name + "  " + row.value;
    if (!row.unit.empty()) text += " " + row.unit;
  }
  return text;
}

}  // namespace znt
