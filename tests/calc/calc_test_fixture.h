#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "calc/flow_calculation.h"
#include "core/cp1251.h"
#include "core/measurement_record.h"
#include "core/table_cursor.h"
#include "support/test_support.h"

namespace znt {

// A table in a temporary folder, the calculation run on it through a fresh Table2, and
// what it left in the records, the log sink and the log file.
class FlowCalculationTest : public ::testing::Test {
 protected:
  static constexpr const char* kDateTime = "01.02.2024 10:20:30";

  void WriteRecords(const std::vector<MeasurementRecord>& records) {
    table_file_ = testing::WriteTable(dir_.Path(), records);
  }

  std::filesystem::path LogFile() const { return dir_.Path() / "!Res.txt"; }

  // Runs the calculation; exceptions pass through.
  void Run(const std::filesystem::path& log_file) {
    TableCursor table2(TableAtPath(table_file_));
    RunFlowCalculation(table2, log_, testing::CpText(kDateTime), log_file,
                       [this] { ++refreshes_; });
    table2_state_after_ = table2.State();
  }
  void Run() { Run(LogFile()); }

  // Runs a calculation that must stop with a CalculationError; returns its text.
  std::string RunExpectingCalculationError() {
    TableCursor table2(TableAtPath(table_file_));
    try {
      RunFlowCalculation(table2, log_, testing::CpText(kDateTime), LogFile(),
                         [this] { ++refreshes_; });
    } catch (const CalculationError& error) {
      table2_state_after_ = table2.State();
      return error.what();
    }
    ADD_FAILURE() << "the calculation did not stop";
    return {};
  }

  // The stored records in NUM order, read through a cursor of their own.
  std::vector<MeasurementRecord> Stored() const {
    TableCursor cursor(TableAtPath(table_file_));
    cursor.Open();
    std::vector<MeasurementRecord> records;
    for (int row = 0; row < cursor.RecordCount(); ++row) records.push_back(cursor.RecordAt(row));
    cursor.Close();
    return records;
  }

  // The log lines in UTF-8, for readable comparisons.
  std::vector<std::string> LogUtf8() const {
    std::vector<std::string> lines;
    for (const Cp1251Text& line : log_.Lines()) lines.push_back(Utf8FromCp1251(line));
    return lines;
  }
  // The log lines after the four header lines.
  std::vector<std::string> LogTail() const {
    std::vector<std::string> lines = LogUtf8();
    if (lines.size() < 4) return lines;
    return {lines.begin() + 4, lines.end()};
  }

  testing::TempDir dir_;
  std::filesystem::path table_file_;
  VectorLogSink log_;
  int refreshes_ = 0;
  CursorState table2_state_after_ = CursorState::kBrowse;
};

inline const std::string kDots(32, '.');
inline const std::string kEquals(32, '=');

// The four lines every log begins with.
inline std::vector<std::string> LogHeaderUtf8(const std::string& date_time) {
  return {"Дата расчета=" + date_time, kEquals,
          "Аппроксимация линейной функцией вида :", "  Знач = A * Vпр + B"};
}

// The result fields the calculation empties: all but BRAK.
inline constexpr Field kResultFields[] = {Field::Y1,   Field::D,     Field::D1,
                                          Field::VPOT, Field::DVPOT, Field::A,
                                          Field::B,    Field::SNESM, Field::GAMMA};

// A stored real; fails the test (and gives NaN) when the field is empty or not a real.
inline double Real(const MeasurementRecord& record, Field field) {
  if (const double* value = std::get_if<double>(&record[field])) return *value;
  ADD_FAILURE() << InfoOf(field).name << " holds no real";
  return std::nan("");
}

// A stored small integer; fails the test when the field is empty or not an integer.
inline std::int32_t Integer(const MeasurementRecord& record, Field field) {
  if (const std::int32_t* value = std::get_if<std::int32_t>(&record[field])) return *value;
  ADD_FAILURE() << InfoOf(field).name << " holds no integer";
  return -999;
}

}  // namespace znt
