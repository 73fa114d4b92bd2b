#include "calc/calc_log.h"

#include <string>

#include "core/cp1251.h"
#include "core/text_routines.h"

namespace znt {
namespace {

// The fixed parts of the log lines, converted to Windows-1251 once. In "Sнесм", "Vпр" and
// "Vпот" the first letter is Latin.
struct CalcLogTexts {
  std::string date = Cp1251FromUtf8("Дата расчета=");
  std::string title = Cp1251FromUtf8("Аппроксимация линейной функцией вида :");
  std::string formula = Cp1251FromUtf8("  Знач = A * Vпр + B");
  std::string stage = Cp1251FromUtf8("-й этап расчета");
  std::string snesm = Cp1251FromUtf8("  Sнесм = ");
  std::string velocity = Cp1251FromUtf8("Vпот = ");
  std::string rule = std::string(32, '=');
  std::string stage_rule = std::string(32, '.');
};

const CalcLogTexts& Texts() {
  static const CalcLogTexts texts;
  return texts;
}

}  // namespace

std::string CalcLogDateLine(const std::string& date_time_text) {
  return Texts().date + date_time_text;
}

std::string CalcLogRuleLine() { return Texts().rule; }

std::string CalcLogTitleLine() { return Texts().title; }

std::string CalcLogFormulaLine() { return Texts().formula; }

std::string CalcLogStageRuleLine() { return Texts().stage_rule; }

std::string CalcLogStageLine(std::int32_t stage) { return std::to_string(stage) + Texts().stage; }

std::string CalcLogScatterLine(std::int32_t n, double snesm, double gamma) {
  const std::string count = std::to_string(n);
  return "N = " + count + Texts().snesm + FormatFixed(snesm, 5) + "  Gamma[" + count +
         "] = " + FormatFixed(gamma, 3);
}

std::string CalcLogLineFitLine(double a, double b) {
  return "A = " + FormatFixed(a, 8) + "  B = " + FormatFixed(b, 4);
}

std::string CalcLogVelocityLine(double vpot) { return Texts().velocity + FormatFixed(vpot, 1); }

}  // namespace znt
