#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "calc/calc_test_fixture.h"
#include "calc/flow_calculation.h"
#include "core/atomic_file.h"
#include "core/measurement_record.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::Cp;
using testing::CpText;
using testing::Point;
using testing::ReadFileBytes;

const std::string kOldLog = "old log\r\n";

// Results of an earlier run and flags typed by the operator, so that the clearing pass
// shows in what is stored when a run stops.
std::vector<MeasurementRecord> WithOldResults(std::vector<MeasurementRecord> records) {
  for (MeasurementRecord& r : records) {
    for (const Field field : kResultFields) r[field] = 7.0;
    r[Field::BRAK] = std::int32_t{1};
  }
  return records;
}

std::vector<MeasurementRecord> PointsAt(const std::vector<double>& xs,
                                        const std::vector<double>& ys) {
  std::vector<MeasurementRecord> records;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    records.push_back(Point(static_cast<double>(i + 1), xs[i], ys[i]));
  }
  return records;
}

// Den of the stage-1 sums taken in record order, as doubles.
double DenOfSums(const std::vector<double>& xs) {
  double sx = 0;
  double sxx = 0;
  for (const double x : xs) {
    sx += x;
    sxx += x * x;
  }
  return static_cast<double>(xs.size()) * sxx - sx * sx;
}

// Sixteen points: fourteen at V = 5 and two outliers at V = 4 and 6 that stage 1 rejects
// (|D| = 2.56 > 2.4), so that stage 2 is left with one speed only.
std::vector<MeasurementRecord> OneSpeedAfterRejection() {
  std::vector<double> xs = {4.0};
  std::vector<double> ys = {10.0};
  for (int i = 0; i < 14; ++i) {
    xs.push_back(5.0);
    ys.push_back(0.0);
  }
  xs.push_back(6.0);
  ys.push_back(10.0);
  return PointsAt(xs, ys);
}

void ExpectClearedOnly(const std::vector<MeasurementRecord>& records) {
  for (const MeasurementRecord& r : records) {
    for (const Field field : kResultFields) EXPECT_TRUE(r.IsEmpty(field)) << InfoOf(field).name;
    EXPECT_EQ(Integer(r, Field::BRAK), 0);
  }
}

void ExpectAllFinite(const std::vector<MeasurementRecord>& records) {
  for (const MeasurementRecord& r : records) {
    for (const FieldInfo& info : AllFields()) {
      if (const double* value = std::get_if<double>(&r[info.field])) {
        EXPECT_TRUE(std::isfinite(*value)) << info.name << " = " << *value;
      }
    }
  }
}

// All points at one speed: no line can be fitted, whether Den comes out as exactly 0 or,
// from rounding, as a tiny number (five times 0.1); nor through speeds whose differences
// rounding has eaten (Den <= 0). The run stops in its stage: what was stored stays, the
// log keeps its lines, the old log file stays, Table2 is closed.
TEST_F(FlowCalculationTest, NoFitThroughOneSpeed) {
  const std::vector<double> five_tenths = {0.1, 0.1, 0.1, 0.1, 0.1};
  ASSERT_NE(DenOfSums(five_tenths), 0.0) << "the rounding case needs a non-zero Den";
  const std::vector<double> close_speeds = {1e8 + 1, 1e8 + 1, 1e8 + 1, 1e8 + 2};
  ASSERT_LT(DenOfSums(close_speeds), 0.0) << "the rounding case needs a negative Den";
  const std::string one_speed = "одной скорости";
  const std::string too_close = "различаются слишком мало";
  struct Case {
    const char* name;
    std::vector<MeasurementRecord> records;
    std::int32_t failing_stage;
    std::string message_part;
  };
  const Case cases[] = {
      {"four points at V = 7", PointsAt({7, 7, 7, 7}, {1, 2, 3, 5}), 1, one_speed},
      {"five points at V = 0.1", PointsAt(five_tenths, {1, 2, 3, 4, 6}), 1, one_speed},
      {"one speed left after stage 1", OneSpeedAfterRejection(), 2, one_speed},
      {"speeds 1e8 + 1 and 1e8 + 2", PointsAt(close_speeds, {1, 2, 3, 4}), 1, too_close},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRecords(WithOldResults(c.records));
    WriteLinesReplacing(LogFile(), {Cp1251Text::FromAscii("old log")});
    refreshes_ = 0;
    const std::string message = RunExpectingCalculationError();
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    EXPECT_NE(message.find("Этап " + std::to_string(c.failing_stage)), std::string::npos)
        << message;
    EXPECT_EQ(ReadFileBytes(LogFile()), kOldLog);
    EXPECT_EQ(refreshes_, 0);
    EXPECT_EQ(table2_state_after_, CursorState::kClosed);

    const std::vector<std::string> log = LogUtf8();
    const std::vector<MeasurementRecord> stored = Stored();
    if (c.failing_stage == 1) {
      EXPECT_EQ(log.size(), 6u);
      EXPECT_EQ(log.back(), "1-й этап расчета");
      ExpectClearedOnly(stored);
    } else {
      // The complete stage-1 results: the line A = 0, B = 1.25, the two outliers rejected.
      ASSERT_EQ(log.size(), 11u);
      EXPECT_EQ(log[6], "N = 16  Sнесм = 3.41565  Gamma[16] = 2.400");
      EXPECT_EQ(log[7], "A = 0.00000000  B = 1.2500");
      EXPECT_EQ(log.back(), "2-й этап расчета");
      for (std::size_t i = 0; i < stored.size(); ++i) {
        const MeasurementRecord& r = stored[i];
        EXPECT_EQ(Integer(r, Field::BRAK), i == 0 || i == 15 ? 1 : 0) << i;
        EXPECT_EQ(Real(r, Field::Y1), 1.25);
        EXPECT_FALSE(r.IsEmpty(Field::D));
        EXPECT_TRUE(r.IsEmpty(Field::D1));
        EXPECT_EQ(Real(r, Field::A), 0.0);
        EXPECT_EQ(Real(r, Field::VPOT), 0.0);
        EXPECT_EQ(Real(r, Field::GAMMA), 2.4);
      }
    }
  }
  // The next run on a sound table works normally.
  WriteRecords(testing::WorkedExample());
  Run();
  EXPECT_EQ(refreshes_, 1);
  EXPECT_EQ(LogUtf8().back(), kEquals);
}

// Values so large that a sum or a square overflows: the run stops before a non-finite
// number reaches any record.
TEST_F(FlowCalculationTest, OverflowNeverReachesTheTable) {
  struct Case {
    const char* name;
    std::vector<MeasurementRecord> records;
    std::string quantity;  // named in the message
  };
  const Case cases[] = {
      {"speeds near 1e200: the sum of squares of V overflows",
       PointsAt({1e200, 2e200, 3e200, 4e200}, {1, 2, 3, 4}), "сумма по точкам"},
      {"values near 1e300: the squared deviations overflow",
       PointsAt({1, 2, 3, 4}, {1e300, -1e300, 1e300, -1e300}), "сумма квадратов отклонений"},
      {"a steep line at a far speed left out: its fitted value overflows",
       {Point(1, 0, 0), Point(2, 1, 1e160), Point(3, 2, 2e160), Point(4, 3, 3e160),
        Point(5, 1e150, 0, 0)},
       "расчетное значение в точке N = 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRecords(WithOldResults(c.records));
    WriteLinesReplacing(LogFile(), {Cp1251Text::FromAscii("old log")});
    const std::string message = RunExpectingCalculationError();
    EXPECT_NE(message.find("переполнение"), std::string::npos) << message;
    EXPECT_NE(message.find(c.quantity), std::string::npos) << message;
    EXPECT_EQ(ReadFileBytes(LogFile()), kOldLog);
    EXPECT_EQ(LogUtf8().size(), 6u);  // stopped inside stage 1, before its line 7
    ExpectAllFinite(Stored());
  }
}

// The log file cannot be written: that is found before the table is touched, so the error
// says that the results were not stored, the table stays as it was, and nothing is left
// half-written where the log should go.
TEST_F(FlowCalculationTest, FailedLogWriteLeavesTheOldTarget) {
  WriteRecords(testing::WorkedExample());
  const std::string table_before = ReadFileBytes(dir_.Path() / "zNT.DBF");
  const std::filesystem::path occupied = dir_.Path() / "occupied";
  std::filesystem::create_directory(occupied);
  std::ofstream(occupied / "inside.txt") << "kept";
  const std::filesystem::path missing_folder = dir_.Path() / "missing" / "!Res.txt";

  for (const std::filesystem::path& target : {occupied, missing_folder}) {
    SCOPED_TRACE(target.string());
    refreshes_ = 0;
    try {
      Run(target);
      ADD_FAILURE() << "no error";
    } catch (const OperatorError& error) {
      EXPECT_NE(std::string(error.what())
                    .find("The results were not stored: the table is as it "
                          "was."),
                std::string::npos)
          << error.what();
    }
    EXPECT_EQ(LogUtf8().size(), 14u);  // both stages ran; the closing rule never came
    EXPECT_EQ(refreshes_, 0);
    EXPECT_EQ(ReadFileBytes(dir_.Path() / "zNT.DBF"), table_before);
  }
  EXPECT_EQ(ReadFileBytes(occupied / "inside.txt"), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "missing"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                          std::filesystem::directory_iterator()),
            2);  // zNT.DBF and the occupied folder: no temporary left behind
}

}  // namespace
}  // namespace znt
