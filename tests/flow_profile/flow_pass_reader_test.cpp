// Passes of a flow log from LAS files: the columns taken, the speed in m/h, and the errors
// that name the file.
#include "flow_profile/flow_pass_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "las/las_error.h"
#include "las/las_reader.h"
#include "support/test_support.h"

namespace znt {
namespace {

// Builds a LAS text with two rows of depth, speed and spinner value; the second speed is the
// declared NULL. An extra curve has to be a complete header line with its newline, and each row
// then gets a fourth field, 1, so that fields and curves still match in number.
std::string PassText(const std::string& index_unit, const std::string& speed_unit,
                     const std::string& extra_curve = "") {
  return "~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -999.25 :\n~C\nDEPT." + index_unit + " :\nLSPD." +
         speed_unit + " :\nSPIN.RPS :\n" + extra_curve + "~A\n1000.0 -30 -0.70" +
         (extra_curve.empty() ? "" : " 1") + "\n1000.5 -999.25 0.71" +
         (extra_curve.empty() ? "" : " 1") + "\n";
}

// The mnemonic is given in lower case while the file has LSPD, so the tests that use this also
// depend on a match that ignores case. Without a factor the speed unit has to be one with a known
// conversion.
FlowCurves Curves(std::optional<double> factor = std::nullopt) { return {"lspd", "SPIN", factor}; }

TEST(FlowPassReaderTest, TakesIndexSpeedInMetresPerHourAndValue) {
  const FlowPass pass =
      TakeFlowPass(ParseLasText(PassText("M", "M/MIN"), "a.las"), "a.las", Curves());
  EXPECT_EQ(pass.file, "a.las");
  EXPECT_EQ(pass.depth, (std::vector<double>{1000.0, 1000.5}));
  ASSERT_EQ(pass.speed.size(), 2u);
  // -30 m/min times 60 is -1800 m/h, with the sign kept.
  EXPECT_EQ(pass.speed[0], -1800.0);
  // The NULL speed becomes NaN but its row stays, so depth, speed and value remain parallel. NaN
  // is unequal to itself, hence isnan instead of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(pass.speed[1]));
  EXPECT_EQ(pass.value, (std::vector<double>{-0.70, 0.71}));
  // An unknown unit with a factor given.
  const FlowPass factored =
      TakeFlowPass(ParseLasText(PassText("M", "CM/S"), "b.las"), "b.las", Curves(36.0));
  // The factor goes straight from the file's unit to m/h: 1 cm/s is 36 m/h, so -30 gives -1080.
  EXPECT_EQ(factored.speed[0], -1080.0);
}

TEST(FlowPassReaderTest, ErrorsNameTheFile) {
  const struct {
    std::string text;
    FlowCurves curves;
    const char* message_part;
  } cases[] = {
      {PassText("M", "M/MIN"), {"CS", "SPIN", std::nullopt}, "no curve CS (the file has DEPT"},
      {PassText("M", "M/MIN"), {"LSPD", "RPM", std::nullopt}, "no curve RPM"},
      {PassText("M", "CM/S"), Curves(), "a unit without a known conversion to m/h"},
  };
  for (const auto& c : cases) {
    try {
      TakeFlowPass(ParseLasText(c.text, "pass 7.las"), "pass 7.las", c.curves);
      ADD_FAILURE() << c.message_part;
    } catch (const LasError& error) {
      EXPECT_EQ(error.File(), "pass 7.las");
      EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos) << error.what();
    }
  }
}

TEST(FlowPassReaderTest, WarningsOfTheReaderNameTheirFile) {
  const testing::TempDir dir;
  // A second SPIN: the reader numbers it SPIN:1 and says so; the pass takes the first.
  const auto repeated = dir.Path() / "repeated.las";
  testing::WriteFileBytes(repeated, PassText("M", "M/MIN", "SPIN.RPS :\n"));
  const FlowPasses read = ReadFlowPasses({repeated}, Curves());
  // The second SPIN column holds 1 in both rows, so taking it by mistake would show here as {1,
  // 1}.
  EXPECT_EQ(read.passes[0].value, (std::vector<double>{-0.70, 0.71}));
  ASSERT_FALSE(read.warnings.empty());
  EXPECT_EQ(read.warnings[0].file, repeated.u8string());
  EXPECT_GT(read.warnings[0].line, 0u);
  EXPECT_FALSE(read.warnings[0].english.empty());
}

TEST(FlowPassReaderTest, IndexUnitsMustAgree) {
  const testing::TempDir dir;
  const auto metres = dir.Path() / "m.las";
  const auto feet = dir.Path() / "ft.las";
  const auto metres_again = dir.Path() / "metres.las";
  testing::WriteFileBytes(metres, PassText("M", "M/MIN"));
  testing::WriteFileBytes(feet, PassText("FT", "FT/MIN"));
  // METRES has to count as the same index unit as M; the speed units may differ between files,
  // since each is converted to m/h.
  testing::WriteFileBytes(metres_again, PassText("METRES", "M/S"));
  const FlowPasses read = ReadFlowPasses({metres, metres_again}, Curves());
  ASSERT_EQ(read.passes.size(), 2u);
  EXPECT_EQ(read.index_mnemonic, "DEPT");
  EXPECT_EQ(read.index_unit, "M");
  EXPECT_EQ(read.value_unit, "RPS");
  EXPECT_EQ(read.passes[1].speed[0], -30.0 * 3600.0);
  try {
    ReadFlowPasses({metres, feet}, Curves());
    ADD_FAILURE() << "an FT file after an M file was taken";
  } catch (const LasError& error) {
    // The error belongs to the file that disagrees, and its message names the first file, whose
    // unit it is compared with.
    EXPECT_EQ(error.File(), feet.u8string());
    EXPECT_NE(std::string(error.what()).find("\"FT\", the index of " + metres.u8string()),
              std::string::npos)
        << error.what();
  }
  EXPECT_THROW(ReadFlowPasses({dir.Path() / "missing.las"}, Curves()), LasError);
}

}  // namespace
}  // namespace znt
