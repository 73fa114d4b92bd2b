/*
 * Builds each line of the calculation log by joining fixed Windows-1251 pieces with numbers turned
 * into text. The pieces live in one shared constant struct and the functions keep no other state,
 * so the order of the lines is set by the caller, RunFlowCalculation.
 */
#include "calc/calc_log.h"

#include <string>

#include "core/cp1251.h"
#include "core/text_routines.h"

namespace znt {
namespace {

// The fixed parts of the log lines, converted to Windows-1251 once. In "Sнесм", "Vпр" and
// "Vпот" the first letter is Latin.
struct CalcLogTexts {
  Cp1251Text date = Cp1251FromUtf8("Дата расчета=");
  Cp1251Text title = Cp1251FromUtf8("Аппроксимация линейной функцией вида :");
  Cp1251Text formula = Cp1251FromUtf8("  Знач = A * Vпр + B");
  Cp1251Text stage = Cp1251FromUtf8("-й этап расчета");
  // The two leading spaces separate this from the point count, since CalcLogScatterLine adds none
  // itself.
  Cp1251Text snesm = Cp1251FromUtf8("  Sнесм = ");
  Cp1251Text velocity = Cp1251FromUtf8("Vпот = ");
  Cp1251Text rule = Cp1251Text::FromAscii(std::string(32, '='));
  Cp1251Text stage_rule = Cp1251Text::FromAscii(std::string(32, '.'));
};

// The static local is converted on the first call, and C++ makes that initialization thread-safe;
// later calls return the same object.
const CalcLogTexts& Texts() {
  static const CalcLogTexts texts;
  return texts;
}

}  // namespace

Cp1251Text CalcLogDateLine(const Cp1251Text& date_time_text) {
  return Texts().date + date_time_text;
}

Cp1251Text CalcLogRuleLine() { return Texts().rule; }

Cp1251Text CalcLogTitleLine() { return Texts().title; }

Cp1251Text CalcLogFormulaLine() { return Texts().formula; }

Cp1251Text CalcLogStageRuleLine() { return Texts().stage_rule; }

Cp1251Text CalcLogStageLine(std::int32_t stage) {
  // The fixed part starts with its own hyphen, so the number is joined without a space.
  return Cp1251Text::FromAscii(std::to_string(stage)) + Texts().stage;
}

// With n = 12, snesm = 0.5 and gamma = 2.1 the line reads "N = 12  Sнесм = 0.50000  Gamma[12] =
// 2.100".
Cp1251Text CalcLogScatterLine(std::int32_t n, double snesm, double gamma) {
  const Cp1251Text count = Cp1251Text::FromAscii(std::to_string(n));
  return Cp1251Text::FromAscii("N = ") + count + Texts().snesm + FormatFixed(snesm, 5) +
         Cp1251Text::FromAscii("  Gamma[") + count + Cp1251Text::FromAscii("] = ") +
         FormatFixed(gamma, 3);
}

Cp1251Text CalcLogLineFitLine(double a, double b) {
  return Cp1251Text::FromAscii("A = ") + FormatFixed(a, 8) + Cp1251Text::FromAscii("  B = ") +
         FormatFixed(b, 4);
}

Cp1251Text CalcLogVelocityLine(double vpot) { return Texts().velocity + FormatFixed(vpot, 1); }

}  // namespace znt
