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

// The factors turn a speed into metres per hour: a foot is 0.3048 m, so FT/MIN gives 0.3048 * 60 =
// 18.288, and M/S gives 3600. Case and surrounding blanks do not matter. A unit outside the known
// set, such as FT/H, gives no factor instead of a guessed one.
TEST(SpeedUnitTest, KnownUnitsInAnyCaseBecomeMetresPerHour) {
  const struct {
    const char* unit;
    std::optional<double> factor;
  } cases[] = {
      {"FT/MIN", 18.288}, {"f/min", 18.288},      {"M/MIN", 60.0}, {"m/s", 3600.0},
      {"M/H", 1.0},       {"m/hr", 1.0},          {" M/HR ", 1.0}, {"FT/H", std::nullopt},
      {"", std::nullopt}, {"MM/S", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<double> factor = MetresPerHourFactor(c.unit);
    // Has to be an ASSERT: past it, a factor means that c.factor holds a value too and may be
    // dereferenced.
    ASSERT_EQ(factor.has_value(), c.factor.has_value()) << c.unit;
    if (factor) {
      EXPECT_DOUBLE_EQ(*factor, *c.factor) << c.unit;
    }
  }
  // Units are compared with each other and not with a fixed spelling, so the normal form itself
  // may change freely.
  EXPECT_EQ(NormalisedIndexUnit("f"), NormalisedIndexUnit("FT"));
  EXPECT_EQ(NormalisedIndexUnit("metres"), NormalisedIndexUnit("M"));
  EXPECT_NE(NormalisedIndexUnit("M"), NormalisedIndexUnit("FT"));
}

// A pass over 99.5..102.5 m; only 100..102 is the calibration interval.
LasFile Pass(const std::string& speed_unit) {
  // Rows 100.5 and 101.5 each lack one of the two values and must drop out of both means. The
  // outer rows hold 100 in both curves, so a row wrongly taken in would shift the result visibly.
  // The numbers are short binary fractions, which lets the tests compare means exactly.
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

// Both ends belong to the interval: the rows at exactly 100 and 102 count.
PassOptions Interval(double top, double base) {
  PassOptions options;
  options.speed_mnemonic = "cs";  // case does not matter
  options.value_mnemonic = "RPS";
  options.top = top;
  options.base = base;
  return options;
}

// In [100, 102] three rows have both values. Speed: (1.25 + 1.5 + 1.75) / 3 = 1.5, times 60 gives
// 90. Value: (7.5 + 7.625 + 7.75) / 3 = 7.625. Had the 9 at depth 101.5 been counted, the mean
// speed would be 3.375.
TEST(PassPointTest, MeansOverTheRowsWithBothValuesInTheInterval) {
  const PassPoint point = BuildPassPoint(Pass("M/MIN"), "pass.las", Interval(100, 102), "M");
  EXPECT_EQ(point.count, 3u);
  EXPECT_EQ(point.speed, 90.0);  // 1.5 m/min
  EXPECT_EQ(point.value, 7.625);
  PassOptions whole = Interval(0, 0);
  // Without bounds the rows at 99.5 and 102.5 count too: seven rows less the two incomplete ones
  // leave five. The empty interval unit is accepted here although the index is in M.
  whole.top.reset();
  whole.base.reset();
  const PassPoint all = BuildPassPoint(Pass("M/H"), "pass.las", whole, "");
  EXPECT_EQ(all.count, 5u);
  EXPECT_EQ(all.value, (100 + 7.5 + 7.625 + 7.75 + 100) / 5);
}

// A pass logged upwards lists its depths decreasing; the interval is still [top, base].
TEST(PassPointTest, UpwardPassWithDecreasingIndex) {
  const LasFile up = ParseLasText(
      "~V\nVERS. 2.0 :\nWRAP. NO :\n~C\nDEPT.M :\nCS.M/MIN :\nRPS.RPS :\n~A\n"
      "102.5 100 100\n102.0 -1.75 -7.75\n101.0 -1.5 -7.625\n100.0 -1.25 -7.5\n99.5 100 100\n",
      "up.las");
  const PassPoint point = BuildPassPoint(up, "up.las", Interval(100, 102), "M");
  EXPECT_EQ(point.count, 3u);
  // The sign survives the mean and the conversion: -1.5 m/min becomes -90.
  EXPECT_EQ(point.speed, -90.0);
  EXPECT_EQ(point.value, -7.625);
}

// RPM has no known conversion, so the given factor applies: 1.5 * 2 = 3. For M/S the unit wins and
// the factor 2 is ignored, giving 5400.
TEST(PassPointTest, FactorOnlyForAnUnknownUnit) {
  PassOptions options = Interval(100, 102);
  options.speed_factor = 2.0;
  EXPECT_EQ(BuildPassPoint(Pass("RPM"), "p.las", options, "M").speed, 3.0);
  EXPECT_EQ(BuildPassPoint(Pass("M/S"), "p.las", options, "M").speed, 1.5 * 3600);
}

// Each case departs from a working call in one respect, so the error can have one cause only. The
// interval [100.6, 100.9] falls between two depths, which lie 0.5 apart. The messages name the
// curve CS as the file writes it, though the options ask for "cs".
TEST(PassPointTest, FailuresNameTheFile) {
  const struct {
    const char* what;
    PassOptions options;
    const char* speed_unit;
    const char* interval_unit;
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
  for (const auto& c : cases) {
    try {
      (void)BuildPassPoint(Pass(c.speed_unit), "pass.las", c.options, c.interval_unit);
      // Not FAIL, which would return and leave the remaining cases untried.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const LasError& error) {
      EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

// A file with two curves of one name: neither is taken for the point, and the list of
// shared curves offers the name once.
TEST(PassPointTest, ACurveNamedTwiceIsRefused) {
  // RPS and rps count as one name because case is ignored. The message numbers columns from 1 with
  // the index included: DEPT, CS, RPS, rps, hence 3 and 4.
  const LasFile las = ParseLasText(
      "~V\nVERS. 2.0 :\nWRAP. NO :\n~C\nDEPT.M :\nCS.M/MIN :\nRPS.RPS :\nrps.RPS :\n~A\n"
      "100 1 2 3\n",
      "twice.las");
  PassOptions options;
  options.speed_mnemonic = "CS";
  options.value_mnemonic = "RPS";
  try {
    (void)BuildPassPoint(las, "twice.las", options, "M");
    ADD_FAILURE() << "a point from an ambiguous curve";
  } catch (const LasError& error) {
    EXPECT_NE(
        std::string(error.what()).find("twice.las: more than one curve RPS (columns 3 and 4)"),
        std::string::npos)
        << error.what();
  }
  // The index DEPT is not offered, and the doubled curve appears in its first spelling.
  EXPECT_EQ(SharedCurveMnemonics({las}), (std::vector<std::string>{"CS", "RPS"}));
}

// The folder is dropped, then the cut counts Windows-1251 bytes, one per character: the 57
// characters of the long name become 48. Cutting the UTF-8 form would end much earlier, as a
// Cyrillic letter takes two bytes there. The sign № exists in Windows-1251 and is kept; the check
// mark does not and becomes one question mark.
TEST(PassImportTest, NoteIsTheFileNameCutTo48Windows1251Characters) {
  const std::string long_name = "проход_вниз_на_скорости_шесть_метров_в_минуту_номер_1.las";
  EXPECT_EQ(PassNote(std::filesystem::u8path("/data/" + long_name)).Bytes(),
            Cp(long_name).substr(0, 48));
  EXPECT_EQ(PassNote(std::filesystem::u8path("pass№1.las")).Bytes(), Cp("pass№1.las"));
  EXPECT_EQ(PassNote(std::filesystem::u8path("pass✓.las")).Bytes(), "pass?.las");
}

// The highest number, 7.5, is not in the last record, so the last record's number is no substitute
// for a search. Numbering goes on with the next whole number: 8 for the first new point, which is
// also the returned value, and 9 for the second.
TEST(PassImportTest, AppendsAfterTheHighestNumberAndNeverOverwritesATable) {
  const testing::TempDir folder;
  const auto table_file =
      testing::WriteTable(folder.Path(), {testing::Point(7.5, 10, 20), testing::Point(3, 1, 2)});
  std::vector<PassPoint> points(2);
  points[0] = {"a.las", 90.0, 7.625, 3};
  points[1] = {"b.las", -60.0, -1.75, 2};
  TableCursor table(TableAtPath(table_file));
  EXPECT_EQ(AppendPassPoints(table, points), 8.0);
  // Closing and opening again makes the checks below read what was stored.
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

  // Bytes taken before the refused call and compared after it show that the refusal leaves the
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
    // i is captured by value because the loop changes it while the threads run; the counters are
    // shared by reference.
    imports.emplace_back([&, i] {
      // Odd imports write two points and even ones a single point, so the finished table holds one
      // or two records depending on the winner.
      const std::vector<PassPoint> points(1 + i % 2, PassPoint{"a.las", 10.0 * i, 1.0, 1});
      // Each thread reports itself and then spins until all eight have arrived, so that the
      // creations start together and really compete.
      ++ready;
      while (ready < kImports) std::this_thread::yield();
      try {
        CreateTableWithPassPoints(table_file, points);
        ++created;
      } catch (const TableError& error) {
        EXPECT_NE(std::string(error.what()).find("exists already"), std::string::npos)
            << error.what();
        ++refused;
      }
    });
  }
  // The counters are final and the captured locals free of other users only after every thread has
  // been joined.
  for (std::thread& import : imports) import.join();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(refused, kImports - 1);
  TableCursor table(TableAtPath(table_file));
  table.Open();
  // Which import won is not known, so a minimum is all that can be asked of the record count.
  EXPECT_GE(table.RecordCount(), 1);
  // Nothing but the table is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++entries;
  }
  // A temporary file left behind by any of the eight imports would raise this count.
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace znt
