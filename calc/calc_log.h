#pragma once

#include <cstdint>
#include <string>

// The lines of the calculation log, each a Windows-1251 text without a line ending.
namespace znt {

// "Дата расчета=" followed by the Windows-1251 date and time text of the run.
std::string CalcLogDateLine(const std::string& date_time_text);
// 32 equals signs: after the date line and once at the end of the log.
std::string CalcLogRuleLine();
// "Аппроксимация линейной функцией вида :".
std::string CalcLogTitleLine();
// "  Знач = A * Vпр + B".
std::string CalcLogFormulaLine();
// 32 full stops, opening each stage.
std::string CalcLogStageRuleLine();
// "1-й этап расчета" for stage 1, "2-й этап расчета" for stage 2.
std::string CalcLogStageLine(std::int32_t stage);
// "N = n  Sнесм = s.sssss  Gamma[n] = g.ggg": the points, the scatter and the threshold.
std::string CalcLogScatterLine(std::int32_t n, double snesm, double gamma);
// "A = a.aaaaaaaa  B = b.bbbb": the fitted line.
std::string CalcLogLineFitLine(double a, double b);
// "Vпот = v.v": the flow velocity in metres per hour.
std::string CalcLogVelocityLine(double vpot);

}  // namespace znt
