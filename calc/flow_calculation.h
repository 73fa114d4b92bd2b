#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/cp1251_text.h"
#include "errors/operator_error.h"

namespace znt {

class TableCursor;

// Where the calculation log goes, line by line (the window's log box, or a plain list).
class CalcLogSink {
 public:
  virtual ~CalcLogSink() = default;
  virtual void Clear() = 0;
  virtual void AddLine(const Cp1251Text& line) = 0;
  // The lines as they now stand, to be saved as the log file.
  virtual std::vector<Cp1251Text> Lines() const = 0;
};

// A log sink that keeps the lines in memory.
class VectorLogSink : public CalcLogSink {
 public:
  void Clear() override { lines_.clear(); }
  void AddLine(const Cp1251Text& line) override { lines_.push_back(line); }
  std::vector<Cp1251Text> Lines() const override { return lines_; }

 private:
  std::vector<Cp1251Text> lines_;
};

// The calculation stopped on a floating-point fault (all points at one speed, overflow).
// Its text is Russian, UTF-8, and says what is wrong and what to do; zntcli prints it so
// too, beside the calculation's Russian log.
class CalculationError : public OperatorError {
 public:
  explicit CalculationError(const std::string& russian) : OperatorError(russian, russian) {}
};

// The flow-velocity calculation on the commands' cursor `table2` (closed on entry): the
// clearing pass, the two fitting stages with rejection, the results written into every
// record, and the log in `log` (`date_time_text` is the text of "now" in the user's
// locale). At the end Table2 is closed, `refresh_grid` runs (if given) and the log's
// lines are saved as `log_file`. On a CalculationError or a table error what was stored
// stays stored, the log keeps its lines and the log file is not written.
void RunFlowCalculation(TableCursor& table2, CalcLogSink& log, const Cp1251Text& date_time_text,
                        const std::filesystem::path& log_file,
                        const std::function<void()>& refresh_grid = {});

}  // namespace znt
