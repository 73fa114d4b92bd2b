// Building a calibration point from a logged pass, and storing the points in the table.
#include "las/pass_point.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/measurement_record.h"
#include "core/table_cursor.h"
#include "core/table_error.h"
#include "las/las_error.h"
#include "las/las_reader.h"
#include "las_import/pass_import.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::Cp;

// LAS text built in memory goes through ParseLasText to BuildPassPoint, which reduces a speed
// curve and a value curve to one PassPoint: two means, the speed in metres per hour, and the
// number of rows used. PassOptions picks the curves and may limit the depth. The later tests take
// such points, made by hand, to the note text and to table files in temporary folders. Expected
// numbers are small enough to check by hand, and failures are checked by exception type and
// message.
TEST(SpeedUnitTest, KnownUnitsInAnyCaseBecomeMetresPerHour) {
  // The factors follow from 1 ft = 0.3048 m: FT/MIN is 0.3048 * 60 = 18.288 and FT/S is 0.3048 *
  // 3600 = 1097.28. An empty factor means the unit must be reported as unknown; a length or a time
  // alone, such as "M/" or "/S", is not a speed.
  const struct {
    const char* unit;
    std::optional<double> factor;
  } cases[] = {
      {"FT/MIN", 18.288},  {"f/min", 18.288},    {"FPM", 18.288},        {"M/MIN", 60.0},
      {"m/mn", 60.0},      {"m/s", 3600.0},      {"M/SEC", 3600.0},      {"FT/S", 1097.28},
      {"M/H", 1.0},        {"m/hr", 1.0},        {" M/HR ", 1.0},        {"FT/H", 0.3048},
      {"F/HR", 0.3048},    {"", std::nullopt},   {"MM/S", std::nullopt}, {"US/F", std::nullopt},
      {"M", std::nullopt}, {"M/", std::nullopt}, {"/S", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<double> factor = MetresPerHourFactor(c.unit);
    // Presence is asserted first, so that below both optionals are known to hold a value when one
    // of them does.
    ASSERT_EQ(factor.has_value(), c.factor.has_value()) << c.unit;
    if (factor) {
      EXPECT_DOUBLE_EQ(*factor, *c.factor) << c.unit;
    }
  }
  // Spellings of index units are compared with one another, so the test does not depend on which
  // form is the normal one.
  EXPECT_EQ(NormalisedIndexUnit("f"), NormalisedIndexUnit("FT"));
  EXPECT_EQ(NormalisedIndexUnit("metres"), NormalisedIndexUnit("M"));
  EXPECT_NE(NormalisedIndexUnit("M"), NormalisedIndexUnit("FT"));
}

// A pass over 99.5..102.5 m; only 100..102 is the calibration interval.
LasFile Pass(const std::string& speed_unit) {
  // The rows at 99.5 and 102.5 hold 100 in both curves, so letting either into the interval would
  // visibly move the means. The row at 101.5 has a speed but a NULL value and must be dropped from
  // both means, like its counterpart at 100.5. The unit is pasted straight into the CS header
  // line, which lets a test choose the conversion.
  return ParseLasText("~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -999.25 :\n~C\nDEPT.M :\nCS." +
                          speed_unit +
                          " :\nRPS.RPS :\n~A\n"
                          "99.5  100 100\n"
                          "100.0 1.25 7.5\n"
                          "100.5 -999.25 50\n"  // no speed: the row does not count for either mean
                          "101.0 1.5 7.625\n"
                          "101.5 9 -999.25\n"
                          "102.0 1.75 7.75\n"
                          "102.5 100 100\n",
                      "pass.las");
}

// Fills in both limits; a test that wants the whole file must reset them afterwards.
PassOptions Interval(double top, double base) {
  PassOptions options;
  options.speed_mnemonic = "cs";  // case does not matter
  options.value_mnemonic = "RPS";
  options.top = top;
  options.base = base;
  return options;
}

TEST(PassPointTest, MeansOverTheRowsWithBothValuesInTheInterval) {
  // The rows at 100, 101 and 102 remain. Speed: (1.25 + 1.5 + 1.75) / 3 = 1.5, times 60 gives 90;
  // value: (7.5 + 7.625 + 7.75) / 3 = 7.625. These inputs are exact in binary, which is why plain
  // equality can be used.
  const PassPoint point = BuildPassPoint(Pass("M/MIN"), "pass.las", Interval(100, 102), "M");
  EXPECT_EQ(point.count, 3u);
  EXPECT_EQ(point.speed, 90.0);  // 1.5 m/min
  EXPECT_EQ(point.value, 7.625);
  PassOptions whole = Interval(0, 0);
  // An interval of [0, 0] is still an interval; absent limits are what select the whole file. The
  // interval unit may then be empty, since there is no limit to compare with the index.
  whole.top.reset();
  whole.base.reset();
  const PassPoint all = BuildPassPoint(Pass("M/H"), "pass.las", whole, "");
  // Seven rows less the two with a NULL leave five, now including the two outer rows with 100.
  EXPECT_EQ(all.count, 5u);
  EXPECT_EQ(all.value, (100 + 7.5 + 7.625 + 7.75 + 100) / 5);
}

// A pass logged upwards lists its depths decreasing; the interval is still [top, base].
TEST(PassPointTest, UpwardPassWithDecreasingIndex) {
  const LasFile up = ParseLasText(
      "~V\nVERS. 2.0 :\nWRAP. NO :\n~C\nDEPT.M :\nCS.M/MIN :\nRPS.RPS :\n~A\n"
      "102.5 100 100\n102.0 -1.75 -7.75\n101.0 -1.5 -7.625\n100.0 -1.25 -7.5\n99.5 100 100\n",
      "up.las");
  // Limits are still passed as top 100 and base 102 although the file runs from 102.5 to 99.5.
  // Signs survive the averaging: -4.5 / 3 = -1.5 m/min, which is -90 m/h.
  const PassPoint point = BuildPassPoint(up, "up.las", Interval(100, 102), "M");
  EXPECT_EQ(point.count, 3u);
  EXPECT_EQ(point.speed, -90.0);
  EXPECT_EQ(point.value, -7.625);
}

TEST(PassPointTest, FactorOnlyForAnUnknownUnit) {
  PassOptions options = Interval(100, 102);
  options.speed_factor = 2.0;
  // RPM has no known conversion, so the mean of 1.5 is multiplied by the given factor 2. With M/S
  // the same factor is ignored and 3600 applies.
  EXPECT_EQ(BuildPassPoint(Pass("RPM"), "p.las", options, "M").speed, 3.0);
  EXPECT_EQ(BuildPassPoint(Pass("M/S"), "p.las", options, "M").speed, 1.5 * 3600);
}

TEST(PassPointTest, FailuresNameTheFile) {
  const struct {
    const char* what;
    PassOptions options;
    const char* speed_unit;
    const char* interval_unit;
    // A part of the message that must appear; the text around it may change freely.
    const char* fragment;
  } cases[] = {
      {"no speed curve",
       [] {
         auto o = Interval(100, 102);
         o.speed_mnemonic = "SPD";
         return o;
       }(),
       "M/MIN", "M", "pass.las: no curve SPD (the file has DEPT, CS, RPS)"},
      {"no value curve",
       [] {
         auto o = Interval(100, 102);
         o.value_mnemonic = "X";
         return o;
       }(),
       "M/MIN", "M", "pass.las: no curve X"},
      {"interval without values", Interval(100.6, 100.9), "M/MIN", "M",
       "pass.las: no row with values of both CS and RPS in [100.6, 100.9] M"},
      {"index in another unit", Interval(100, 102), "M/MIN", "FT",
       "pass.las: the index DEPT is in \"M\", the interval in \"FT\""},
      {"unknown speed unit", Interval(100, 102), "RPM", "M",
       "pass.las: the speed curve CS is in \"RPM\", a unit without a known conversion"},
  };
  // The interval 100.6 to 100.9 falls between the rows at 100.5 and 101.0, so it is valid but
  // empty. The "FT" case fails on the unit mismatch: the limits are not converted to the unit of
  // the index.
  for (const auto& c : cases) {
    try {
      (void)BuildPassPoint(Pass(c.speed_unit), "pass.las", c.options, c.interval_unit);
      // Reached when nothing was thrown. An exception of another type is not caught here and fails
      // the test by itself.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const LasError& error) {
      EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

// A file with two curves of one name: the second is read as RPS:1, and each is its own
// point; the list of shared curves offers both.
TEST(PassPointTest, ARepeatedCurveIsChosenByItsNumber) {
  const LasFile las = ParseLasText(
      "~V\nVERS. 2.0 :\nWRAP. NO :\n~C\nDEPT.M :\nCS.M/MIN :\nRPS.RPS :\nrps.RPS :\n~A\n"
      "100 1 2 3\n",
      "twice.las");
  PassOptions options;
  // The plain name RPS selects the first of the two curves, with value 2; the number suffix
  // selects the second, with value 3.
  options.speed_mnemonic = "CS";
  options.value_mnemonic = "RPS";
  EXPECT_EQ(BuildPassPoint(las, "twice.las", options, "M").value, 2.0);
  options.value_mnemonic = "RPS:1";
  EXPECT_EQ(BuildPassPoint(las, "twice.las", options, "M").value, 3.0);
  // The second curve keeps the file's own spelling, "rps:1", although it was found above as
  // "RPS:1". The index DEPT is not offered.
  EXPECT_EQ(SharedCurveMnemonics({las}), (std::vector<std::string>{"CS", "RPS", "rps:1"}));
}

// Values near the largest double: a mean that is a number is found although the sum
// overflows; one that is not (after the conversion to m/h) names the file and the curve.
TEST(PassPointTest, MeansOfHugeValues) {
  // The largest double is about 1.8e308. The values sum to 3.2e308, which overflows, yet their
  // mean 1.6e308 is representable; the speeds sum to 2e308 with mean 1e308. In M/S that mean times
  // 3600 cannot be represented.
  const auto pass = [](const char* unit) {
    return ParseLasText(std::string("~V\nVERS. 2.0 :\n~C\nDEPT.M :\nCS.") + unit +
                            " :\nRPS.RPS :\n~A\n1 1e308 1.5e308\n2 1e308 1.7e308\n",
                        "huge.las");
  };
  PassOptions options;
  options.speed_mnemonic = "CS";
  options.value_mnemonic = "RPS";
  const PassPoint point = BuildPassPoint(pass("M/H"), "huge.las", options, "M");
  EXPECT_DOUBLE_EQ(point.speed, 1e308);
  EXPECT_DOUBLE_EQ(point.value, 1.6e308);
  try {
    (void)BuildPassPoint(pass("M/S"), "huge.las", options, "M");
    ADD_FAILURE() << "a mean that is not a number";
  } catch (const LasError& error) {
    EXPECT_NE(std::string(error.what())
                  .find("huge.las: the mean of curve CS is too large to be stored as a number"),
              std::string::npos)
        << error.what();
  }
}

// NULL in the index: the row's place is unknown, so it takes part in no interval and not
// in the whole file either.
TEST(PassPointTest, RowsWithoutIndexTakeNoPart) {
  const LasFile las = ParseLasText(
      "~V\nVERS. 2.0 :\n~W\nNULL. -999.25 :\n~C\nDEPT.M :\nCS.M/H :\nRPS.RPS :\n~A\n"
      "100 1 2\n-999.25 50 50\n101 3 4\n",
      "nulls.las");
  PassOptions options;
  options.speed_mnemonic = "CS";
  options.value_mnemonic = "RPS";
  // The middle row holds 50 in both curves, so counting it would give a mean speed of 18 instead
  // of (1 + 3) / 2 = 2.
  const PassPoint whole = BuildPassPoint(las, "nulls.las", options, "M");
  EXPECT_EQ(whole.count, 2u);
  EXPECT_EQ(whole.speed, 2.0);
  options.top = 0;
  options.base = 1000;
  EXPECT_EQ(BuildPassPoint(las, "nulls.las", options, "M").count, 2u);
}

// Leaves the limits and the index unit at their defaults, so the point looks like one made from a
// whole file.
PassPoint Point(const char* file, double speed, double value, std::size_t count) {
  PassPoint point;
  point.file = file;
  point.speed = speed;
  point.value = value;
  point.count = count;
  return point;
}

// The note: the file's name, and the interval when one was given, in Windows-1251; when
// longer than 48 characters its end is kept.
TEST(PassImportTest, NoteIsTheFileNameAndIntervalCutTo48Windows1251Characters) {
  // The folder is dropped from the note. The sign № exists in Windows-1251 and is kept, while ✓
  // further down does not and becomes a question mark.
  PassPoint point = Point("/data/pass№1.las", 1, 1, 1);
  EXPECT_EQ(PassNote(point).Bytes(), Cp("pass№1.las"));
  point.file = std::filesystem::u8path("pass✓.las");
  EXPECT_EQ(PassNote(point).Bytes(), "pass?.las");
  point.top = 1500;
  point.base = 1520.5;
  point.index_unit = "M";
  EXPECT_EQ(PassNote(point).Bytes(), "pass?.las 1500-1520.5 M");
  // The name has 57 characters and the interval adds 14, so 71 - 48 = 23 are cut from the front
  // and the interval survives. In Windows-1251 one character is one byte, so cutting the byte
  // string cannot split a character.
  const std::string long_name = "проход_вниз_на_скорости_шесть_метров_в_минуту_номер_1.las";
  point.file = std::filesystem::u8path("/data/" + long_name);
  const std::string whole = Cp(long_name) + " 1500-1520.5 M";
  EXPECT_EQ(PassNote(point).Bytes(), whole.substr(whole.size() - 48));
  point.top.reset();
  point.base.reset();
  // Without the interval the same name loses its first 57 - 48 = 9 characters.
  EXPECT_EQ(PassNote(point).Bytes(), Cp(long_name).substr(Cp(long_name).size() - 48));
}

TEST(PassImportTest, AppendsAfterTheHighestNumberAndNeverOverwritesATable) {
  const testing::TempDir folder;
  // The highest number, 7.5, is in the first record and the last record has 3, so numbering from
  // the last record would be noticed.
  const auto table_file =
      testing::WriteTable(folder.Path(), {testing::Point(7.5, 10, 20), testing::Point(3, 1, 2)});
  std::vector<PassPoint> points(2);
  points[0] = Point("a.las", 90.0, 7.625, 3);
  points[1] = Point("b.las", -60.0, -1.75, 2);
  TableCursor table(TableAtPath(table_file));
  // The result is the number given to the first new point, the next whole number after 7.5; the
  // second point gets 9.
  EXPECT_EQ(AppendPassPoints(table, points), 8.0);
  // The table is closed and opened again so that the checks read what reached the file.
  table.Close();
  table.Open();
  table.Last();
  EXPECT_EQ(table.ReadReal(Field::NUM), 9.0);
  EXPECT_EQ(table.ReadReal(Field::X), -60.0);
  EXPECT_EQ(table.ReadReal(Field::Y), -1.75);
  EXPECT_EQ(table.ReadInteger(Field::METKA), 1);
  EXPECT_EQ(table.ReadText(Field::PRIM, '.').Bytes(), "b.las");
  EXPECT_EQ(table.RecordCount(), 4);
  table.Close();

  // The bytes are taken after Close, and comparing them shows that the refused creation left the
  // existing file untouched.
  const std::string before = testing::ReadFileBytes(table_file);
  EXPECT_THROW(CreateTableWithPassPoints(table_file, points), TableError);
  EXPECT_EQ(testing::ReadFileBytes(table_file), before);
}

// Two imports creating the same table at once: exactly one creates it, the others are
// refused, and the table holds the points of the one that succeeded.
TEST(PassImportTest, CreatingATableRefusesAtomicallyWhenImportsRace) {
  const testing::TempDir folder;
  const auto table_file = folder.Path() / "zNT.DBF";
  constexpr int kImports = 8;
  std::atomic<int> ready{0};
  std::atomic<int> created{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> imports;
  for (int i = 0; i < kImports; ++i) {
    // The index i is captured by value because the loop changes it while the threads run; the
    // shared counters are captured by reference.
    imports.emplace_back([&, i] {
      // Imports write one or two points depending on i.
      const std::vector<PassPoint> points(1 + i % 2, Point("a.las", 10.0 * i, 1.0, 1));
      // A spin barrier: no thread goes on until all eight have counted themselves in, which makes
      // the creations overlap as closely as possible.
      ++ready;
      while (ready < kImports) std::this_thread::yield();
      try {
        CreateTableWithPassPoints(table_file, points);
        ++created;
      } catch (const TableError& error) {
        // The refusal must be the one for an existing table; another TableError would be counted
        // too but fails this check.
        EXPECT_NE(std::string(error.what()).find("exists already"), std::string::npos)
            << error.what();
        ++refused;
      }
    });
  }
  // Joining comes before the counters are read and before the locals used by the threads go away.
  for (std::thread& import : imports) import.join();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(refused, kImports - 1);
  TableCursor table(TableAtPath(table_file));
  table.Open();
  // The winner may have stored one or two points, so just the lower bound is fixed.
  EXPECT_GE(table.RecordCount(), 1);
  // Nothing but the table is left in the folder.
  int entries = 0;
  // Temporary files left by either the winner or the refused imports would raise this count above
  // one.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace znt
