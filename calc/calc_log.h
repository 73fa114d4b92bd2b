#pragma once

#include <cstdint>
#include <string>

#include "core/cp1251_text.h"

// The lines of the calculation log, each a Windows-1251 text without a line ending.
namespace znt {

// "Дата расчета=" followed by the Windows-1251 date and time text of the run.
Cp1251Text CalcLogDateLine(const Cp1251Text& date_time_text);
// 32 equals signs: after the date line and once at the end of the log.
Cp1251Text CalcLogRuleLine();
// "Аппроксимация линейной функцией вида :".
Cp1251Text CalcLogTitleLine();
// "  Знач = A * Vпр + B".
Cp1251Text CalcLogFormulaLine();
// 32 full stops, opening each stage.
Cp1251Text CalcLogStageRuleLine();
// "1-й этап расчета" for stage 1, "2-й этап расчета" for stage 2.
Cp1251Text CalcLogStageLine(std::int32_t stage);
// "N = n  Sнесм = s.sssss  Gamma[n] = g.ggg": the points, the scatter and the threshold.
Cp1251Text CalcLogScatterLine(std::int32_t n, double snesm, double gamma);
// "A = a.aaaaaaaa  B = b.bbbb": the fitted line.
Cp1251Text CalcLogLineFitLine(double a, double b);
// "Vпот = v.v": the flow velocity in metres per hour.
Cp1251Text CalcLogVelocityLine(double vpot);

}  // namespace znt
