// zntcli analyze and profile run as processes: the JSON keys exactly as scripts rely on
// them, the exit codes, the calibration plot beside the analysis, the profile's CSV and its
// plots, and the table left unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/zntcli_process.h"
#include "core/measurement_record.h"
#include "support/test_support.h"

namespace znt {
namespace {

using Json = nlohmann::ordered_json;
using testing::ReadFileBytes;
using testing::RunZntcli;
using testing::TempDir;
using testing::ZntcliRun;

// Ordered_json keeps the keys in document order, so comparing this list checks the order of the
// keys as well as their names.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

using Keys_ = std::vector<std::string>;

// The worked example after a calculation: point 4 rejected, the stored results filled in.
std::filesystem::path CalculatedTable(const std::filesystem::path& folder) {
  // The results are put in by hand instead of running the calculation. They are the exact stage-2
  // figures, where VPOT = B / A = (220 / 43) / (428 / 215) = 275 / 107, about 2.57.
  std::vector<MeasurementRecord> records = testing::WorkedExample();
  for (MeasurementRecord& record : records) {
    record[Field::BRAK] = std::int32_t{0};
    record[Field::A] = 428.0 / 215.0;
    record[Field::B] = 220.0 / 43.0;
    record[Field::VPOT] = 275.0 / 107.0;
  }
  // Index 3 is point 4 (X = 40, Y = 75). Without it five points remain, and their line is the
  // stored A and B.
  records[3][Field::BRAK] = std::int32_t{1};
  return testing::WriteTable(folder, records);
}

TEST(AnalyzeCommand, JsonHasExactlyTheKeys) {
  TempDir dir;
  const auto table = CalculatedTable(dir.Path());
  // The bytes are taken before the first run and compared after it, so a rewrite that altered even
  // one header byte would show.
  const std::string before = ReadFileBytes(table);
  const ZntcliRun run = RunZntcli(dir.Path(), {"analyze", dir.Path().string(), "--id", "150",
                                               "--density", "850", "--viscosity", "5", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Json json = Json::parse(run.out);
  // The extra parentheses around each key list are needed: the preprocessor would otherwise split
  // the macro's arguments at the commas inside the braces.
  EXPECT_EQ(Keys(json), (Keys_{"points", "fit", "vpot", "diagnostics", "branches", "rate"}));
  // The five points with BRAK = 0 make up the fit. The rejected one still gets an entry in
  // diagnostics, which is why that array has six elements.
  EXPECT_EQ(json["points"], 5);
  EXPECT_EQ(Keys(json["fit"]), (Keys_{"A", "B", "stored_A", "stored_B", "residual_sd", "se_A",
                                      "se_B", "cov_AB", "r_squared", "dof"}));
  // Exact equality holds only if the number is printed with enough digits to read back as the same
  // double; shortening the output would break it.
  EXPECT_EQ(json["fit"]["stored_A"].get<double>(), 428.0 / 215.0);  // round trip
  EXPECT_EQ(Keys(json["vpot"]),
            (Keys_{"value", "stored", "u", "t", "delta_95", "fieller_95", "fieller_bounded"}));
  EXPECT_EQ(json["vpot"]["fieller_95"].size(), 2u);
  EXPECT_EQ(json["vpot"]["fieller_bounded"], true);
  ASSERT_EQ(json["diagnostics"].size(), 6u);
  const Keys_ point_keys = {"num",
                            "x",
                            "y",
                            "in_fit",
                            "residual",
                            "leverage",
                            "studentized",
                            "external_studentized",
                            "cooks_distance",
                            "bonferroni_p",
                            "vpot_without",
                            "flagged",
                            "prediction_studentized"};
  for (const Json& point : json["diagnostics"]) EXPECT_EQ(Keys(point), point_keys);
  // The rejected point has no leverage and no flag, as it took no part in the fit, but its
  // distance from the line is still given as prediction_studentized. Its keys stay present with
  // null values, so all six entries have the same shape.
  const Json& rejected = json["diagnostics"][3];
  EXPECT_EQ(rejected["in_fit"], false);
  EXPECT_TRUE(rejected["leverage"].is_null() && rejected["flagged"].is_null());
  EXPECT_TRUE(rejected["prediction_studentized"].is_number());
  // All speeds in the table are positive (10 to 60), so only the positive branch has figures. The
  // negative branch and the threshold are null rather than left out.
  EXPECT_EQ(Keys(json["branches"]), (Keys_{"positive", "negative", "velocity", "u", "threshold"}));
  EXPECT_EQ(Keys(json["branches"]["positive"]), (Keys_{"n", "a", "b", "v0", "u_v0"}));
  EXPECT_TRUE(json["branches"]["negative"].is_null());
  EXPECT_TRUE(json["branches"]["threshold"].is_null());
  EXPECT_EQ(Keys(json["rate"]),
            (Keys_{"id_mm", "vpcf", "area_m2", "velocity_source", "mean_velocity_m_h", "q_m3_h",
                   "q_m3_day", "u_q_m3_day", "reynolds", "regime", "warnings"}));
  // Without --branches the rate takes its velocity from VPOT; the run with --branches below
  // expects the other source.
  EXPECT_EQ(json["rate"]["velocity_source"], "vpot");
  EXPECT_EQ(json["rate"]["regime"], "laminar");
  EXPECT_EQ(json["rate"]["warnings"].size(), 1u);
  EXPECT_EQ(ReadFileBytes(table), before);

  // Without --id no rate; without density and viscosity no Reynolds number.
  const Json plain =
      Json::parse(RunZntcli(dir.Path(), {"analyze", dir.Path().string(), "--json"}).out);
  EXPECT_FALSE(plain.contains("rate"));
  // This run gives --id but neither density nor viscosity: the rate is present, while reynolds and
  // regime are null.
  const Json branches = Json::parse(
      RunZntcli(dir.Path(), {"analyze", dir.Path().string(), "--id", "150", "--branches", "--json"})
          .out);
  EXPECT_EQ(branches["rate"]["velocity_source"], "branches");
  EXPECT_TRUE(branches["rate"]["reynolds"].is_null() && branches["rate"]["regime"].is_null());
}

TEST(AnalyzeCommand, TextAndExitCodes) {
  TempDir dir;
  CalculatedTable(dir.Path());
  const ZntcliRun text = RunZntcli(dir.Path(), {"analyze", dir.Path().string()});
  ASSERT_EQ(text.status, 0) << text.err;
  // The interval is not symmetric about the value: 1.44 below 2.57 and 1.54 above it. A plain
  // plus-or-minus band would not give these bounds.
  std::string vpot = "Vпот = 2.57 ± 0.47 (95 %: 1.13 … 4.11)";
  // The program prints numbers with the decimal separator of its run environment, so the expected
  // text is adapted to it. The ellipsis is a single character, not three full stops, and is left
  // alone.
  std::replace(vpot.begin(), vpot.end(), '.', testing::RunDecimalSeparator());
  EXPECT_NE(text.out.find(vpot), std::string::npos) << text.out;
  // The word for the negative branch is expected even though the table has no negative speed.
  EXPECT_NE(text.out.find("Отрицательная"), std::string::npos);

  // Two points are one short of the three that the analysis asks for.
  TempDir few;
  testing::WriteTable(few.Path(), {testing::Point(1, 10, 1), testing::Point(2, 20, 2)});
  // Three points pass the count, so the refusal can only come from their common speed of 10.
  TempDir one_speed;
  testing::WriteTable(one_speed.Path(), {testing::Point(1, 10, 1), testing::Point(2, 10, 2),
                                         testing::Point(3, 10, 3)});
  // One folder serves two cases: analyze must name the bad table, while profile, which needs a
  // depth from the description, must report the damaged ini file.
  TempDir unreadable;
  testing::WriteFileBytes(unreadable.Path() / "zNT.DBF", "not a table");
  testing::WriteFileBytes(unreadable.Path() / "zNT-station.ini", "[Station]\nDepth=deep\n");
  // Exit code 2 stands for a mistake in the command line and 1 for data that cannot be used. A
  // station argument without "=" is taken as a folder, so the one prefixed with "x" is a folder
  // with no recorded depth, and "=" with nothing before it is a malformed station. Two stations at
  // depth 10 are refused as a command line mistake, but a station with too few points is a data
  // error that names its depth.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"analyze", few.Path().string()}, 1, "at least three points"},
      {{"analyze", one_speed.Path().string()}, 1, "one speed"},
      {{"analyze", unreadable.Path().string()}, 1, "zNT.DBF"},
      {{"analyze"}, 2, "expected one FOLDER"},
      {{"analyze", dir.Path().string(), "--density", "1"}, 2, "go together"},
      {{"analyze", dir.Path().string(), "--id", "-5"}, 2, "positive number"},
      {{"analyze", dir.Path().string(), "--vpcf", "0.5"}, 2, "need --id"},
      {{"analyze", dir.Path().string(), "--bogus"}, 2, "unknown option"},
      {{"profile", dir.Path().string()}, 2, "--id"},
      {{"profile", "--id", "150", "x" + dir.Path().string()}, 2, "no depth in its description"},
      {{"profile", "--id", "150", "=" + dir.Path().string()}, 2, "DEPTH=FOLDER or FOLDER"},
      {{"profile", "--id", "150", unreadable.Path().string()}, 1, "zNT-station.ini is damaged"},
      {{"profile", "--id", "150", "10=" + dir.Path().string(), "10=" + dir.Path().string()},
       2,
       "two stations"},
      {{"profile", "--id", "150", "10=" + few.Path().string()}, 1, "station 10"},
  };
  for (const auto& c : cases) {
    const ZntcliRun run = RunZntcli(dir.Path(), c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back();
    // Messages are looked for in the error stream only, and as fragments, so the wording around
    // them may change.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST(AnalyzeCommand, PlotInEachFormatBesideTheSameText) {
  TempDir dir;
  CalculatedTable(dir.Path());
  // The run without a plot gives the reference text; adding --plot must not change a byte of the
  // standard output.
  const ZntcliRun plain = RunZntcli(dir.Path(), {"analyze", dir.Path().string()});
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* name : {"plot.png", "plot.svg", "plot.pdf"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = dir.Path() / name;
    const ZntcliRun run = RunZntcli(
        dir.Path(), {"analyze", dir.Path().string(), "--plot", file.string(), "--size", "400x300"});
#ifndef ZNT_HAVE_SVG
    // Without SVG support the command must fail with a reason and leave no file; the other two
    // formats are still checked in full.
    if (std::string(name) == "plot.svg") {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("cannot write SVG"), std::string::npos) << run.err;
      EXPECT_FALSE(std::filesystem::exists(file));
      continue;
    }
#endif
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, plain.out);
    const std::string bytes = ReadFileBytes(file);
    if (std::string(name) == "plot.png") {
      // The header's width and height, big-endian.
      const auto word = [&](std::size_t at) {
        // Each byte goes through uint8_t first, because char may be signed. The width 400 is
        // stored as 00 00 01 90, and a sign-extended 0x90 would set all the higher bits and spoil
        // the sum 256 + 144.
        return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
               (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]);
      };
      // The second word ends at byte 23, so the size must be known before the header is read.
      ASSERT_GT(bytes.size(), 24u);
      // The three letters follow the first byte of the PNG signature. Width and height stand at
      // offsets 16 and 20, after the 8-byte signature and the 8 bytes of length and type that open
      // the first chunk.
      EXPECT_EQ(bytes.substr(1, 3), "PNG");
      EXPECT_EQ(word(16), 400u);
      EXPECT_EQ(word(20), 300u);
    } else if (std::string(name) == "plot.svg") {
      EXPECT_NE(bytes.find("viewBox=\"0 0 400 300\""), std::string::npos);
      // Finding the label shows that it is written as text and not as outlines. The fragment stops
      // before the decimal separator, so it holds in any locale.
      EXPECT_NE(bytes.find("пот = 2"), std::string::npos);
    } else {
      // Searching backwards from position 0 can match only at the start of the file.
      EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    }
  }
  TempDir few;
  testing::WriteTable(few.Path(), {testing::Point(1, 10, 1), testing::Point(2, 20, 2)});
  // Two of the refusals share this path, one for a bad size and one for too few points; the check
  // after the loop shows that neither left a file there.
  const std::string png = (dir.Path() / "refused.png").string();
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"analyze", dir.Path().string(), "--plot", png, "--size", "400"}, 2, "WIDTHxHEIGHT"},
      {{"analyze", dir.Path().string(), "--plot", (dir.Path() / "p.gif").string()}, 2, ".pdf"},
      {{"analyze", dir.Path().string(), "--plot"}, 2, "needs a value"},
      {{"analyze", few.Path().string(), "--plot", png}, 1, "at least three points"},
  };
  for (const auto& c : cases) {
    const ZntcliRun run = RunZntcli(dir.Path(), c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back();
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(ProfileCommand, CsvJsonAndPlots) {
  TempDir a, b, c, scratch;
  // Three stations: the same points shifted, so that VPOT differs from station to station.
  const auto write = [](const TempDir& dir, double shift) {
    std::vector<MeasurementRecord> records;
    for (int i = 0; i < 5; ++i) {
      const double x = 10.0 * (i + 1);
      // The offsets of half a unit alternate in sign and average -0.1, which leaves the slope at
      // exactly 2. For a shift of 30 the least-squares line is 2X + 59.9, so VPOT is 29.95, close
      // to the shift itself.
      records.push_back(testing::Point(i + 1, x, 2.0 * (x + shift) + (i % 2 ? 0.5 : -0.5)));
    }
    testing::WriteTable(dir.Path(), records);
  };
  write(a, 30);
  write(b, 20);
  write(c, 5);
  // A folder alone stands at the depth its description records.
  testing::WriteFileBytes(c.Path() / "zNT-station.ini", "[Station]\nDepth=1300\n");
  // The stations are given out of order, 1200, 1100 and then 1300 from the description, so that
  // sorting by depth shows in the output.
  const std::vector<std::string> stations = {"1200=" + b.Path().string(),
                                             "1100=" + a.Path().string(), c.Path().string()};
  std::vector<std::string> args = {"profile", "--id", "150"};
  args.insert(args.end(), stations.begin(), stations.end());
  const ZntcliRun csv = RunZntcli(scratch.Path(), args);
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
            "depth,folder,velocity,u,q_m3_day,u_q_m3_day,dq_m3_day,u_dq_m3_day");
  // Four line ends are the heading and three stations, the last line being ended too.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 4);
  // The first "1100," must come directly after the heading's line end, which makes the shallowest
  // station the first row.
  EXPECT_EQ(csv.out.find("1100,"), csv.out.find('\n') + 1);  // sorted by depth

  // The option stays in args, so the plot runs below are made with --json as well.
  args.push_back("--json");
  const Json json = Json::parse(RunZntcli(scratch.Path(), args).out);
  ASSERT_EQ(json.size(), 3u);
  EXPECT_EQ(json[2]["depth"].get<double>(), 1300.0);
  EXPECT_EQ(Keys(json[0]), (Keys_{"depth", "folder", "velocity", "u", "q_m3_day", "u_q_m3_day",
                                  "dq_m3_day", "u_dq_m3_day"}));
  // After sorting, element 0 is station a at depth 1100, with an expected velocity of about 30.
  EXPECT_NEAR(json[0]["velocity"].get<double>(), 30.0, 1.0);
  // The inflow dq is the station's own rate minus that of the next deeper one. The deepest station
  // has nothing below it to subtract, so its dq is null and not 0.
  EXPECT_NEAR(json[0]["dq_m3_day"].get<double>(),
              json[0]["q_m3_day"].get<double>() - json[1]["q_m3_day"].get<double>(), 1e-9);
  EXPECT_TRUE(json[2]["dq_m3_day"].is_null());

  for (const char* name : {"profile.png", "profile.svg"}) {
    // Each pass starts from a fresh copy, otherwise the second run would carry two --plot options.
    std::vector<std::string> plot = args;
    plot.push_back("--plot");
    plot.push_back((scratch.Path() / name).string());
    const ZntcliRun run = RunZntcli(scratch.Path(), plot);
#ifndef ZNT_HAVE_SVG
    if (std::string(name).find(".svg") != std::string::npos) {
      // Built without Qt Svg: refused with a reason, and no file is left.
      EXPECT_NE(run.status, 0);
      EXPECT_NE(run.err.find("without SVG support"), std::string::npos) << run.err;
      EXPECT_FALSE(std::filesystem::exists(scratch.Path() / name));
      continue;
    }
#endif
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = ReadFileBytes(scratch.Path() / name);
    if (std::string(name).find(".png") != std::string::npos) {
      EXPECT_EQ(bytes.substr(1, 3), "PNG");
    } else {
      EXPECT_NE(bytes.find("<svg"), std::string::npos);
      // The depth axis title must be found as UTF-8 text in the file, so it too is not drawn as
      // outlines.
      EXPECT_NE(bytes.find("Глубина, м"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace znt
