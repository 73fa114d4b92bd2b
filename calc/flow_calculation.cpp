#include "calc/flow_calculation.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/calc_log.h"
#include "calc/gamma_criterion.h"
#include "calc/line_fit.h"
#include "calc/prepared_log_file.h"
#include "core/atomic_file.h"
#include "core/cp1251.h"
#include "core/number_text.h"
#include "core/table_cursor.h"
#include "core/table_lock.h"

namespace znt {
namespace {

// Below this scatter the points count as lying on the line: no deviation is computed.
constexpr double kMinScatter = 0.00001;

// A point takes part in a fit when it is included and not rejected (empty reads as 0).
bool TakesPart(const TableCursor& cursor) {
  return cursor.ReadInteger(Field::METKA) > 0 && cursor.ReadInteger(Field::BRAK) <= 0;
}

// Runs `step` on every record in NUM order, then goes back to the first record.
template <typename Step>
void ForEachRecord(TableCursor& cursor, Step step) {
  cursor.First();
  while (!cursor.AtEnd()) {
    step();
    cursor.Next();
  }
  cursor.First();
}

std::string StageText(std::int32_t stage) { return "Этап " + std::to_string(stage) + " расчета: "; }

std::string PointsText(std::int32_t stage) {
  return stage == 1 ? "точки, участвующие в расчете," : "точки, оставшиеся после отбраковки,";
}

// The current record as the operator knows it: by its point number.
std::string RecordText(const TableCursor& cursor) {
  if (cursor.IsEmpty(Field::NUM)) return "в записи без номера точки";
  return "в точке N = " + Utf8FromCp1251(cursor.ReadText(Field::NUM, '.'));
}

// The calculation cannot go on: a quantity left the range of doubles. Nothing non-finite
// may reach a record, so this is checked before every write and after every sum.
[[noreturn]] void ThrowNotFinite(std::int32_t stage, const std::string& quantity) {
  throw CalculationError(StageText(stage) + quantity +
                         " выходит за пределы чисел с плавающей точкой (переполнение). "
                         "Уменьшите по модулю слишком большие значения V(м/час) и "
                         "Значение(измер) в таблице и повторите расчет.");
}

double RequireFinite(double value, std::int32_t stage, const char* quantity) {
  if (!std::isfinite(value)) ThrowNotFinite(stage, quantity);
  return value;
}

// The same for a value of the current record, which the message names.
double RequireFiniteInRecord(double value, std::int32_t stage, const char* quantity,
                             const TableCursor& cursor) {
  if (!std::isfinite(value)) ThrowNotFinite(stage, quantity + (" " + RecordText(cursor)));
  return value;
}

// Sums over the points taking part in one stage.
LineSums SumTakingPart(TableCursor& cursor, std::int32_t stage) {
  LineSums sums;
  ForEachRecord(cursor, [&] {
    if (!TakesPart(cursor)) return;
    const double x = cursor.ReadReal(Field::X);  // X first: its error is reported first
    sums.Add(x, cursor.ReadReal(Field::Y));
  });
  for (const double sum : {sums.x, sums.xx, sums.y, sums.xy}) {
    RequireFinite(sum, stage, "сумма по точкам");
  }
  return sums;
}

struct Line {
  double a = 0.0;  // slope, value units per m/h
  double b = 0.0;  // intercept, value units
};

// The line by least squares (FitRawSums). Points all at one speed give Den = 0 in exact
// arithmetic; in doubles it may come out as a tiny number of either sign (0.1 repeated), so
// equal speeds are recognised directly. Den <= 0 with distinct speeds means that rounding
// has eaten their differences (1e8 + 1 and 1e8 + 2) and the fit would be meaningless.
Line FitLine(const LineSums& sums, std::int32_t stage) {
  const RawSumLine fit = FitRawSums(sums);
  if (fit.one_speed) {
    throw CalculationError(StageText(stage) + "все " + PointsText(stage) +
                           " сняты при одной скорости V = " + ShortestRealText(sums.min_x, 24) +
                           " м/час, и провести через них прямую нельзя. Нужны точки хотя бы "
                           "при двух разных скоростях: добавьте их или включите в расчет (1 "
                           "в столбце «1-учитывать»).");
  }
  const double den = RequireFinite(fit.den, stage, "знаменатель Den");
  if (den <= 0.0) {
    throw CalculationError(StageText(stage) + "скорости V, при которых сняты " + PointsText(stage) +
                           " различаются слишком мало, чтобы провести через них прямую (Den = " +
                           ShortestRealText(den, 24) +
                           "). Задайте точки при заметно разных скоростях.");
  }
  Line line;
  line.a = RequireFinite(fit.a, stage, "наклон A");
  line.b = RequireFinite(fit.b, stage, "смещение B");
  return line;
}

// One fitting stage. Stage 1 marks its outliers with BRAK = 1; `vpot` carries the flow
// velocity from stage to stage and keeps its value when the slope is 0.
void RunStage(TableCursor& table2, CalcLogSink& log, std::int32_t stage, double& vpot) {
  log.AddLine(CalcLogStageRuleLine());
  log.AddLine(CalcLogStageLine(stage));

  const LineSums sums = SumTakingPart(table2, stage);
  if (sums.n <= 3) return;
  const double gamma = GammaCriterion(sums.n);
  const Line line = FitLine(sums, stage);

  // Fitted values into every record; the scatter from the values as stored.
  double squares = 0.0;
  ForEachRecord(table2, [&] {
    table2.Edit();
    const double y1 = table2.ReadReal(Field::X) * line.a + line.b;
    table2.WriteReal(Field::Y1, RequireFiniteInRecord(y1, stage, "расчетное значение", table2));
    table2.Post();
    if (TakesPart(table2)) {
      const double deviation = table2.ReadReal(Field::Y1) - table2.ReadReal(Field::Y);
      squares = RequireFinite(squares + deviation * deviation, stage, "сумма квадратов отклонений");
    }
  });
  const double snesm = std::sqrt(squares / (sums.n - 1));
  log.AddLine(CalcLogScatterLine(sums.n, snesm, gamma));

  // Anomaly coefficients; stage 1 rejects on its own Sнесм and Gamma for every record.
  if (std::fabs(snesm) > kMinScatter) {
    const Field coefficient = stage == 1 ? Field::D : Field::D1;
    ForEachRecord(table2, [&] {
      table2.Edit();
      const double d = (table2.ReadReal(Field::Y1) - table2.ReadReal(Field::Y)) / snesm;
      table2.WriteReal(coefficient,
                       RequireFiniteInRecord(d, stage, "коэффициент аномальности", table2));
      if (stage == 1 && TakesPart(table2) && std::fabs(table2.ReadReal(Field::D)) > gamma) {
        table2.WriteInteger(Field::BRAK, 1);
      }
      table2.Post();
    });
  }

  if (line.a != 0.0) vpot = RequireFinite(line.b / line.a, stage, "скорость потока Vпот");
  log.AddLine(CalcLogLineFitLine(line.a, line.b));
  log.AddLine(CalcLogVelocityLine(vpot));

  ForEachRecord(table2, [&] {
    table2.Edit();
    table2.WriteReal(Field::VPOT, vpot);
    table2.WriteReal(Field::DVPOT, 0.0);
    table2.WriteReal(Field::A, line.a);
    table2.WriteReal(Field::B, line.b);
    table2.WriteReal(Field::SNESM, snesm);
    table2.WriteReal(Field::GAMMA, gamma);
    table2.Post();
  });
}

// Empties the results of the previous run and the reject flags typed by the operator.
void ClearResults(TableCursor& table2) {
  ForEachRecord(table2, [&] {
    table2.Edit();
    table2.Clear(Field::Y1);
    table2.Clear(Field::D);
    table2.Clear(Field::D1);
    table2.WriteInteger(Field::BRAK, 0);
    for (const Field field :
         {Field::VPOT, Field::DVPOT, Field::A, Field::B, Field::SNESM, Field::GAMMA}) {
      table2.Clear(field);
    }
    table2.Post();
  });
}

// The log file's content once the stages have ended: the log's lines and the closing rule.
std::string FinalLogBytes(const CalcLogSink& log) {
  std::vector<Cp1251Text> lines = log.Lines();
  lines.push_back(CalcLogRuleLine());
  return JoinLinesCrLf(lines);
}

}  // namespace

void RunFlowCalculation(TableCursor& table2, CalcLogSink& log, const Cp1251Text& date_time_text,
                        const std::filesystem::path& log_file,
                        const std::function<void()>& refresh_grid) {
  log.Clear();
  log.AddLine(CalcLogDateLine(date_time_text));
  log.AddLine(CalcLogRuleLine());
  log.AddLine(CalcLogTitleLine());
  log.AddLine(CalcLogFormulaLine());

  // A stopped run closes Table2 too (dropping an edit that could not be stored), so that
  // the next command starts from a closed cursor.
  // The table is the run's alone from its reading to the log file (a second writer waits,
  // then stops); its Posts reach the file together, as one step (a failed run's too).
  const TableLock lock(table2.TablePath(), LockMode::kExclusive);
  // The log file's temporary is written and flushed while the table's changes are stored;
  // it replaces the old log only after they are. A failed store drops it.
  std::optional<PreparedLogFile> prepared_log;
  ClosingOnFailure(table2, [&] {
    table2.Open();
    // Every record gets its results (or loses them), so the group changes them all.
    StoringTogether(table2, HeldChanges::EveryRecord(), [&] {
      ClearResults(table2);
      double vpot = 0.0;
      for (std::int32_t stage = 1; stage <= 2; ++stage) RunStage(table2, log, stage, vpot);
      try {
        prepared_log.emplace(log_file, FinalLogBytes(log));
      } catch (...) {
        // The lines could not be put together: the log file is written at the end, and
        // fails there.
        prepared_log.reset();
      }
    });
  });

  log.AddLine(CalcLogRuleLine());
  table2.Close();
  if (refresh_grid) refresh_grid();
  if (prepared_log) {
    prepared_log->Commit();
  } else {
    WriteLinesReplacing(log_file, log.Lines());
  }
}

}  // namespace znt
