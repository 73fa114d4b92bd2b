#include "calc/flow_calculation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "calc/calc_test_fixture.h"
#include "core/measurement_record.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::Cp;
using testing::CpText;
using testing::MakeRecord;
using testing::Point;
using testing::ReadFileBytes;
using testing::WorkedExample;

// The bit pattern of a double: equal patterns are the same stored number, sign of 0 included.
std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::string CrLfJoined(const std::vector<Cp1251Text>& lines) {
  std::string bytes;
  for (const Cp1251Text& line : lines) bytes += line.Bytes() + "\r\n";
  return bytes;
}

// Exact doubles of the worked example where the figures have a closed form.
struct ExampleLine {
  double a, b;
};
constexpr ExampleLine kStage1 = {687.0 / 350.0, 67.0 / 15.0};
constexpr ExampleLine kStage2 = {428.0 / 215.0, 220.0 / 43.0};
constexpr double kExampleX[] = {10, 20, 30, 40, 50, 60};
constexpr double kExampleY[] = {25, 44, 66, 75, 105, 124};

// Sнесм of a line over the points whose `part` flag is set, from the exact line.
double Scatter(const ExampleLine& line, const bool part[6]) {
  long double squares = 0;
  int n = 0;
  for (int i = 0; i < 6; ++i) {
    if (!part[i]) continue;
    const long double deviation =
        kExampleX[i] * static_cast<long double>(line.a) + line.b - kExampleY[i];
    squares += deviation * deviation;
    ++n;
  }
  return static_cast<double>(std::sqrt(squares / (n - 1)));
}

TEST_F(FlowCalculationTest, WorkedExampleLogAndFile) {
  WriteRecords(WorkedExample());
  Run();

  std::vector<std::string> expected = LogHeaderUtf8(kDateTime);
  const std::vector<std::string> tail = {kDots,
                                         "1-й этап расчета",
                                         "N = 6  Sнесм = 4.01046  Gamma[6] = 1.670",
                                         "A = 1.96285714  B = 4.4667",
                                         "Vпот = 2.3",
                                         kDots,
                                         "2-й этап расчета",
                                         "N = 5  Sнесм = 0.81412  Gamma[5] = 1.460",
                                         "A = 1.99069767  B = 5.1163",
                                         "Vпот = 2.6",
                                         kEquals};
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(LogUtf8(), expected);
  // The file holds the sink's Windows-1251 lines, each ended by CR LF.
  EXPECT_EQ(ReadFileBytes(LogFile()), CrLfJoined(log_.Lines()));
  EXPECT_EQ(refreshes_, 1);
  EXPECT_EQ(table2_state_after_, CursorState::kClosed);
}

TEST_F(FlowCalculationTest, WorkedExampleLogSpellsSAndVInLatin) {
  WriteRecords(WorkedExample());
  Run();
  const std::vector<std::string> lines = BytesOf(log_.Lines());
  ASSERT_EQ(lines.size(), 15u);
  // Byte for byte: Latin S, V, A and B next to Windows-1251 Cyrillic letters.
  EXPECT_EQ(lines[3], "  \xC7\xED\xE0\xF7 = A * V\xEF\xF0 + B");
  EXPECT_EQ(lines[6], "N = 6  S\xED\xE5\xF1\xEC = 4.01046  Gamma[6] = 1.670");
  EXPECT_EQ(lines[8], "V\xEF\xEE\xF2 = 2.3");
}

TEST_F(FlowCalculationTest, WorkedExampleRecords) {
  WriteRecords(WorkedExample());
  Run();
  const std::vector<MeasurementRecord> records = Stored();
  ASSERT_EQ(records.size(), 6u);

  // The figures as rounded in the description of the example.
  const double d[] = {-0.226, -0.069, -0.660, 1.990, -0.596, -0.439};
  const double d1[] = {0.029, 1.143, -1.428, 11.969, -0.428, 0.686};
  const double y1[] = {25.0233, 44.9302, 64.8372, 84.7442, 104.6512, 124.5581};
  // The same from the exact lines of the two stages.
  const bool all[6] = {true, true, true, true, true, true};
  const bool kept[6] = {true, true, true, false, true, true};
  const double snesm1 = Scatter(kStage1, all);
  const double snesm2 = Scatter(kStage2, kept);
  EXPECT_NEAR(snesm1, 4.010463, 5e-7);
  EXPECT_NEAR(snesm2, 0.814120, 5e-7);

  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    const MeasurementRecord& r = records[static_cast<std::size_t>(i)];
    const double x = kExampleX[i];
    const double y = kExampleY[i];
    EXPECT_EQ(Real(r, Field::NUM), i + 1);
    EXPECT_EQ(Real(r, Field::X), x);
    EXPECT_EQ(Real(r, Field::Y), y);
    EXPECT_EQ(Integer(r, Field::METKA), 1);
    EXPECT_TRUE(r.IsEmpty(Field::PRIM));

    EXPECT_NEAR(Real(r, Field::Y1), y1[i], 5e-5);
    EXPECT_NEAR(Real(r, Field::Y1), x * kStage2.a + kStage2.b, 1e-12);
    EXPECT_NEAR(Real(r, Field::D), d[i], 5e-4);
    EXPECT_NEAR(Real(r, Field::D), (x * kStage1.a + kStage1.b - y) / snesm1, 1e-12);
    EXPECT_NEAR(Real(r, Field::D1), d1[i], 5e-4);
    EXPECT_NEAR(Real(r, Field::D1), (x * kStage2.a + kStage2.b - y) / snesm2, 1e-12);
    EXPECT_EQ(Integer(r, Field::BRAK), i == 3 ? 1 : 0);

    EXPECT_NEAR(Real(r, Field::VPOT), 2.570093, 5e-7);
    EXPECT_NEAR(Real(r, Field::VPOT), 275.0 / 107.0, 1e-13);
    EXPECT_EQ(Real(r, Field::DVPOT), 0.0);
    EXPECT_NEAR(Real(r, Field::A), kStage2.a, 1e-14);
    EXPECT_NEAR(Real(r, Field::B), kStage2.b, 1e-12);
    EXPECT_NEAR(Real(r, Field::SNESM), snesm2, 1e-12);
    EXPECT_EQ(Real(r, Field::GAMMA), 1.46);
  }
}

TEST_F(FlowCalculationTest, SecondRunGivesTheSameRecordsAndLog) {
  std::vector<MeasurementRecord> records = WorkedExample();
  records.push_back(MakeRecord({{Field::NUM, 7.0},
                                {Field::X, 35.0},
                                {Field::Y, 1.0},
                                {Field::METKA, 0},
                                {Field::PRIM, CpText("не учитывать")}}));
  WriteRecords(records);
  Run();
  const std::vector<MeasurementRecord> first = Stored();
  const std::vector<Cp1251Text> first_log = log_.Lines();
  const std::string first_file = ReadFileBytes(LogFile());
  Run();
  // Field for field, bit for bit.
  const std::vector<MeasurementRecord> second = Stored();
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    for (const FieldInfo& info : AllFields()) {
      const FieldValue& a = first[i][info.field];
      const FieldValue& b = second[i][info.field];
      const auto* da = std::get_if<double>(&a);
      const auto* db = std::get_if<double>(&b);
      if (da != nullptr && db != nullptr) {
        EXPECT_EQ(Bits(*da), Bits(*db)) << "record " << i << " " << info.name;
      } else {
        EXPECT_EQ(a, b) << "record " << i << " " << info.name;
      }
    }
  }
  EXPECT_EQ(log_.Lines(), first_log);
  EXPECT_EQ(ReadFileBytes(LogFile()), first_file);
  EXPECT_EQ(refreshes_, 2);
}

TEST_F(FlowCalculationTest, DateLineCarriesTheGivenText) {
  WriteRecords({});
  TableCursor table2(TableAtPath(table_file_));
  RunFlowCalculation(table2, log_, CpText("31.12.1999 23:59:59"), LogFile());
  ASSERT_FALSE(log_.Lines().empty());
  EXPECT_EQ(LogUtf8().front(), "Дата расчета=31.12.1999 23:59:59");
}

// The clearing pass: whatever the results and flags held before, typed or computed, is
// gone; a BRAK = 1 typed by the operator does not keep the point out of the fit.
TEST_F(FlowCalculationTest, ClearingPassEmptiesResultsAndResetsBrak) {
  std::vector<MeasurementRecord> records;
  for (double i = 1; i <= 3; ++i) {
    MeasurementRecord r = Point(i, i, 2 * i);
    for (const Field field : kResultFields) r[field] = 99.0;
    r[Field::BRAK] = static_cast<std::int32_t>(1);
    r[Field::PRIM] = CpText("примечание");
    records.push_back(r);
  }
  WriteRecords(records);
  Run();
  // Three points: nothing is fitted, so only the clearing pass has written.
  for (const MeasurementRecord& r : Stored()) {
    for (const Field field : kResultFields) EXPECT_TRUE(r.IsEmpty(field)) << InfoOf(field).name;
    EXPECT_EQ(Integer(r, Field::BRAK), 0);
    EXPECT_EQ(std::get<Cp1251Text>(r[Field::PRIM]).Bytes(), Cp("примечание"));
    EXPECT_EQ(Integer(r, Field::METKA), 1);
  }

  // A fourth point, all four typed as rejected: after the reset they all take part.
  records.push_back(MakeRecord(
      {{Field::NUM, 4.0}, {Field::X, 4.0}, {Field::Y, 9.0}, {Field::METKA, 1}, {Field::BRAK, 1}}));
  WriteRecords(records);
  Run();
  ASSERT_GE(LogTail().size(), 3u);
  EXPECT_EQ(LogTail()[2].substr(0, 6), "N = 4 ");
  for (const MeasurementRecord& r : Stored()) {
    EXPECT_FALSE(r.IsEmpty(Field::Y1));
    EXPECT_EQ(Real(r, Field::GAMMA), 1.15);
  }
}

// Fewer than four points taking part: both stages stop after their sums.
TEST_F(FlowCalculationTest, FewerThanFourPointsFitNothing) {
  const std::vector<std::vector<MeasurementRecord>> tables = {
      {},
      {Point(1, 10, 1), Point(2, 20, 2), Point(3, 30, 4)},
      {Point(1, 10, 1), Point(2, 20, 2), Point(3, 30, 4), Point(4, 40, 5, 0), Point(5, 50, 6, -1)},
      // A new grid record stored untouched: METKA 1, everything else empty (the point 0, 0).
      {Point(1, 10, 1), Point(2, 20, 2), MakeRecord({{Field::METKA, 1}})},
  };
  for (std::size_t t = 0; t < tables.size(); ++t) {
    SCOPED_TRACE("table " + std::to_string(t));
    WriteRecords(tables[t]);
    Run();
    EXPECT_EQ(LogTail(), (std::vector<std::string>{kDots, "1-й этап расчета", kDots,
                                                   "2-й этап расчета", kEquals}));
    EXPECT_EQ(ReadFileBytes(LogFile()), CrLfJoined(log_.Lines()));
    for (const MeasurementRecord& r : Stored()) {
      for (const Field field : kResultFields) EXPECT_TRUE(r.IsEmpty(field));
      EXPECT_EQ(Integer(r, Field::BRAK), 0);
    }
  }
}

// A record that is left out (METKA <= 0 or empty) still gets its fitted value and its
// coefficients, but neither counts in n nor is ever rejected. The fifth record lies far
// off the line of the other four, at their mean speed.
TEST_F(FlowCalculationTest, MetkaDecidesWhoTakesPart) {
  struct Case {
    const char* name;
    FieldValue metka;
    bool included;
  };
  const Case cases[] = {{"METKA 1", std::int32_t{1}, true},
                        {"METKA 2", std::int32_t{2}, true},
                        {"METKA 0", std::int32_t{0}, false},
                        {"METKA -1", std::int32_t{-1}, false},
                        {"METKA empty", std::monostate{}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Y = 2X + 3 with deviations of +-0.25 that leave the fitted line exact.
    std::vector<MeasurementRecord> records = {Point(1, 1, 5.25), Point(2, 2, 6.75),
                                              Point(3, 3, 8.75), Point(4, 4, 11.25)};
    records.push_back(MakeRecord(
        {{Field::NUM, 5.0}, {Field::X, 2.5}, {Field::Y, 33.0}, {Field::METKA, c.metka}}));
    WriteRecords(records);
    Run();
    const std::vector<std::string> tail = LogTail();
    ASSERT_EQ(tail.size(), 11u);
    EXPECT_EQ(tail[2].substr(0, 6), c.included ? "N = 5 " : "N = 4 ");
    EXPECT_EQ(tail[7], "N = 4  Sнесм = 0.28868  Gamma[4] = 1.150");

    const std::vector<MeasurementRecord> stored = Stored();
    ASSERT_EQ(stored.size(), 5u);
    const MeasurementRecord& far = stored[4];
    EXPECT_EQ(Real(far, Field::Y1), 8.0);
    // Stage 1 with the point: line 2X + 8, Sнесм = √(500.25 / 4); without it: the exact line.
    const double snesm1 = c.included ? std::sqrt(500.25 / 4) : std::sqrt(0.25 / 3);
    EXPECT_NEAR(Real(far, Field::D), (c.included ? 13.0 - 33.0 : 8.0 - 33.0) / snesm1, 1e-12);
    EXPECT_NEAR(Real(far, Field::D1), (8.0 - 33.0) / std::sqrt(0.25 / 3), 1e-11);
    EXPECT_EQ(Integer(far, Field::BRAK), c.included ? 1 : 0);
    EXPECT_EQ(far[Field::METKA], c.metka);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Integer(stored[i], Field::BRAK), 0);
    EXPECT_EQ(Real(far, Field::A), 2.0);
    EXPECT_EQ(Real(far, Field::B), 3.0);
    EXPECT_EQ(Real(far, Field::VPOT), 1.5);
  }
}

// Cases whose results are exact: the log after its header, the line and VPOT stored in
// every record, which coefficients were written and which points were rejected.
struct FitCase {
  const char* name;
  std::vector<MeasurementRecord> records;
  std::vector<std::string> log_tail;
  double a, b, vpot, snesm, gamma;
  bool d_written, d1_written;
  std::vector<std::int32_t> brak;
};

TEST_F(FlowCalculationTest, FitCases) {
  const FitCase cases[] = {
      {"four points on a line: no coefficients, nothing rejected",
       {Point(1, 1, 3), Point(2, 2, 5), Point(3, 3, 7), Point(4, 4, 9)},
       {kDots, "1-й этап расчета", "N = 4  Sнесм = 0.00000  Gamma[4] = 1.150",
        "A = 2.00000000  B = 1.0000", "Vпот = 0.5", kDots, "2-й этап расчета",
        "N = 4  Sнесм = 0.00000  Gamma[4] = 1.150", "A = 2.00000000  B = 1.0000", "Vпот = 0.5",
        kEquals},
       2.0,
       1.0,
       0.5,
       0.0,
       1.15,
       false,
       false,
       {0, 0, 0, 0}},
      {"four scattered points: a fit with Gamma 1.15, and a negative slope",
       {Point(1, 1, 8.25), Point(2, 2, 5.75), Point(3, 3, 3.75), Point(4, 4, 2.25)},
       {kDots, "1-й этап расчета", "N = 4  Sнесм = 0.28868  Gamma[4] = 1.150",
        "A = -2.00000000  B = 10.0000", "Vпот = -5.0", kDots, "2-й этап расчета",
        "N = 4  Sнесм = 0.28868  Gamma[4] = 1.150", "A = -2.00000000  B = 10.0000", "Vпот = -5.0",
        kEquals},
       -2.0,
       10.0,
       -5.0,
       std::sqrt(0.25 / 3),
       1.15,
       true,
       true,
       {0, 0, 0, 0}},
      {"A = 0 in both stages: VPOT stays 0",
       {Point(1, 1, 5), Point(2, 2, 5), Point(3, 3, 5), Point(4, 4, 5)},
       {kDots, "1-й этап расчета", "N = 4  Sнесм = 0.00000  Gamma[4] = 1.150",
        "A = 0.00000000  B = 5.0000", "Vпот = 0.0", kDots, "2-й этап расчета",
        "N = 4  Sнесм = 0.00000  Gamma[4] = 1.150", "A = 0.00000000  B = 5.0000", "Vпот = 0.0",
        kEquals},
       0.0,
       5.0,
       0.0,
       0.0,
       1.15,
       false,
       false,
       {0, 0, 0, 0}},
      {"A = 0 in stage 2 only: VPOT keeps the stage-1 value",
       {Point(1, 1, 5), Point(2, 2, 50), Point(3, 3, 5), Point(4, 4, 5), Point(5, 5, 5)},
       {kDots, "1-й этап расчета", "N = 5  Sнесм = 18.82485  Gamma[5] = 1.460",
        "A = -4.50000000  B = 27.5000", "Vпот = -6.1", kDots, "2-й этап расчета",
        "N = 4  Sнесм = 0.00000  Gamma[4] = 1.150", "A = 0.00000000  B = 5.0000", "Vпот = -6.1",
        kEquals},
       0.0,
       5.0,
       27.5 / -4.5,
       0.0,
       1.15,
       true,
       false,
       {0, 1, 0, 0, 0}},
      {"stage 1 leaves three points: the stage-1 results stay, D1 empty",
       {Point(1, 0, 0), Point(2, 1, 10), Point(3, 2, 0), Point(4, 3, 0)},
       {kDots, "1-й этап расчета", "N = 4  Sнесм = 4.83046  Gamma[4] = 1.150",
        "A = -1.00000000  B = 4.0000", "Vпот = -4.0", kDots, "2-й этап расчета", kEquals},
       -1.0,
       4.0,
       -4.0,
       std::sqrt(70.0 / 3),
       1.15,
       true,
       false,
       {0, 1, 0, 0}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRecords(c.records);
    Run();
    EXPECT_EQ(LogTail(), c.log_tail);
    const std::vector<MeasurementRecord> stored = Stored();
    ASSERT_EQ(stored.size(), c.brak.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i + 1));
      const MeasurementRecord& r = stored[i];
      EXPECT_EQ(Real(r, Field::Y1), Real(r, Field::X) * c.a + c.b);
      EXPECT_EQ(!r.IsEmpty(Field::D), c.d_written);
      EXPECT_EQ(!r.IsEmpty(Field::D1), c.d1_written);
      EXPECT_EQ(Integer(r, Field::BRAK), c.brak[i]);
      EXPECT_EQ(Real(r, Field::A), c.a);
      EXPECT_EQ(Real(r, Field::B), c.b);
      EXPECT_EQ(Real(r, Field::VPOT), c.vpot);
      EXPECT_EQ(Real(r, Field::DVPOT), 0.0);
      EXPECT_NEAR(Real(r, Field::SNESM), c.snesm, 1e-15);
      EXPECT_EQ(Real(r, Field::GAMMA), c.gamma);
    }
  }
}

// Rejection is strict: a point whose |D| equals Gamma stays in, one just above goes. The
// data (0, 0), (1, y), (2, 1), (3, 0) give the second point |D| rising with y across 1.15;
// y is searched so that the stored D equals Gamma to the last bit.
TEST_F(FlowCalculationTest, PointWithDEqualToGammaStaysIn) {
  struct Outcome {
    double abs_d;
    std::int32_t brak;
    std::string stage2_line;
  };
  const auto run_with = [this](double y) {
    WriteRecords({Point(1, 0, 0), Point(2, 1, y), Point(3, 2, 1), Point(4, 3, 0)});
    Run();
    const MeasurementRecord second = Stored()[1];
    const std::vector<std::string> tail = LogTail();
    return Outcome{std::fabs(Real(second, Field::D)), Integer(second, Field::BRAK),
                   tail.size() > 7 ? tail[7] : std::string()};
  };
  constexpr double kGamma4 = 1.15;
  double below = 0.0;
  double above = 1000.0;
  ASSERT_LT(run_with(below).abs_d, kGamma4);
  ASSERT_GT(run_with(above).abs_d, kGamma4);
  for (double mid = below + (above - below) / 2; mid != below && mid != above;
       mid = below + (above - below) / 2) {
    (run_with(mid).abs_d > kGamma4 ? above : below) = mid;
  }
  // Around the crossing, find the value that gives exactly Gamma and the first one above it.
  double y = below;
  for (int i = 0; i < 16; ++i) y = std::nextafter(y, -1.0);
  bool found_equal = false;
  bool found_above = false;
  for (int i = 0; i < 48 && !(found_equal && found_above); ++i, y = std::nextafter(y, 2000.0)) {
    const Outcome outcome = run_with(y);
    if (outcome.abs_d == kGamma4 && !found_equal) {
      found_equal = true;
      EXPECT_EQ(outcome.brak, 0) << "y = " << y;
      EXPECT_EQ(outcome.stage2_line.substr(0, 6), "N = 4 ");
    } else if (outcome.abs_d > kGamma4 && found_equal && !found_above) {
      found_above = true;
      EXPECT_EQ(outcome.brak, 1) << "y = " << y;
      EXPECT_EQ(outcome.stage2_line, kEquals);  // three points left: no second fit
    }
  }
  EXPECT_TRUE(found_equal) << "no speed value gives |D| equal to Gamma";
  EXPECT_TRUE(found_above);
}

}  // namespace
}  // namespace znt
