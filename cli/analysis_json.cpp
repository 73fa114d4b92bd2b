/*
 * Turns a finished table analysis into JSON text on a stream, and a station into a JSON object.
 * The small sections (fit, vpot, branches, rate) are built as ordered objects and dumped one by
 * one, while the points go through raw buffer writers into large chunks. WriteAnalysisJson puts
 * the outer braces, commas and line breaks in by hand, so the order of its statements is the order
 * of the output, and each section must leave the right separator for the next.
 */
#include "cli/analysis_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/analysis_text.h"
#include "analysis/number_chars.h"

namespace znt::cli {
namespace {

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinity, so both become null, just like a missing value.
Json Number(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return nullptr;
  return *value;
}

Json Pair(const std::optional<Interval>& interval) {
  if (!interval) return nullptr;
  return Json::array({interval->low, interval->high});
}

Json FitJson(const TableAnalysis& analysis) {
  const LineStatistics& fit = analysis.fit;
  // The ordered object keeps keys as they are first assigned, so moving a line here moves its key
  // in the output.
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

// The points are the bulk of the output (100,000 of them in a large table): each is a flat
// object of constant keys, numbers, booleans and nulls, written into one buffer per point
// and appended at once, without a document of the JSON library, whose allocations per
// value would outweigh the rest of the command.
char* WriteText(char* out, std::string_view text) {
  // Neither a terminator nor a bounds check: the caller provides the room and goes on writing at
  // the returned end.
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

constexpr std::size_t kNumberRoom = 32;  // the longest round-trip text of a double is 24

char* WriteNumber(char* out, std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return WriteText(out, "null");
  // Only the end pointer is used, so kNumberRoom bytes must be free at `out`.
  return ShortestToChars(out, out + kNumberRoom, *value).ptr;  // round trip
}

char* WriteFlag(char* out, std::optional<bool> value) {
  return WriteText(out, !value ? "null" : *value ? "true" : "false");
}

void AppendDiagnostic(std::string& text, const PointDiagnostics& d) {
  // Array order is output order. The first key has no leading comma because the one after in_fit
  // is written separately below.
  const std::array<std::pair<std::string_view, std::optional<double>>, 7> numbers = {
      {{"\"residual\":", d.residual},
       {",\"leverage\":", d.leverage},
       {",\"studentized\":", d.studentized},
       {",\"external_studentized\":", d.external_studentized},
       {",\"cooks_distance\":", d.cooks_distance},
       {",\"bonferroni_p\":", d.bonferroni_p},
       {",\"vpot_without\":", d.vpot_without}}};
  // The keys take under 200 bytes, the eleven numbers and two flags at most 32 each.
  std::array<char, 1024> object;
  char* out = WriteText(object.data(), "{\"num\":");
  out = WriteNumber(out, d.point.num);
  out = WriteNumber(WriteText(out, ",\"x\":"), d.point.x);
  out = WriteNumber(WriteText(out, ",\"y\":"), d.point.y);
  out = WriteFlag(WriteText(out, ",\"in_fit\":"), d.point.in_fit);
  *out++ = ',';
  for (const auto& [key, value] : numbers) out = WriteNumber(WriteText(out, key), value);
  out = WriteFlag(WriteText(out, ",\"flagged\":"), d.flagged);
  out = WriteNumber(WriteText(out, ",\"prediction_studentized\":"), d.prediction_studentized);
  *out++ = '}';
  // The buffer is not initialised, so only the part up to `out` is appended.
  text.append(object.data(), static_cast<std::size_t>(out - object.data()));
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
  // Both arms are wrapped in Json because the conditional operator needs a common type.
  json["regime"] = rate.regime ? Json(RegimeEnglish(*rate.regime)) : Json(nullptr);
  // Set before the loop so that a rate without warnings gives [] and not null.
  json["warnings"] = Json::array();
  for (const RateWarning warning : rate.warnings) {
    json["warnings"].push_back(RateWarningEnglish(warning, rate));
  }
  return json;
}

}  // namespace

void WriteAnalysisJson(const TableAnalysis& analysis, std::ostream& out) {
  const auto key = [&out](const char* name) { out << "  " << Json(name).dump() << ": "; };
  out << "{\n";
  key("points");
  out << analysis.fit.N() << ",\n";
  key("fit");
  out << FitJson(analysis).dump() << ",\n";
  key("vpot");
  out << VpotJson(analysis).dump() << ",\n";
  key("diagnostics");
  out << '[';
  constexpr std::size_t kChunk = 1 << 20;
  std::string chunk;
  // A chunk is written out once it reaches kChunk, so it overshoots by less than one separator and
  // one object; the extra 1024 bytes hold that without a reallocation.
  chunk.reserve(kChunk + 1024);
  const char* separator = "\n    ";
  for (const PointDiagnostics& d : analysis.diagnostics) {
    chunk += separator;
    AppendDiagnostic(chunk, d);
    // From the second point on the comma comes before the object, so none trails after the last
    // one.
    separator = ",\n    ";
    if (chunk.size() >= kChunk) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
  // Without points this closes to [] on one line; otherwise the bracket gets its own line.
  out << (analysis.diagnostics.empty() ? "]" : "\n  ]") << ",\n";
  key("branches");
  out << BranchesJson(analysis.branches).dump();
  // The branches section ends without a comma, since rate is optional: the comma is written only
  // when rate follows.
  if (analysis.rate && analysis.pipe) {
    out << ",\n";
    key("rate");
    out << RateJson(analysis, *analysis.rate, *analysis.pipe).dump();
  }
  out << "\n}\n";
}

// Undefined values stay in the object as null, so every station has the same keys.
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
