/*
 * Builds the LAS 2.0 and CSV texts of a flow profile in memory. Both take their headings from
 * Columns and their cells from ForEachRow, which must list the same quantities in the same order
 * under the same `with_rates`, since nothing else ties a number to its name. An absent value
 * becomes the null number in LAS rows, an empty cell in CSV and a dash in the zone and interval
 * lines. The LAS text needs at least one bin, which ComputeFlowProfile always provides.
 */
#include "flow_profile/flow_profile_files.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace znt {
namespace {

std::string Shortest(double value) {
  // The shortest text that reads back as the same double takes at most 24 characters, so 32 are
  // enough. to_chars ignores the locale, so the decimal separator is a point whatever the user's
  // settings.
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return {text.data(), result.ptr};
}

std::string LasNumber(std::optional<double> value) {
  return Shortest(value.value_or(kFlowProfileLasNull));
}

// A unit is written into the LAS header only when a LAS reader can take it back: printable
// ASCII without blanks.
std::string LasUnit(const std::string& unit) {
  for (const char c : unit) {
    // Bytes of non-ASCII text fail one of the two tests whether char is signed or not. A single
    // such character drops the whole unit, not just itself.
    if (c <= ' ' || c > '~') return {};
  }
  return unit;
}

// " MNEM.UNIT   VALUE : DESCRIPTION" with the value from column 18.
void HeaderLine(std::string& text, const std::string& mnemonic, const std::string& unit,
                const std::string& value, const std::string& description) {
  std::string line = " " + mnemonic + "." + unit;
  // Pads to 18 characters, or by one blank if the line is already that long, because in LAS the
  // unit ends at the first space. " STRT.M" grows from 7 to 18; a value of 1000.5 brings it to 24,
  // and the next padding to 34.
  line.resize(std::max<std::size_t>(line.size() + 1, 18), ' ');
  line += value;
  line.resize(std::max<std::size_t>(line.size() + 1, 34), ' ');
  text += line + ": " + description + "\r\n";
}

// The bins' depths are evenly spaced unless the last bin is cut short at base; LAS says an
// uneven index with STEP 0.
double LasStep(const FlowProfile& profile) {
  const FlowBin& last = profile.bins.back();
  const double length = last.base - last.top;
  // The tolerance absorbs rounding in the bin edges. From 0 to 1.1 with step 0.5 the last bin is
  // 0.1 long and the result is 0; up to 1.5 it is 0.5 long and the step stands.
  return std::fabs(length - profile.step) <= 1e-9 * profile.step ? profile.step : 0.0;
}

struct Column {
  const char* mnemonic;
  std::string unit;
  const char* description;
};

std::vector<Column> Columns(const FlowProfileNames& names, bool with_rates) {
  // A new column needs its cell at the same place in ForEachRow. The slope gets no unit and its
  // description tells it instead.
  std::vector<Column> columns{
      {"DEPT", LasUnit(names.index_unit), "DEPTH OF THE BIN'S MIDDLE"},
      {"NPTS", "", "PASSES WITH SAMPLES IN THE BIN"},
      {"A", "", "SLOPE OF VALUE AGAINST SPEED, VALUE PER M/H"},
      {"B", LasUnit(names.value_unit), "INTERCEPT OF VALUE AGAINST SPEED"},
      {"VPOT", "M/H", "FLOW VELOCITY B/A"},
      {"UVPOT", "M/H", "STANDARD UNCERTAINTY OF VPOT"},
      {"R2", "", "COEFFICIENT OF DETERMINATION"},
  };
  if (with_rates) {
    columns.push_back({"QTOT", "M3/D", "FLOW RATE"});
    columns.push_back({"UQTOT", "M3/D", "STANDARD UNCERTAINTY OF QTOT"});
  }
  return columns;
}

// Each bin's cells in column order, `first` for its depth, then the row's end.
template <typename Cell, typename EndRow>
void ForEachRow(const FlowProfile& profile, bool with_rates, const Cell& cell,
                const EndRow& end_row) {
  for (const FlowBin& bin : profile.bins) {
    cell(std::optional<double>(bin.depth), true);
    // The count goes through the same number formatting as the measurements, so 5 passes print as
    // "5".
    cell(std::optional<double>(static_cast<double>(bin.n)), false);
    cell(bin.a, false);
    cell(bin.b, false);
    cell(bin.vpot, false);
    cell(bin.u, false);
    cell(bin.r2, false);
    if (with_rates) {
      cell(bin.q, false);
      cell(bin.u_q, false);
    }
    end_row();
  }
}

std::string Optional(std::optional<double> value) { return value ? Shortest(*value) : "-"; }

}  // namespace

std::string FlowProfileLasText(const FlowProfile& profile, const FlowProfileNames& names,
                               bool with_rates) {
  const std::string unit = LasUnit(names.index_unit);
  std::string text;
  text += "~Version Information\r\n";
  HeaderLine(text, "VERS", "", "2.0", "CWLS LOG ASCII STANDARD - VERSION 2.0");
  HeaderLine(text, "WRAP", "", "NO", "ONE LINE PER DEPTH STEP");
  text += "~Well Information\r\n";
  // STRT and STOP are the middles of the first and last bins, formatted like the first cell of
  // their rows, so header and data agree to the last digit.
  HeaderLine(text, "STRT", unit, Shortest(profile.bins.front().depth), "START DEPTH");
  HeaderLine(text, "STOP", unit, Shortest(profile.bins.back().depth), "STOP DEPTH");
  HeaderLine(text, "STEP", unit, Shortest(LasStep(profile)), "STEP");
  HeaderLine(text, "NULL", "", Shortest(kFlowProfileLasNull), "NULL VALUE");
  // The profile holds nothing for these fields of the well section, so their lines are written
  // with blank values.
  for (const auto& [mnemonic, description] :
       std::vector<std::pair<const char*, const char*>>{{"COMP", "COMPANY"},
                                                        {"WELL", "WELL"},
                                                        {"FLD", "FIELD"},
                                                        {"LOC", "LOCATION"},
                                                        {"PROV", "PROVINCE"},
                                                        {"SRVC", "SERVICE COMPANY"},
                                                        {"DATE", "LOG DATE"},
                                                        {"UWI", "UNIQUE WELL ID"}}) {
    HeaderLine(text, mnemonic, "", "", description);
  }
  text += "~Curve Information\r\n";
  const std::vector<Column> columns = Columns(names, with_rates);
  // LAS matches data to curves by position, so these lines follow the order of the cells.
  for (const Column& column : columns)
    HeaderLine(text, column.mnemonic, column.unit, "", column.description);
  text += "~Parameter Information\r\n";
  // These are edges, not middles: with top 100 and step 1, BTOP is 100 while STRT is 100.5.
  HeaderLine(text, "BTOP", unit, Shortest(profile.top), "TOP OF THE BINNED INTERVAL");
  HeaderLine(text, "BBASE", unit, Shortest(profile.base), "BASE OF THE BINNED INTERVAL");
  HeaderLine(text, "BSTEP", unit, Shortest(profile.step), "BIN HEIGHT");
  text += "~Other\r\n";
  // This section is free text that LAS readers do not parse as data, so the results of zones and
  // intervals can stand here as sentences.
  for (const FlowZone& zone : profile.zones) {
    text += "Zone " + Shortest(zone.top) + " to " + Shortest(zone.base) + ": " +
            std::to_string(zone.bins) + " bins, VPOT " + Optional(zone.vpot) + " M/H, U " +
            Optional(zone.u) + " M/H, Q " + Optional(zone.q) + " M3/D, U " + Optional(zone.u_q) +
            " M3/D\r\n";
  }
  for (const FlowContribution& c : profile.contributions) {
    text += "Interval " + Shortest(c.top) + " to " + Shortest(c.base) + ": DQ " + Optional(c.dq) +
            " M3/D, U " + Optional(c.u) + " M3/D, SHARE " + Optional(c.share) + "\r\n";
  }
  // The data section must be the last one in a LAS file; all that follows its heading is rows.
  text += "~A";
  for (const Column& column : columns) text += std::string(" ") + column.mnemonic;
  text += "\r\n";
  ForEachRow(
      profile, with_rates,
      [&text](std::optional<double> value, bool first) {
        if (!first) text += ' ';
        text += LasNumber(value);
      },
      [&text] { text += "\r\n"; });
  return text;
}

std::string FlowProfileCsvText(const FlowProfile& profile, bool with_rates) {
  std::string text;
  // Only the mnemonics are used here, so empty names do and the units are lost.
  const std::vector<Column> columns = Columns(FlowProfileNames{}, with_rates);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    text += (i == 0 ? "" : ",") + std::string(columns[i].mnemonic);
  }
  text += "\r\n";
  ForEachRow(
      profile, with_rates,
      [&text](std::optional<double> value, bool first) {
        if (!first) text += ',';
        // The comma is written even when the value is absent, which keeps the columns aligned: a
        // bin with two passes at 100.5 gives "100.5,2,,,,," without rates.
        if (value) text += Shortest(*value);
      },
      [&text] { text += "\r\n"; });
  return text;
}

}  // namespace znt
