/*
 * Turns a finished flow profile into one of two reports on a stream: aligned tables for reading,
 * or JSON for programs. In the tables, measured values are rounded and undefined ones replaced by
 * one helper pair, and a single routine lays out each table line, so column widths must agree
 * between a heading and its rows. The JSON side skips that rounding and passes doubles on
 * unrounded. Both writers only read the profile and write strictly in order.
 */
#include "cli/flow_log/flow_log_text.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_text.h"

namespace znt::cli {
namespace {

// Applies to the text tables only; the JSON output does not use it.
constexpr int kDigits = 6;

std::string Significant(std::optional<double> value) {
  return SignificantText(value, kDigits, '.');
}

// An uncertainty without a value still gives the undefined text; a value without an uncertainty is
// shown alone, with no ± part.
std::string WithU(std::optional<double> value, std::optional<double> u) {
  if (!value) return kUndefinedText;
  if (!u) return Significant(value);
  return ValueWithUncertaintyText(value, u, '.');
}

// Characters on the screen: UTF-8 continuation bytes take no room.
std::size_t ShownWidth(const std::string& text) {
  // A byte of the form 10xxxxxx continues a character, so it is not counted: "VPOT ± u, m/h" is 14
  // bytes but 13 shown characters, because ± takes two bytes. Padding by size() would shift such a
  // heading by one column.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// One line of cells, each right-aligned in its width (a negative width: left-aligned).
void Row(std::ostream& out, const std::vector<std::pair<std::string, int>>& cells) {
  std::string line;
  for (const auto& [text, width] : cells) {
    const auto room = static_cast<std::size_t>(width < 0 ? -width : width);
    const std::size_t shown = ShownWidth(text);
    const std::string pad(shown < room ? room - shown : 0, ' ');
    if (!line.empty()) line += "  ";
    line += width < 0 ? text + pad : pad + text;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out << line << '\n';
}

// An empty optional becomes an explicit null, so the key is present in every item and a reader
// need not test for it.
nlohmann::ordered_json Json(std::optional<double> value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

void WriteFlowLogText(const FlowProfile& profile, const FlowProfileNames& names,
                      std::ostream& out) {
  // The unit carries its own leading space, so it can be appended to a number, a bracket or a
  // heading, and an empty unit leaves no stray blank.
  const std::string unit = names.index_unit.empty() ? std::string() : " " + names.index_unit;
  out << "Flow profile: " << profile.passes.size()
      << (profile.passes.size() == 1 ? " pass, " : " passes, ") << profile.bins.size()
      << (profile.bins.size() == 1 ? " bin" : " bins") << " of " << Significant(profile.step)
      << unit << " over " << names.index_mnemonic << " [" << Significant(profile.top) << ", "
      << Significant(profile.base) << "]" << unit << "\n\n";

  Row(out, {{"pass", -24}, {"samples", 8}, {"speed, m/h", 12}});
  for (const FlowPassSummary& pass : profile.passes) {
    Row(out, {{pass.file, -24}, {std::to_string(pass.samples), 8}, {Significant(pass.speed), 12}});
  }
  out << '\n';

  Row(out, {{"depth" + unit, 12},
            {"n", 3},
            {"VPOT ± u, m/h", 20},
            {"R2", 9},
            {"flag", -4},
            {"Q ± u, m3/day", 20}});
  for (const FlowBin& bin : profile.bins) {
    // The text hides R2 for a kFew bin whatever r2 holds, whereas the JSON writes r2 as it stands.
    const bool fitted = bin.flag != BinFlag::kFew;
    Row(out, {{Significant(bin.depth), 12},
              {std::to_string(bin.n), 3},
              {WithU(bin.vpot, bin.u), 20},
              {fitted ? Significant(bin.r2) : kUndefinedText, 9},
              {BinFlagName(bin.flag), -4},
              {WithU(bin.q, bin.u_q), 20}});
  }
  // Without zones the report ends here, so contributions are not printed either; the JSON writes
  // both as arrays even when they are empty.
  if (profile.zones.empty()) return;

  out << "\nZones (the weighted mean of their ok bins):\n";
  Row(out, {{"top", 12}, {"base", 12}, {"bins", 5}, {"VPOT ± u, m/h", 20}, {"Q ± u, m3/day", 20}});
  for (const FlowZone& zone : profile.zones) {
    Row(out, {{Significant(zone.top), 12},
              {Significant(zone.base), 12},
              {std::to_string(zone.bins), 5},
              {WithU(zone.vpot, zone.u), 20},
              {WithU(zone.q, zone.u_q), 20}});
  }
  if (profile.contributions.empty()) return;
  out << "\nContributions of the intervals between zones:\n";
  Row(out, {{"top", 12}, {"base", 12}, {"dQ ± u, m3/day", 20}, {"share", 10}});
  for (const FlowContribution& c : profile.contributions) {
    Row(out, {{Significant(c.top), 12},
              {Significant(c.base), 12},
              {WithU(c.dq, c.u), 20},
              {Significant(c.share), 10}});
  }
}

void WriteFlowLogJson(const FlowProfile& profile, std::ostream& out) {
  // The outer object and the bins array are written by hand, so the brackets and commas here must
  // match those written after the loop.
  out << "{\n\"bins\": [";
  for (std::size_t j = 0; j < profile.bins.size(); ++j) {
    const FlowBin& bin = profile.bins[j];
    const nlohmann::ordered_json item{{"top", bin.top},         {"base", bin.base},
                                      {"depth", bin.depth},     {"n", bin.n},
                                      {"a", Json(bin.a)},       {"b", Json(bin.b)},
                                      {"vpot", Json(bin.vpot)}, {"u", Json(bin.u)},
                                      {"r2", Json(bin.r2)},     {"flag", BinFlagName(bin.flag)},
                                      {"q", Json(bin.q)},       {"u_q", Json(bin.u_q)}};
    // The comma goes before every item except the first, so none trails after the last; with no
    // bins the array closes at once and is still valid JSON.
    out << (j == 0 ? "\n" : ",\n") << item.dump();
  }
  // Starting from array() makes an empty list print as [] and not as null.
  nlohmann::ordered_json zones = nlohmann::ordered_json::array();
  for (const FlowZone& zone : profile.zones) {
    zones.push_back({{"top", zone.top},
                     {"base", zone.base},
                     {"bins", zone.bins},
                     {"vpot", Json(zone.vpot)},
                     {"u", Json(zone.u)},
                     {"q", Json(zone.q)},
                     {"u_q", Json(zone.u_q)}});
  }
  nlohmann::ordered_json contributions = nlohmann::ordered_json::array();
  for (const FlowContribution& c : profile.contributions) {
    contributions.push_back({{"top", c.top},
                             {"base", c.base},
                             {"dq", Json(c.dq)},
                             {"u", Json(c.u)},
                             {"share", Json(c.share)}});
  }
  nlohmann::ordered_json passes = nlohmann::ordered_json::array();
  for (const FlowPassSummary& pass : profile.passes) {
    passes.push_back({{"file", pass.file}, {"samples", pass.samples}, {"speed", Json(pass.speed)}});
  }
  // File names may hold bytes that are not valid UTF-8. The replace handler substitutes them,
  // where the default one would throw after most of the document had been written. The -1 keeps
  // the array on one line.
  out << "\n],\n\"zones\": " << zones.dump() << ",\n\"contributions\": " << contributions.dump()
      << ",\n\"passes\": "
      << passes.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n}\n";
}

}  // namespace znt::cli
