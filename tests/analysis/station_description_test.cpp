// The station description beside a table: its file read back exactly, the flow-rate inputs
// taken over from the analysis window's former file, and damaged files named, not guessed.
#include "analysis/station_description.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "errors/operator_error.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Sample for the round trip and the base of the damaged copies further down. Its texts hold what a
// line-based file could lose: Cyrillic letters, a backslash, a tab, blanks at both ends and line
// breaks.
StationDescription FullStation() {
  StationDescription station;
  station.well = "112-бис";
  station.field = "Самотлорское \\ восток";
  station.depth_m = 1500.25;
  station.survey_date = "03.01.2027";
  station.engineer = " Иванов\tИ. И. ";  // blanks at both ends and a tab stay
  station.value_unit = "об/с";
  // Written raw, this note would break into three lines, and the last one, "#3=x", would read back
  // as a comment. The CR, the LF and the control byte 0x01 must each survive as well.
  station.note = "первая строка\r\nвторая; [не раздел]\n#3=x\x01";
  station.pipe_id_mm = 62.0;
  station.vpcf = 0.83;
  station.density_kg_m3 = 1012.5;
  station.viscosity_mpa_s = 0.1;
  station.two_branches = true;
  return station;
}

TEST(StationDescription, WrittenDescriptionReadsBackExactly) {
  TempDir folder;
  // The default description is the empty case: an unset optional such as the depth has to come
  // back unset, not as 0.
  const std::vector<StationDescription> cases = {FullStation(), StationDescription{}};
  for (const StationDescription& station : cases) {
    WriteStation(folder.Path(), station);
    // Both cases go into the same folder, so the second write also replaces a full file with an
    // empty description; anything left over from the first would break the equality.
    EXPECT_EQ(ReadStation(folder.Path()), station);
  }
  // The file is text an engineer can read: UTF-8 as typed, numbers with a full stop.
  WriteStation(folder.Path(), FullStation());
  const std::string bytes = ReadFileBytes(StationFile(folder.Path()));
  EXPECT_NE(bytes.find("Unit=об/с\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("Depth=1500.25\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("Branches=true\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "zNT.DBF"));
}

TEST(StationDescription, HandEditedFileIsRead) {
  TempDir folder;
  // One file gathers what an editor may leave: a byte order mark before the first comment, LF and
  // CRLF mixed, blanks around the section name, keys and values, other letter case and an unknown
  // key. None of it may raise an error.
  WriteFileBytes(StationFile(folder.Path()),
                 "\xEF\xBB\xBF; edited by hand\n"
                 "  [ station ]  \r\n"
                 "well =  7  \n"
                 "WELL=second one does not count\n"
                 "Colour=blue\n"
                 "# a comment\n"
                 "[RATE]\n"
                 "id = 1e2\n"
                 "branches=0\n");
  const StationDescription station = ReadStation(folder.Path());
  // Keys are matched without regard to case, so "well" and "WELL" are the same key and the first
  // one counts; the blanks around 7 are dropped.
  EXPECT_EQ(station.well, "7");
  // The exponent form is accepted: 1e2 gives 100.
  EXPECT_EQ(station.pipe_id_mm, 100.0);
  EXPECT_FALSE(station.two_branches);
  // A key that is absent leaves its optional empty.
  EXPECT_FALSE(station.depth_m);
}

TEST(StationDescription, FormerAnalysisFileGivesThePipeInputs) {
  TempDir folder;
  // With neither the description nor the former file in the folder, the result is a default
  // description and no error.
  EXPECT_EQ(ReadStation(folder.Path()), StationDescription{});
  // As the analysis window's settings file held them, a typed value that is no number too.
  WriteFileBytes(OldAnalysisFile(folder.Path()),
                 "[Rate]\nBranches=true\nDensity=\nID=150\nVPCF=\"0.5\"\nViscosity=abc\n");
  // The empty Density and the "abc" of Viscosity stay unset without an error, while the quotes
  // around 0.5 are stripped. The description file itself is stricter: there a value that is not a
  // number is refused.
  StationDescription expected;
  expected.pipe_id_mm = 150.0;
  expected.vpcf = 0.5;
  expected.two_branches = true;
  EXPECT_EQ(ReadStation(folder.Path()), expected);
  // Once the description is written, it alone counts.
  StationDescription written;
  // This description sets no pipe inputs, although the former file in the folder still says
  // ID=150. Equality after reading therefore shows that nothing is merged from that file.
  written.well = "5";
  WriteStation(folder.Path(), written);
  EXPECT_EQ(ReadStation(folder.Path()), written);
}

TEST(StationDescription, DamagedFileIsNamedWithWhatIsWrong) {
  struct Case {
    const char* name;
    std::string content;
    const char* english_part;
    const char* russian_part;
  };
  // Lines are counted from 1 and keys are reported in capitals. A raw 0xC1 byte fails for the
  // whole file, but the escape \xC1 is plain ASCII there and fails only once decoded, so that
  // message names the line and the key. The last content exceeds the limit by 16 bytes: 10 for the
  // section line, 5 for "Note=" and 1 for the final line feed.
  const std::vector<Case> cases = {
      {"not UTF-8", "[Station]\nWell=\xC1\xEB\n", "not UTF-8", "не текст UTF-8"},
      {"no equals", "[Station]\nWell 112\n", "line 2: neither", "строка 2: не раздел"},
      {"open section", "[Station\n", "line 1: a section", "строка 1: имя раздела"},
      {"comma", "[Station]\nWell=1\nDepth=1500,5\n", "line 3: DEPTH \"1500,5\" is not a number",
       "строка 3: DEPTH «1500,5» — не число"},
      {"escape", "[Station]\nNote=a\\qb\n", "line 2: NOTE is not a valid text", "строка 2: NOTE"},
      {"escaped byte", "[Station]\nNote=\\xC1\n", "line 2: NOTE", "строка 2: NOTE"},
      {"cut escape", "[Station]\nNote=\\x4\n", "line 2: NOTE", "строка 2: NOTE"},
      {"flag", "[Rate]\nBranches=yes\n", "line 2: BRANCHES", "строка 2: BRANCHES"},
      {"too long", "[Station]\nNote=" + std::string(kMaxStationFileBytes, 'a') + "\n",
       "longer than 64 KiB", "длиннее 64 КиБ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's file from reaching the next.
    TempDir folder;
    const std::string file = StationFile(folder.Path()).u8string();
    WriteFileBytes(StationFile(folder.Path()), c.content);
    try {
      ReadStation(folder.Path());
      // ADD_FAILURE notes the failure and lets the loop go on, so one case read without an error
      // does not hide the others.
      ADD_FAILURE() << "read without an error";
    } catch (const OperatorError& error) {
      const std::string english = error.what();
      EXPECT_NE(english.find(file), std::string::npos) << english;
      EXPECT_NE(english.find(c.english_part), std::string::npos) << english;
      EXPECT_NE(error.Russian().find("Описание станции " + file + " повреждено"), std::string::npos)
          << error.Russian();
      EXPECT_NE(error.Russian().find(c.russian_part), std::string::npos) << error.Russian();
    }
  }
}

TEST(StationDescription, UnreadableOrUnwritableFileIsAnError) {
  TempDir folder;
  // A folder under the file's name can be neither read as text nor replaced by a file, whatever
  // rights the test runs with. It also separates a file that is absent, which gives defaults, from
  // one that cannot be read.
  std::filesystem::create_directory(StationFile(folder.Path()));
  EXPECT_THROW(ReadStation(folder.Path()), OperatorError);
  EXPECT_THROW(WriteStation(folder.Path(), FullStation()), OperatorError);
  try {
    // The target folder is not created on the way: writing into it fails, and the error names the
    // path.
    WriteStation(folder.Path() / "missing", FullStation());
    ADD_FAILURE() << "written into a missing folder";
  } catch (const OperatorError& error) {
    EXPECT_NE(error.Russian().find("Не удаётся записать описание станции"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos);
  }
}

TEST(StationDescription, WhatCannotBeWrittenLeavesTheOldFile) {
  TempDir folder;
  WriteStation(folder.Path(), FullStation());
  const std::string before = ReadFileBytes(StationFile(folder.Path()));
  StationDescription bad_text = FullStation();
  // The byte 0xFF cannot occur in UTF-8, so this text has no valid form in the file.
  bad_text.well = "\xFF";
  StationDescription bad_number = FullStation();
  bad_number.depth_m = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(WriteStation(folder.Path(), bad_text), OperatorError);
  EXPECT_THROW(WriteStation(folder.Path(), bad_number), OperatorError);
  // Comparing the bytes shows that neither refused write emptied the file or replaced part of it.
  EXPECT_EQ(ReadFileBytes(StationFile(folder.Path())), before);
}

TEST(StationDescription, CaptionNamesWellAndDepth) {
  struct Case {
    const char* well;
    std::optional<double> depth;
    char separator;
    const char* caption;
  };
  // A whole depth is shown without decimals, so 1500.0 gives "1500". A well name of blanks counts
  // as none, and in " 7\nА " the ends are trimmed and the line break becomes a space.
  const std::vector<Case> cases = {
      {"112", 1500.0, ',', "Скв. 112, 1500 м"},
      {"112", std::nullopt, ',', "Скв. 112"},
      {"", 1500.5, ',', "1500,5 м"},
      {" \t", 1500.5, '.', "1500.5 м"},
      {"", std::nullopt, ',', ""},
      {" 7\nА ", std::nullopt, ',', "Скв. 7 А"},
  };
  for (const Case& c : cases) {
    StationDescription station;
    station.well = c.well;
    station.depth_m = c.depth;
    // The field is set in each case, even where the expected caption is empty, to show that it
    // does not enter the caption.
    station.field = "не в заголовке";
    EXPECT_EQ(StationCaption(station, c.separator), c.caption);
  }
  StationDescription station;
  station.depth_m = 2.5;
  // Without a second argument the decimal separator is a comma.
  EXPECT_EQ(StationCaption(station), "2,5 м");
}

}  // namespace
}  // namespace znt
