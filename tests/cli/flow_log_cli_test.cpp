// zntcli flow-log run as a process: the worked example in every output (the LAS output
// read back by the project's reader), the errors that name the file, and failed runs that
// write nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cli/zntcli_process.h"
#include "las/las_file.h"
#include "las/las_reader.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::ReadFileBytes;
using testing::RunZntcli;
using testing::TempDir;
using testing::WriteFileBytes;
using testing::ZntcliRun;

// Builds the text of a small LAS 2.0 file with the curves DEPT, LSPD and SPIN, in that column
// order. Each line of `rows` is depth, speed, value and must end in a newline; -999.25 stands for
// no value. Only the depth and speed units vary, so a test can provoke a unit error and leave all
// else valid.
std::string Las(const std::string& index_unit, const std::string& speed_unit,
                const std::string& rows) {
  return "~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -999.25 :\n~C\nDEPT." + index_unit + " :\nLSPD." +
         speed_unit + " :\nSPIN.RPS :\n~A\n" + rows;
}

// The four passes of the worked example, written into `folder`.
std::vector<std::string> WorkedExample(const std::filesystem::path& folder) {
  // One string per pass, at speeds near -30, -10, 10 and 30, with depths 0.25 apart. With a step
  // of 0.5 each pass has two rows in each of the two bins, and 1000.5 belongs to the lower one.
  // The last row of the fourth pass has a null speed, so that pass has only three usable samples.
  // The expected numbers in the tests depend on these rows.
  const std::vector<std::string> rows{
      "1000 -30 -0.70\n1000.25 -29 -0.66\n1000.5 -31 -0.71\n1000.75 -30 -0.69\n",
      "1000 -10 0.12\n1000.25 -11 0.09\n1000.5 -10 0.10\n1000.75 -9 0.14\n",
      "1000 10 0.93\n1000.25 10 0.95\n1000.5 11 0.96\n1000.75 10 0.93\n",
      "1000 30 1.72\n1000.25 31 1.77\n1000.5 30 1.71\n1000.75 -999.25 1.74\n",
  };
  std::vector<std::string> files;
  // The order is part of the result: files[3] is pass4.las, the pass with the null speed, and the
  // tests look it up as passes[3].
  for (std::size_t i = 0; i < rows.size(); ++i) {
    files.push_back((folder / ("pass" + std::to_string(i + 1) + ".las")).string());
    WriteFileBytes(files.back(), Las("M", "M/MIN", rows[i]));
  }
  return files;
}

// Puts a whole command line together: the fixed curve names and a step of 0.5, then `options`,
// then the passes. A test that needs another curve, another step or no step has to write its
// arguments out in full.
std::vector<std::string> Arguments(std::vector<std::string> options,
                                   const std::vector<std::string>& files) {
  std::vector<std::string> args{"flow-log", "--speed", "LSPD", "--value", "SPIN", "--step", "0.5"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), files.begin(), files.end());
  return args;
}

// The interval holds two bins of 0.5, and each zone covers just one of them, so a zone's flow rate
// is that of its bin. The flow rates follow from --id in millimetres and --vpcf: 775.1020 m/h *
// 0.83 * pi/4 * (0.062 m)^2 * 24 is about 46.61 m3/d.
const std::vector<std::string> kExampleOptions{"--top",  "1000",        "--base", "1001",
                                               "--id",   "62",          "--vpcf", "0.83",
                                               "--zone", "1000:1000.5", "--zone", "1000.5:1001"};

// The tests compare this set for equality, so a key added to the JSON output fails them just as a
// missing one does.
std::set<std::string> Keys(const nlohmann::json& object) {
  std::set<std::string> keys;
  for (const auto& item : object.items()) keys.insert(item.key());
  return keys;
}

TEST(FlowLogCliTest, JsonOfTheWorkedExample) {
  const TempDir scratch;
  const std::vector<std::string> files = WorkedExample(scratch.Path());
  std::vector<std::string> options = kExampleOptions;
  options.push_back("--json");
  const ZntcliRun run = RunZntcli(scratch.Path(), Arguments(options, files));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json profile = nlohmann::json::parse(run.out);
  EXPECT_EQ(Keys(profile), (std::set<std::string>{"bins", "zones", "contributions", "passes"}));
  ASSERT_EQ(profile["bins"].size(), 2u);
  const nlohmann::json& bin = profile["bins"][1];
  EXPECT_EQ(Keys(bin), (std::set<std::string>{"top", "base", "depth", "n", "a", "b", "vpot", "u",
                                              "r2", "flag", "q", "u_q"}));
  // One point per pass, not per sample: the fourth pass still counts here with its single usable
  // row, 1000.5.
  EXPECT_EQ(bin["n"], 4);
  EXPECT_EQ(bin["flag"], "ok");
  // From a straight line through the four mean points (speed, value) of the bin: (-30.5, -0.70),
  // (-9.5, 0.12), (10.5, 0.945) and (30, 1.71). Its intercept 0.513753 over its slope 0.0399732 is
  // 12.85244 m/min, times 60 is 771.1462 m/h. The tolerance is half a unit of the last decimal
  // given.
  EXPECT_NEAR(bin["vpot"].get<double>(), 771.1462, 5e-5);
  EXPECT_NEAR(bin["u_q"].get<double>(), 0.705856, 5e-7);
  EXPECT_EQ(Keys(profile["zones"][0]),
            (std::set<std::string>{"top", "base", "bins", "vpot", "u", "q", "u_q"}));
  const nlohmann::json& contribution = profile["contributions"][0];
  EXPECT_EQ(Keys(contribution), (std::set<std::string>{"top", "base", "dq", "u", "share"}));
  // The upper zone's flow rate less the lower one's, about 46.6145 - 46.3766. The share below is
  // this difference over the upper zone's rate: 0.237899 / 46.6145 = 0.0051035.
  EXPECT_NEAR(contribution["dq"].get<double>(), 0.237899, 5e-7);
  EXPECT_NEAR(contribution["share"].get<double>(), 0.00510353, 5e-9);
  EXPECT_EQ(Keys(profile["passes"][3]), (std::set<std::string>{"file", "samples", "speed"}));
  EXPECT_EQ(profile["passes"][3]["file"], files[3]);
  // Four rows less the one whose speed is null.
  EXPECT_EQ(profile["passes"][3]["samples"], 3);

  // Without --id the flow rates are null, and so are the contributions.
  const ZntcliRun no_rates =
      RunZntcli(scratch.Path(), Arguments({"--top", "1000", "--base", "1001", "--zone",
                                           "1000:1000.5", "--zone", "1000.5:1001", "--json"},
                                          files));
  ASSERT_EQ(no_rates.status, 0) << no_rates.err;
  const nlohmann::json plain = nlohmann::json::parse(no_rates.out);
  EXPECT_TRUE(plain["bins"][0]["q"].is_null());
  EXPECT_TRUE(plain["bins"][0]["u_q"].is_null());
  // The velocity needs no pipe diameter, so it must still be there when the rates are null.
  EXPECT_FALSE(plain["bins"][0]["vpot"].is_null());
  EXPECT_TRUE(plain["contributions"][0]["dq"].is_null());
}

TEST(FlowLogCliTest, TextTableAndFilesOfTheWorkedExample) {
  const TempDir scratch;
  const std::vector<std::string> files = WorkedExample(scratch.Path());
  const std::filesystem::path las = scratch.Path() / "profile.las";
  const std::filesystem::path csv = scratch.Path() / "profile.csv";
  std::vector<std::string> options = kExampleOptions;
  options.insert(options.end(), {"--las", las.string(), "--csv", csv.string()});
  const ZntcliRun run = RunZntcli(scratch.Path(), Arguments(options, files));
  ASSERT_EQ(run.status, 0) << run.err;
  // Values are rounded to the decimals of their uncertainty, which has two significant digits:
  // 775.1020 becomes 775 ± 13, and 46.6145 becomes 46.61 ± 0.76. The match includes the column
  // spacing, so a change of layout fails here too.
  EXPECT_NE(
      run.out.find("1000.25    4              775 ± 13   0.999869  ok            46.61 ± 0.76"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("0.2 ± 1.0  0.00510353"), std::string::npos) << run.out;

  const LasFile read = ReadLasFile(las);
  EXPECT_EQ(read.major_version, 2);
  ASSERT_EQ(read.rows, 2u);
  std::vector<std::string> mnemonics;
  for (const LasCurve& curve : read.curves) mnemonics.push_back(curve.mnemonic);
  EXPECT_EQ(mnemonics, (std::vector<std::string>{"DEPT", "NPTS", "A", "B", "VPOT", "UVPOT", "R2",
                                                 "QTOT", "UQTOT"}));
  EXPECT_EQ(read.Index().unit, "M");
  // The index holds the middle of each bin, not its top: [1000, 1000.5] gives 1000.25.
  EXPECT_EQ(read.Index().values, (std::vector<double>{1000.25, 1000.75}));
  EXPECT_EQ(read.FindCurve("VPOT")->unit, "M/H");
  EXPECT_EQ(read.FindCurve("QTOT")->unit, "M3/D");
  EXPECT_NEAR(read.FindCurve("VPOT")->values[0], 775.1020, 5e-5);
  EXPECT_NEAR(read.FindCurve("UQTOT")->values[1], 0.705856, 5e-7);
  EXPECT_EQ(read.FindCurve("NPTS")->values[1], 4.0);

  const std::string text = ReadFileBytes(csv);
  // Same columns in the same order as the LAS curves above; lines end in CR LF.
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "DEPT,NPTS,A,B,VPOT,UVPOT,R2,QTOT,UQTOT");
  EXPECT_NE(text.find("\r\n1000.75,4,"), std::string::npos) << text;
}

TEST(FlowLogCliTest, UndefinedValuesAreLasNullAndEmptyCsvCells) {
  const TempDir scratch;
  // Two passes only: every bin is `few`.
  std::vector<std::string> files = WorkedExample(scratch.Path());
  files.resize(2);
  const std::filesystem::path las = scratch.Path() / "few.las";
  const std::filesystem::path csv = scratch.Path() / "few.csv";
  const ZntcliRun run = RunZntcli(
      scratch.Path(),
      Arguments({"--top", "1000", "--base", "1001.2", "--las", las.string(), "--csv", csv.string()},
                files));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("few"), std::string::npos);
  const LasFile read = ReadLasFile(las);
  ASSERT_EQ(read.rows, 3u);
  EXPECT_TRUE(IsAbsentValue(read.FindCurve("VPOT")->values[0]));
  EXPECT_EQ(read.FindCurve("NPTS")->values[0], 2.0);
  // Without --id the flow rate curves are left out altogether, not filled with nulls.
  EXPECT_EQ(read.FindCurve("QTOT"), nullptr);
  // The last bin [1001, 1001.2] is short: the depths are not evenly spaced.
  EXPECT_NE(ReadFileBytes(las).find(" STEP.M           0 "), std::string::npos);
  // The five empty cells are A, B, VPOT, UVPOT and R2. The row ends there because the flow rate
  // columns are missing as well.
  EXPECT_NE(ReadFileBytes(csv).find("\r\n1000.25,2,,,,,\r\n"), std::string::npos)
      << ReadFileBytes(csv);
}

TEST(FlowLogCliTest, PlotInEachFormat) {
  const TempDir scratch;
  const std::vector<std::string> files = WorkedExample(scratch.Path());
  // Each format is recognised by the first bytes of its file. The hex escape ends before the P,
  // which is not a hex digit.
  std::vector<std::pair<std::string, std::string>> formats{{"png", "\x89PNG"}, {"pdf", "%PDF"}};
#ifdef ZNT_HAVE_SVG
  // SVG is expected only in a build that defines the macro; the other two are tested in every
  // build.
  formats.push_back({"svg", "<?xml"});
#endif
  for (const auto& [extension, magic] : formats) {
    const std::filesystem::path plot = scratch.Path() / ("profile." + extension);
    std::vector<std::string> options = kExampleOptions;
    options.insert(options.end(), {"--plot", plot.string()});
    const ZntcliRun run = RunZntcli(scratch.Path(), Arguments(options, files));
    ASSERT_EQ(run.status, 0) << extension << ": " << run.err;
    EXPECT_EQ(ReadFileBytes(plot).substr(0, magic.size()), magic) << extension;
    // The plot comes in addition to the text table and does not replace it.
    EXPECT_NE(run.out.find("775 ± 13"), std::string::npos) << extension;
  }
}

TEST(FlowLogCliTest, ErrorsNameTheFileAndWriteNothing) {
  const TempDir scratch;
  const std::vector<std::string> files = WorkedExample(scratch.Path());
  const std::string feet = (scratch.Path() / "feet.las").string();
  WriteFileBytes(feet, Las("FT", "FT/MIN", "3280 -100 -0.7\n"));
  const std::string odd_speed = (scratch.Path() / "odd speed.las").string();
  WriteFileBytes(odd_speed, Las("M", "CM/S", "1000 -50 -0.7\n"));
  const std::filesystem::path las = scratch.Path() / "never.las";
  // Status 1 is for errors found in the passes or the step, status 2 for a command line that is
  // refused as such. In the 1e-7 case the interval comes from the pass itself: 0.75 / 1e-7 is 7.5
  // million bins, over the limit of one million.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message_part;
  } cases[] = {
      {{"flow-log", "--speed", "CS", "--value", "SPIN", "--step", "0.5", files[0]},
       1,
       files[0] + ": no curve CS (the file has DEPT, LSPD, SPIN)"},
      {Arguments({}, {files[0], feet}), 1,
       feet + ": the index DEPT is in \"FT\", the index of " + files[0] + " in \"M\""},
      {Arguments({}, {files[0], odd_speed}), 1,
       odd_speed + ": the speed curve LSPD is in \"CM/S\", a unit without a known conversion"},
      {{"flow-log", "--speed", "LSPD", "--value", "SPIN", "--step", "0", files[0]},
       1,
       "the step must be a positive number, not 0"},
      {{"flow-log", "--speed", "LSPD", "--value", "SPIN", "--step", "1e-7", files[0]},
       1,
       "bins over [1000, 1000.75], more than 1000000"},
      {{"flow-log", "--speed", "LSPD", "--value", "SPIN", "--step", "0.5", "--las", files[1],
        files[0], files[1]},
       2,
       "--las " + files[1] + " is one of the passes"},
      {Arguments({"--zone", "1001:1000"}, files), 2, "has its top below its base"},
      {Arguments({"--zone", "1000"}, files), 2, "a zone is TOP:BASE"},
      {Arguments({"--vpcf", "0.5"}, files), 2, "--vpcf needs --id"},
      {Arguments({"--plot", "x.bmp"}, files), 2, "--plot writes a .png, .svg or .pdf file"},
      {{"flow-log", "--speed", "LSPD", "--value", "SPIN", files[0]}, 2, "--step D is required"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // The option goes in right after the command name, ahead of the passes. With an output
    // requested, the check below shows that the failed run did not create it.
    if (c.status == 1) args.insert(args.begin() + 1, {"--las", las.string()});
    const ZntcliRun run = RunZntcli(scratch.Path(), args);
    EXPECT_EQ(run.status, c.status) << c.message_part << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message_part), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(las)) << c.message_part;
  }
  // The pass named as the output is untouched.
  EXPECT_EQ(ReadFileBytes(files[1]).substr(0, 3), "~V\n");
}

TEST(FlowLogCliTest, ReaderWarningsGoToStandardErrorWithTheFile) {
  const TempDir scratch;
  std::vector<std::string> files = WorkedExample(scratch.Path());
  // A second SPIN curve: read as SPIN:1, with a warning; the first SPIN is the value.
  WriteFileBytes(files[0],
                 "~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -999.25 :\n~C\nDEPT.M :\n"
                 "LSPD.M/MIN :\nSPIN.RPS :\nSPIN.RPS :\n~A\n1000 -30 -0.70 5\n");
  const ZntcliRun run = RunZntcli(scratch.Path(), Arguments({"--json"}, files));
  ASSERT_EQ(run.status, 0) << run.err;
  // The file name must be part of the warning, since a run reads several passes.
  EXPECT_NE(run.err.find("zntcli flow-log: warning: " + files[0] + ", line "), std::string::npos)
      << run.err;
  // Parsing all of standard output also shows that no warning text got mixed into the JSON. The
  // rewritten first pass has a single row, hence one sample.
  EXPECT_EQ(nlohmann::json::parse(run.out)["passes"][0]["samples"], 1);
}

TEST(FlowLogCliTest, ListedOnceInTheHelp) {
  const TempDir scratch;
  const ZntcliRun run = RunZntcli(scratch.Path(), {"help"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t first = run.out.find("flow-log --speed");
  ASSERT_NE(first, std::string::npos) << run.out;
  // Searching on from just past the first match finds a second listing, if there is one.
  EXPECT_EQ(run.out.find("flow-log --speed", first + 1), std::string::npos) << run.out;
}

}  // namespace
}  // namespace znt
