/*
 * Turns a finished table analysis into text for people, from single numbers and "value ±
 * uncertainty" pairs to the whole aligned report. The digits come from SignificantToChars,
 * ShortestToChars or std::to_chars, which write a '.', and the user's separator is put in
 * afterwards. The Write functions give kUndefinedText for an empty or non-finite value, so the
 * report code passes its optionals on untested. A report is HeadLines, the rows of PointTableText
 * and TailLines in that order: AnalysisReportLines collects them as strings, while
 * WriteAnalysisReport passes them through one reused buffer.
 */
#include "analysis/analysis_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string_view>
#include <utility>

#include "analysis/number_chars.h"
#include "analysis/point_table_text.h"

namespace znt {
namespace {

// Expects the text of a single number: each '.' is replaced, so a whole sentence would lose its
// full stops.
std::string WithSeparator(std::string text, char decimal_separator) {
  std::replace(text.begin(), text.end(), '.', decimal_separator);
  return text;
}

std::string FixedText(double value, int decimals, char decimal_separator) {
  // The largest doubles have 309 digits before the point in fixed notation, so 512 bytes still
  // hold a sign, the point and about 200 decimals. The 15 places that UncertaintyDecimals may ask
  // for always fit.
  std::array<char, 512> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, std::max(decimals, 0));
  // Only a very large `decimals` overflows the buffer; six significant digits are then given
  // instead of a number cut short.
  if (result.ec != std::errc()) return SignificantText(value, 6, decimal_separator);
  return WithSeparator(std::string(buffer.data(), result.ptr), decimal_separator);
}

// Characters of a UTF-8 text (continuation bytes do not count).
std::size_t Width(std::string_view text);

// A text already as wide as the column is returned whole, not cut. The width is in characters
// because size() would count each Cyrillic letter twice.
std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t have = Width(text);
  return have >= width ? text : text + std::string(width - have, ' ');
}

std::string IntervalText(const std::optional<Interval>& interval, int digits, char sep) {
  if (!interval) return kUndefinedText;
  return SignificantText(interval->low, digits, sep) + " … " +
         SignificantText(interval->high, digits, sep);
}

// Label/value lines of one section, the values in one column.
class Section {
 public:
  // Only a reference is kept, so the vector must outlive the section.
  explicit Section(std::vector<std::string>& lines) : lines_(lines) {}
  void Row(const std::string& label, const std::string& value, const std::string& unit = {}) {
    // A dash gets no unit. The test is on the whole text, so a caller that words a missing value
    // differently has to leave the unit out itself.
    rows_.emplace_back(label, value + (unit.empty() || value == kUndefinedText ? "" : " " + unit));
  }
  // The rows are written only here, because the column width is not known until the last label is
  // in. Callers therefore give each section its own block: a line pushed to the same vector while
  // the section lives would land above its rows.
  ~Section() {
    std::size_t width = 0;
    for (const auto& row : rows_) width = std::max(width, Width(row.first));
    // With the labels "A" and "SE(A)" the width is 5, both are padded to 7, and after the indent
    // of 2 both values start behind 9 characters.
    for (const auto& row : rows_)
      lines_.push_back("  " + Padded(row.first, width + 2) + row.second);
  }
  // A copy would write the same rows a second time from its own destructor.
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

 private:
  std::vector<std::string>& lines_;
  std::vector<std::pair<std::string, std::string>> rows_;
};

std::string BranchText(const std::optional<BranchLine>& branch, char sep) {
  if (!branch) return "нет (нужны точки хотя бы при двух разных скоростях)";
  return "n = " + std::to_string(branch->n) + ", a = " + SignificantText(branch->a, 6, sep) +
         ", b = " + SignificantText(branch->b, 6, sep) +
         ", V0 = " + ValueWithUncertaintyText(branch->v0, branch->u_v0, sep) + " м/час";
}

std::size_t Width(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so "м²" is four bytes but counts as two.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

void AddRate(std::vector<std::string>& lines, const TableAnalysis& analysis, const PipeInputs& pipe,
             char sep) {
  // The caller must have checked that the rate is present, as TailLines does.
  const FlowRate& rate = *analysis.rate;
  lines.emplace_back("Дебит");
  {
    Section section(lines);
    // Inputs are echoed with 15 digits, which a double holds faithfully: 0.83 comes back as 0.83,
    // without the binary noise that 17 digits would show.
    section.Row("Внутренний диаметр ID", SignificantText(pipe.id_mm, 15, sep), "мм");
    section.Row("VPCF", SignificantText(pipe.vpcf, 15, sep));
    section.Row("Скорость",
                analysis.source == VelocitySource::kBranches ? "по двум ветвям" : "Vпот");
    section.Row("Площадь сечения S", SignificantText(rate.area_m2, 6, sep), "м²");
    section.Row("Средняя скорость", SignificantText(rate.mean_velocity_m_h, 6, sep), "м/час");
    section.Row("Q", SignificantText(rate.q_m3_h, 6, sep), "м³/час");
    section.Row("Q", SignificantText(rate.q_m3_day, 6, sep), "м³/сут");
    section.Row("u(Q)", SignificantText(rate.u_q_m3_day, 6, sep), "м³/сут");
    // Q and u(Q) stand above with six digits each; here both are rounded to suit the uncertainty,
    // so 61.65 with u = 11.3 reads "62 ± 11".
    section.Row("Q, итог", ValueWithUncertaintyText(rate.q_m3_day, rate.u_q_m3_day, sep), "м³/сут");
    section.Row("Число Рейнольдса Re", SignificantText(rate.reynolds, 6, sep));
    section.Row("Режим", rate.regime ? RegimeRussian(*rate.regime) : kUndefinedText);
  }
  // The block above has closed, so the section's rows are already in `lines` and the warnings
  // follow them.
  for (const RateWarning warning : rate.warnings) {
    lines.push_back("  Предупреждение: " + RateWarningRussian(warning, rate, sep));
  }
}

}  // namespace

char* WriteSignificant(char* out, std::optional<double> value, int digits, char decimal_separator) {
  if (!value || !std::isfinite(*value)) {
    // The dash is several bytes in UTF-8, hence the measured length. No terminating zero is
    // written; callers must use the returned end.
    return std::copy_n(kUndefinedText, std::char_traits<char>::length(kUndefinedText), out);
  }
  // The 32 bytes of kNumberTextRoom are also the least that SignificantToChars accepts for its
  // fast way; with less room each number would take the exact routine.
  char* const end = SignificantToChars(out, out + kNumberTextRoom, *value, digits).ptr;
  if (decimal_separator != '.') std::replace(out, end, '.', decimal_separator);
  if (end - out == 2 && out[0] == '-' && out[1] == '0') {  // -0: no sign
    // Only a negative zero gets here, since a tiny value such as -1e-9 keeps its digit in exponent
    // form. The end moves back by one to drop the second character.
    out[0] = '0';
    return out + 1;
  }
  return end;
}

char* WriteStoredValue(char* out, std::optional<double> value, char decimal_separator) {
  if (!value || !std::isfinite(*value)) {
    return std::copy_n(kUndefinedText, std::char_traits<char>::length(kUndefinedText), out);
  }
  // There is no digit count to choose: rounding would break the promise that the text reads back
  // to the same double.
  char* const end = ShortestToChars(out, out + kNumberTextRoom, *value).ptr;
  if (decimal_separator != '.') std::replace(out, end, '.', decimal_separator);
  return end;
}

// The number is built on the stack and then appended, so many numbers can go into one growing
// string without a temporary string for each.
void AppendSignificant(std::string& text, std::optional<double> value, int digits,
                       char decimal_separator) {
  std::array<char, kNumberTextRoom> buffer;
  char* const end = WriteSignificant(buffer.data(), value, digits, decimal_separator);
  text.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

std::string SignificantText(std::optional<double> value, int digits, char decimal_separator) {
  std::string text;
  AppendSignificant(text, value, digits, decimal_separator);
  return text;
}

void AppendStoredValue(std::string& text, std::optional<double> value, char decimal_separator) {
  std::array<char, kNumberTextRoom> buffer;
  char* const end = WriteStoredValue(buffer.data(), value, decimal_separator);
  text.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

std::string StoredValueText(std::optional<double> value, char decimal_separator) {
  std::string text;
  AppendStoredValue(text, value, decimal_separator);
  return text;
}

int UncertaintyDecimals(double u) {
  // For u = 0.47 the floor of log10 is -1, which gives 2 places; for u = 12 it is 1, which gives
  // 0. Above that the clamp holds 0, so 123 is shown whole. Zero must not come in: its logarithm
  // is minus infinity, which has no int value.
  return std::clamp(1 - static_cast<int>(std::floor(std::log10(u))), 0, 15);
}

std::string FixedDecimalsText(std::optional<double> value, int decimals, char decimal_separator) {
  if (!value || !std::isfinite(*value)) return kUndefinedText;
  std::string text = FixedText(*value, decimals, decimal_separator);
  // No "-0,00" for a value that rounds to zero.
  if (text[0] == '-' &&
      text.find_first_not_of(std::string("0") + decimal_separator, 1) == std::string::npos) {
    // Reached for -0.004 at two places, where the text is "-0,00"; -0.006 gives "-0,01" and keeps
    // its sign.
    text.erase(0, 1);
  }
  return text;
}

std::string ValueWithUncertaintyText(std::optional<double> value, std::optional<double> u,
                                     char decimal_separator) {
  if (!value || !std::isfinite(*value)) return kUndefinedText;
  // Without a positive finite u there is no decimal place to round to, so the value gets six
  // significant digits. A u of exactly zero is shown as "0", other unusable ones as a dash.
  if (!u || !std::isfinite(*u) || *u <= 0.0) {
    return SignificantText(value, 6, decimal_separator) + " ± " +
           (u && *u == 0.0 ? "0" : kUndefinedText);
  }
  // The uncertainty alone sets the places for both numbers: 2.5678 with u = 0.4712 gives 2 places
  // and "2,57 ± 0,47".
  const int decimals = UncertaintyDecimals(*u);
  return FixedText(*value, decimals, decimal_separator) + " ± " +
         FixedText(*u, decimals, decimal_separator);
}

std::string VelocitySentence(const VelocityEstimate& vpot, char sep) {
  std::string text = "Vпот = " + ValueWithUncertaintyText(vpot.value, vpot.u, sep);
  if (!vpot.value) return text + " (наклон A = 0: скорость не определена)";
  // This test has to come before fieller_95 is dereferenced below.
  if (!vpot.fieller_bounded) {
    return text + " (95 %: интервал не ограничен — наклон не отличим от нуля)";
  }
  // The bounds get the same places as the value and its uncertainty, so the sentence reads evenly;
  // without a positive u they get six.
  const int decimals = vpot.u && *vpot.u > 0.0 ? UncertaintyDecimals(*vpot.u) : 6;
  return text + " (95 %: " + FixedText(vpot.fieller_95->low, decimals, sep) + " … " +
         FixedText(vpot.fieller_95->high, decimals, sep) + ")";
}

std::string BranchesSentence(const BranchFit& branches, char sep) {
  std::string text =
      "v = " + ValueWithUncertaintyText(branches.velocity, branches.u, sep) + " м/час, порог ";
  text += branches.threshold ? "= " + SignificantText(branches.threshold, 6, sep) + " м/час"
                             : std::string("неизвестен");
  return text;
}

std::string RegimeRussian(FlowRegime regime) {
  switch (regime) {
    case FlowRegime::kLaminar:
      return "ламинарный";
    case FlowRegime::kTransitional:
      return "переходный";
    // The last case leaves the switch so that the function ends in a return on each path. With no
    // default, compilers can warn when a new regime is not handled.
    case FlowRegime::kTurbulent:
      break;
  }
  return "турбулентный";
}

std::string RegimeEnglish(FlowRegime regime) {
  switch (regime) {
    case FlowRegime::kLaminar:
      return "laminar";
    case FlowRegime::kTransitional:
      return "transitional";
    case FlowRegime::kTurbulent:
      break;
  }
  return "turbulent";
}

std::string RateWarningEnglish(RateWarning warning, const FlowRate& rate) {
  switch (warning) {
    case RateWarning::kVelocityUndefined:
      return "the velocity is undefined: no flow rate";
    case RateWarning::kUnboundedInterval:
      return "the slope is not distinguishable from zero at 95 %: the velocity interval is "
             "unbounded and the flow rate is unreliable";
    case RateWarning::kTurbulentVpcfInSlowFlow:
      break;
  }
  // The factor 0.83 and the limit 4000 are spelled out in this text, so they must be changed
  // together with kTurbulentVpcf and the limit in ComputeFlowRate. Scripts get a '.' whatever the
  // user's separator is.
  return "VPCF 0.83 assumes turbulent flow, but Re = " + SignificantText(rate.reynolds, 6, '.') +
         " is below 4000; in laminar flow VPCF is about 0.5";
}

std::string RateWarningRussian(RateWarning warning, const FlowRate& rate, char sep) {
  switch (warning) {
    case RateWarning::kVelocityUndefined:
      return "скорость не определена, дебит не вычислен.";
    case RateWarning::kUnboundedInterval:
      return "наклон прямой не отличим от нуля (95 %): интервал Vпот не ограничен, дебит "
             "ненадежен.";
    case RateWarning::kTurbulentVpcfInSlowFlow:
      break;
  }
  // Here the factor comes from the constant and takes the user's separator, but 4000 is still part
  // of the text.
  return "VPCF = " + SignificantText(kTurbulentVpcf, 6, sep) +
         " предполагает турбулентный поток, а Re = " + SignificantText(rate.reynolds, 6, sep) +
         " меньше 4000; в ламинарном потоке VPCF около " + SignificantText(0.5, 6, sep) + ".";
}

namespace {

// The report's lines before the points' table: the line, the velocity and the table's
// title.
std::vector<std::string> HeadLines(const TableAnalysis& analysis, char sep) {
  const LineStatistics& fit = analysis.fit;
  const VelocityEstimate& vpot = analysis.vpot;
  const MeasuredTable& table = analysis.table;
  std::vector<std::string> lines;
  lines.push_back("Прямая Значение = A·V + B по " + std::to_string(fit.N()) +
                  " точкам расчета (ν = " + std::to_string(fit.dof) + ")");
  {
    Section section(lines);
    section.Row("A", SignificantText(fit.A(), 6, sep));
    section.Row("B", SignificantText(fit.B(), 6, sep));
    section.Row("A в таблице", SignificantText(table.stored_a, 6, sep));
    section.Row("B в таблице", SignificantText(table.stored_b, 6, sep));
    section.Row("СКО остатков s", SignificantText(fit.residual_sd, 6, sep));
    section.Row("SE(A)", SignificantText(fit.se_a, 6, sep));
    section.Row("SE(B)", SignificantText(fit.se_b, 6, sep));
    section.Row("Cov(A, B)", SignificantText(fit.cov_ab, 6, sep));
    section.Row("R²", SignificantText(fit.r_squared, 6, sep));
  }
  lines.emplace_back("Скорость потока, м/час");
  lines.push_back("  " + VelocitySentence(vpot, sep));
  {
    Section section(lines);
    section.Row("Vпот", SignificantText(vpot.value, 6, sep), "м/час");
    section.Row("Vпот в таблице", SignificantText(table.stored_vpot, 6, sep), "м/час");
    section.Row("u(Vпот)", SignificantText(vpot.u, 6, sep), "м/час");
    // Starting from a std::string matters: adding a char to a bare literal would move the pointer
    // instead of appending the separator. The quantile is 0.975 because a two-sided 95 % interval
    // leaves 2.5 % on each side.
    section.Row(std::string("t (0") + sep + "975; ν = " + std::to_string(fit.dof) + ")",
                SignificantText(vpot.t, 7, sep));
    section.Row("95 % по дельта-методу", IntervalText(vpot.delta_95, 6, sep), "м/час");
    // The wording for an unbounded interval is not the dash that Row recognises, so the unit is
    // emptied here by the same condition.
    section.Row("95 % по Филлеру",
                vpot.fieller_bounded ? IntervalText(vpot.fieller_95, 6, sep)
                                     : "не ограничен (наклон не отличим от нуля)",
                vpot.fieller_bounded ? "м/час" : "");
  }
  lines.push_back(std::string("Точки (! выделяется: p Бонферрони < 0") + sep +
                  "05 или D Кука > 4/n)");
  return lines;
}

// The report's lines after the points' table: the two branches and the flow rate.
std::vector<std::string> TailLines(const TableAnalysis& analysis, char sep) {
  std::vector<std::string> lines;
  lines.emplace_back("Две ветви (Значение > 0 и < 0)");
  {
    Section section(lines);
    section.Row("Положительная", BranchText(analysis.branches.positive, sep));
    section.Row("Отрицательная", BranchText(analysis.branches.negative, sep));
    section.Row("Скорость", BranchesSentence(analysis.branches, sep));
  }
  // The rate is shown only together with the pipe it was computed for, as AddRate prints the
  // inputs of both.
  if (analysis.rate && analysis.pipe) AddRate(lines, analysis, *analysis.pipe, sep);
  return lines;
}

}  // namespace

std::vector<std::string> AnalysisReportLines(const TableAnalysis& analysis, char sep,
                                             ReportPoints points) {
  std::vector<std::string> lines = HeadLines(analysis, sep);
  if (points == ReportPoints::kWithPoints) {
    // The reserve only avoids regrowth; the number of lines need not match it.
    lines.reserve(lines.size() + analysis.diagnostics.size() + 16);
    PointTableText(analysis, sep).AppendLines(lines);
  }
  // The lines are moved out of the temporary vector, which lives until the loop ends.
  for (std::string& line : TailLines(analysis, sep)) lines.push_back(std::move(line));
  return lines;
}

void WriteAnalysisReport(const TableAnalysis& analysis, char sep,
                         const std::function<void(std::string_view)>& write) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::string text;
  // The extra room takes the row that carries the text past the piece size, since the size is
  // tested only after a row is complete.
  text.reserve(kPiece + 1024);
  for (const std::string& line : HeadLines(analysis, sep)) text.append(line).push_back('\n');
  PointTableText(analysis, sep).AppendRows(text, [&write](std::string& rows) {
    // The newline goes in before the size test, so a piece ends at the end of a line. The buffer
    // is cleared after `write` returns, so `write` must use or copy the text during the call.
    rows.push_back('\n');
    if (rows.size() >= kPiece) {
      write(rows);
      rows.clear();
    }
  });
  for (const std::string& line : TailLines(analysis, sep)) text.append(line).push_back('\n');
  // The rest goes out whatever its size; it is not empty, because TailLines always gives at least
  // its title. A small report reaches `write` in this one call.
  write(text);
}

}  // namespace znt
