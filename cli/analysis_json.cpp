#include "cli/analysis_json.h"

#include <cmath>
#include <optional>

#include "analysis/analysis_text.h"

namespace znt::cli {
namespace {

using Json = nlohmann::ordered_json;

Json Number(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return nullptr;
  return *value;
}

Json Flag(std::optional<bool> value) {
  if (!value) return nullptr;
  return *value;
}

Json Pair(const std::optional<Interval>& interval) {
  if (!interval) return nullptr;
  return Json::array({interval->low, interval->high});
}

Json FitJson(const TableAnalysis& analysis) {
  const LineStatistics& fit = analysis.fit;
  Json json;
  json["A"] = Number(fit.A());
  json["B"] = Number(fit.B());
  json["stored_A"] = Number(analysis.table.stored_a);
  json["stored_B"] = Number(analysis.table.stored_b);
  json["residual_sd"] = Number(fit.residual_sd);
  json["se_A"] = Number(fit.se_a);
  json["se_B"] = Number(fit.se_b);
  json["cov_AB"] = Number(fit.cov_ab);
  json["r_squared"] = Number(fit.r_squared);
  json["dof"] = fit.dof;
  return json;
}

Json VpotJson(const TableAnalysis& analysis) {
  const VelocityEstimate& vpot = analysis.vpot;
  Json json;
  json["value"] = Number(vpot.value);
  json["stored"] = Number(analysis.table.stored_vpot);
  json["u"] = Number(vpot.u);
  json["t"] = Number(vpot.t);
  json["delta_95"] = Pair(vpot.delta_95);
  json["fieller_95"] = Pair(vpot.fieller_95);
  json["fieller_bounded"] = vpot.fieller_bounded;
  return json;
}

Json DiagnosticJson(const PointDiagnostics& d) {
  Json json;
  json["num"] = Number(d.point.num);
  json["x"] = Number(d.point.x);
  json["y"] = Number(d.point.y);
  json["in_fit"] = d.point.in_fit;
  json["residual"] = Number(d.residual);
  json["leverage"] = Number(d.leverage);
  json["studentized"] = Number(d.studentized);
  json["external_studentized"] = Number(d.external_studentized);
  json["cooks_distance"] = Number(d.cooks_distance);
  json["bonferroni_p"] = Number(d.bonferroni_p);
  json["vpot_without"] = Number(d.vpot_without);
  json["flagged"] = Flag(d.flagged);
  json["prediction_studentized"] = Number(d.prediction_studentized);
  return json;
}

Json BranchJson(const std::optional<BranchLine>& branch) {
  if (!branch) return nullptr;
  Json json;
  json["n"] = branch->n;
  json["a"] = Number(branch->a);
  json["b"] = Number(branch->b);
  json["v0"] = Number(branch->v0);
  json["u_v0"] = Number(branch->u_v0);
  return json;
}

Json BranchesJson(const BranchFit& branches) {
  Json json;
  json["positive"] = BranchJson(branches.positive);
  json["negative"] = BranchJson(branches.negative);
  json["velocity"] = Number(branches.velocity);
  json["u"] = Number(branches.u);
  json["threshold"] = Number(branches.threshold);
  return json;
}

Json RateJson(const TableAnalysis& analysis, const FlowRate& rate, const PipeInputs& pipe) {
  Json json;
  json["id_mm"] = pipe.id_mm;
  json["vpcf"] = pipe.vpcf;
  json["area_m2"] = rate.area_m2;
  json["velocity_source"] = analysis.source == VelocitySource::kBranches ? "branches" : "vpot";
  json["mean_velocity_m_h"] = Number(rate.mean_velocity_m_h);
  json["q_m3_h"] = Number(rate.q_m3_h);
  json["q_m3_day"] = Number(rate.q_m3_day);
  json["u_q_m3_day"] = Number(rate.u_q_m3_day);
  json["reynolds"] = Number(rate.reynolds);
  json["regime"] = rate.regime ? Json(RegimeEnglish(*rate.regime)) : Json(nullptr);
  json["warnings"] = Json::array();
  for (const RateWarning warning : rate.warnings) {
    json["warnings"].push_back(RateWarningEnglish(warning, rate));
  }
  return json;
}

}  // namespace

Json AnalysisJson(const TableAnalysis& analysis) {
  Json json;
  json["points"] = analysis.fit.N();
  json["fit"] = FitJson(analysis);
  json["vpot"] = VpotJson(analysis);
  json["diagnostics"] = Json::array();
  for (const PointDiagnostics& d : analysis.diagnostics) {
    json["diagnostics"].push_back(DiagnosticJson(d));
  }
  json["branches"] = BranchesJson(analysis.branches);
  if (analysis.rate && analysis.pipe) {
    json["rate"] = RateJson(analysis, *analysis.rate, *analysis.pipe);
  }
  return json;
}

Json StationJson(const Station& station) {
  Json json;
  json["depth"] = station.depth_m;
  json["folder"] = station.folder;
  json["velocity"] = Number(station.velocity);
  json["u"] = Number(station.u);
  json["q_m3_day"] = Number(station.q_m3_day);
  json["u_q_m3_day"] = Number(station.u_q_m3_day);
  json["dq_m3_day"] = Number(station.dq_m3_day);
  json["u_dq_m3_day"] = Number(station.u_dq_m3_day);
  return json;
}

}  // namespace znt::cli
