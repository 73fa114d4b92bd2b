#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/flow_rate.h"
#include "analysis/table_analysis.h"

namespace znt {

// Number texts for people, with the user's decimal separator; "—" for undefined.
inline constexpr const char* kUndefinedText = "—";
// `digits` significant digits, trailing zeros dropped (exponent form for very large or
// small magnitudes).
std::string SignificantText(std::optional<double> value, int digits, char decimal_separator);
void AppendSignificant(std::string& text, std::optional<double> value, int digits,
                       char decimal_separator);
// The same texts written at `out`, which has kNumberTextRoom bytes of room (enough for up
// to 17 digits); the end is returned.
inline constexpr std::size_t kNumberTextRoom = 32;
char* WriteSignificant(char* out, std::optional<double> value, int digits, char decimal_separator);
char* WriteStoredValue(char* out, std::optional<double> value, char decimal_separator);
// A stored value as it is held: the shortest text that reads back to the same double.
std::string StoredValueText(std::optional<double> value, char decimal_separator);
void AppendStoredValue(std::string& text, std::optional<double> value, char decimal_separator);
// "2,57 ± 0,47": u to two significant digits, the value to the same decimal place.
std::string ValueWithUncertaintyText(std::optional<double> value, std::optional<double> u,
                                     char decimal_separator);
// The decimal places that show two significant digits of an uncertainty u > 0 (0 to 15).
int UncertaintyDecimals(double u);
// `value` to `decimals` places with the separator ("—" when undefined).
std::string FixedDecimalsText(std::optional<double> value, int decimals, char decimal_separator);
// The Russian sentence of the velocity: "Vпот = 2,57 ± 0,47 (95 %: 1,13 … 4,11)", with the
// Fieller interval; an unbounded interval is said in words.
std::string VelocitySentence(const VelocityEstimate& vpot, char decimal_separator);
// The same for the two-branch velocity and threshold.
std::string BranchesSentence(const BranchFit& branches, char decimal_separator);

// The texts of a rate warning: English for scripts, Russian for people.
std::string RateWarningEnglish(RateWarning warning, const FlowRate& rate);
std::string RateWarningRussian(RateWarning warning, const FlowRate& rate, char decimal_separator);
// "ламинарный", "переходный", "турбулентный" / "laminar", "transitional", "turbulent".
std::string RegimeRussian(FlowRegime regime);
std::string RegimeEnglish(FlowRegime regime);

// The whole analysis as aligned Russian text lines (UTF-8), units given: what the window
// copies and what `zntcli analyze` prints; without the points' table when only the
// summary is wanted (the window's labels: the table has 100,000 rows in a large table).
enum class ReportPoints { kWithPoints, kWithoutPoints };
std::vector<std::string> AnalysisReportLines(const TableAnalysis& analysis, char decimal_separator,
                                             ReportPoints points = ReportPoints::kWithPoints);
// The same report with its points' table, each line ended by '\n', handed to `write` in
// pieces of about a megabyte: a large table's report is written without a string per line.
void WriteAnalysisReport(const TableAnalysis& analysis, char decimal_separator,
                         const std::function<void(std::string_view)>& write);

}  // namespace znt
