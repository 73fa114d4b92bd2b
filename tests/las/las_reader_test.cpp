// The LAS reader on the published example files, on the forms real files take, and on
// malformed files, each of which must fail with a message naming the line and what was
// expected.
#include "las/las_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "las/las_error.h"
#include "las/las_file.h"
#include "las/las_text.h"
#include "support/test_support.h"

namespace znt {
namespace {

// ZNT_SOURCE_DIR comes from the build, so the example files are looked up in the source tree and
// need no copying next to the test program.
const std::filesystem::path kData = std::filesystem::path(ZNT_SOURCE_DIR) / "tests/las/data";

// One spot check in an example file. The row counts from zero, so {"DEPT", 2, 1669.75} asks for
// the third row.
struct ValueCheck {
  const char* curve;
  std::size_t row;
  double value;  // NaN: absent
};

// What one example file must read as. The version is compared as the text in the file, not as a
// number, which is why sample_wrapped.las expects "1.20" where the other 1.2 files expect "1.2".
struct ExampleFile {
  // Serves both as the file name under kData and, with its dots replaced, as the test's name, so
  // two entries may not share it.
  const char* name;
  const char* version;
  bool wrap;
  std::size_t rows;
  std::size_t curves;
  const char* index;
  const char* index_unit;
  // May be empty, as for sample_3.0.las, which has curves but no rows to check.
  std::vector<ValueCheck> values;
};

// NaN compares unequal even to itself, so this marker can't be checked with EXPECT_EQ. The test
// looks for it with std::isnan and then asks IsAbsentValue about the value read.
const double kAbsent = std::nan("");

class ExampleFileTest : public ::testing::TestWithParam<ExampleFile> {};

// Checks the file as a whole first and single values after. The ASSERT lines stand before the code
// that relies on them: an optional is tested before it is dereferenced, a curve pointer before it
// is used and a row before it indexes the values.
TEST_P(ExampleFileTest, ReadsCurvesAndValues) {
  const ExampleFile& example = GetParam();
  const LasFile las = ReadLasFile(kData / example.name);
  EXPECT_EQ(las.version, example.version);
  EXPECT_EQ(las.wrap, example.wrap);
  ASSERT_TRUE(las.null_value.has_value());
  EXPECT_EQ(*las.null_value, -999.25);
  EXPECT_EQ(las.rows, example.rows);
  ASSERT_EQ(las.curves.size(), example.curves);
  EXPECT_EQ(las.Index().mnemonic, example.index);
  EXPECT_EQ(las.Index().unit, example.index_unit);
  // Every curve has one value per row, text curves included: CDES in sample_3.0_full.las is a text
  // column, and its rows hold absent values instead of being left out.
  for (const LasCurve& curve : las.curves) EXPECT_EQ(curve.values.size(), las.rows);
  for (const ValueCheck& check : example.values) {
    const LasCurve* curve = las.FindCurve(check.curve);
    ASSERT_NE(curve, nullptr) << check.curve;
    ASSERT_LT(check.row, curve->values.size()) << check.curve;
    if (std::isnan(check.value)) {
      EXPECT_TRUE(IsAbsentValue(curve->values[check.row])) << check.curve << " row " << check.row;
    } else {
      EXPECT_EQ(curve->values[check.row], check.value) << check.curve << " row " << check.row;
    }
  }
  // Expected of each example, so a file with a byte outside ASCII doesn't belong in this list; the
  // encodings have their own test below.
  EXPECT_EQ(las.encoding, LasEncoding::kAscii);
}

INSTANTIATE_TEST_SUITE_P(
    Published, ExampleFileTest,
    ::testing::Values(
        ExampleFile{"sample.las",
                    "1.2",
                    false,
                    3,
                    8,
                    "DEPT",
                    "M",
                    {{"DEPT", 2, 1669.75}, {"DT", 0, 123.45}, {"ILD", 2, 105.6}}},
        ExampleFile{"sample_minimal.las",
                    "1.2",
                    false,
                    2,
                    8,
                    "DEPT",
                    "M",
                    {{"DEPT", 1, 634.875}, {"RHOB", 0, 2256.0}, {"SP", 1, 123.4}}},
        ExampleFile{"sample_wrapped.las",
                    "1.20",
                    true,
                    5,
                    36,
                    "DEPT",
                    "M",
                    {{"DT", 0, kAbsent},
                     {"RHOB", 1, 2712.6460},
                     {"GR", 4, 98.1214},
                     {"GRC", 4, 94.2670},
                     {"LSWB", 4, 0.0},
                     {"DEPT", 4, 909.5}}},
        ExampleFile{"sample_2.0.las",
                    "2.0",
                    false,
                    3,
                    8,
                    "DEPT",
                    "M",
                    {{"RHOB", 1, 2550.0}, {"NPHI", 2, 0.45}}},
        ExampleFile{"sample_2.0_minimal.las",
                    "2.0",
                    false,
                    2,
                    8,
                    "DEPT",
                    "M",
                    {{"ILD", 0, 3.6660}, {"NPHI", 1, 0.4033}}},
        ExampleFile{
            "sample_2.0_wrapped.las",
            "2.0",
            true,
            2,
            36,
            "DEPT",
            "M",
            {{"DEPT", 1, 909.875}, {"DT", 1, kAbsent}, {"PHIE", 1, 0.1456}, {"LSWB", 1, 0.0}}},
        ExampleFile{"sample_2.0_based.las",
                    "2.0",
                    false,
                    6,
                    3,
                    "ETIM",
                    "S",
                    {{"ETIM", 5, 1.5}, {"BSG1", 2, 16564.2421}, {"BFR1", 4, 0.2125}}},
        // The 3.0 example defines its curves but holds no log data.
        ExampleFile{"sample_3.0.las", "3.0", false, 0, 15, "DEPT", "M", {}},
        ExampleFile{
            "sample_3.0_full.las",
            "3.0",
            false,
            3,
            15,
            "DEPT",
            "M",
            {{"YME", 0, 1.45e12}, {"CDES", 1, kAbsent}, {"NMR[5]", 2, 17.0}, {"ILD", 1, 105.6}}}),
    [](const auto& test) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so the dots
      // must go: "sample_2.0_based.las" becomes "sample_2_0_based_las".
      std::string name = test.param.name;
      for (char& c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

// Returns a reference into las, so the LasFile must outlive it; don't pass a temporary. The first
// section of that name wins. A missing one throws, which GoogleTest reports as a failure of the
// running test, so callers needn't check.
const LasSection& SectionNamed(const LasFile& las, const std::string& name) {
  for (const LasSection& section : las.sections) {
    if (section.name == name) return section;
  }
  throw std::runtime_error("no section " + name);
}

// Covers the parts of a header line: mnemonic, unit, value and description, and for curves the API
// code, which stands where other sections have the value. Lines of the ~O section have no such
// parts; each is kept whole as the value of one item.
TEST(LasHeaderTest, ItemsKeepTheirPartsInFileOrder) {
  const LasFile las = ReadLasFile(kData / "sample_2.0.las");
  const LasSection& well = SectionNamed(las, "Well");
  ASSERT_EQ(well.items.size(), 12u);
  EXPECT_EQ(well.items[4].mnemonic, "COMP");
  EXPECT_EQ(well.items[4].value, "ANY OIL COMPANY INC.");
  EXPECT_EQ(well.items[4].description, "COMPANY");
  EXPECT_EQ(well.items[0].unit, "M");
  const LasSection& parameters = SectionNamed(las, "Parameter");
  EXPECT_EQ(parameters.items[0].mnemonic, "MUD");
  EXPECT_EQ(parameters.items[0].value, "GEL CHEM");
  EXPECT_EQ(las.curves[1].api_code, "60 520 32 00");
  EXPECT_EQ(las.curves[1].description, "2  SONIC TRANSIT TIME");
  ASSERT_EQ(SectionNamed(las, "Other").items.size(), 2u);
  EXPECT_EQ(SectionNamed(las, "Other").items[1].value,
            "between 625 metres and 615 metres to be invalid.");
}

// In the ~W section of LAS 1.2 the description stands left of the colon and the information right
// of it, the reverse of LAS 2.0. The reader therefore has to know the version before it can assign
// the two, and the same item checks as in the 2.0 test must hold here.
TEST(LasHeaderTest, Las12WellInformationIsRightOfTheColon) {
  const LasFile las = ReadLasFile(kData / "sample.las");
  const LasSection& well = SectionNamed(las, "Well");
  EXPECT_EQ(well.items[0].mnemonic, "STRT");
  EXPECT_EQ(well.items[0].value, "1670.000000");
  EXPECT_EQ(well.items[4].mnemonic, "COMP");
  EXPECT_EQ(well.items[4].value, "# ANY OIL COMPANY LTD.");  // a '#' inside a line is text
  EXPECT_EQ(well.items[4].description, "COMPANY");
  // The tabs in the DT line are blanks.
  EXPECT_EQ(las.curves[1].unit, "US/M");
  // The information may hold colons of its own.
  const LasFile timed = ParseLasText(
      "~V\nVERS. 1.2 :\nWRAP. NO :\n~W\nDATE.   LOG DATE: 25-DEC-1988 10:30:15\n"
      "~C\nDEPT.M :\n~A\n1\n",
      "timed.las");
  // The first colon divides the line, leaving "LOG DATE" as the description and the whole time in
  // the value. Dividing at the last colon would leave only "15" as the value.
  EXPECT_EQ(SectionNamed(timed, "Well").items[0].value, "25-DEC-1988 10:30:15");
  EXPECT_EQ(SectionNamed(timed, "Well").items[0].description, "LOG DATE");
}

// A 3.0 file may hold further sections with definitions and data of their own. Only the log data
// becomes curves; the rest stays available through the sections, as text.
TEST(LasHeaderTest, Las30KeepsItsOtherSectionsAsHeaderItems) {
  const LasFile las = ReadLasFile(kData / "sample_3.0_full.las");
  EXPECT_EQ(las.delimiter, ',');
  EXPECT_TRUE(las.FindCurve("CDES")->text);
  const LasSection& definition = SectionNamed(las, "Drilling_Definition");
  EXPECT_EQ(definition.items[3].mnemonic, "ROP");
  EXPECT_EQ(definition.items[3].unit, "ft/hr");
  const LasSection& core = SectionNamed(las, "Core[1]");
  // The name stops before the bar, while the title keeps the rest of the section line, so the link
  // to the definition section isn't lost.
  EXPECT_EQ(core.title, "Core[1] | Core_Definition");
  ASSERT_EQ(core.items.size(), 3u);
  // A data row of such a section is one item: its commas don't divide it, and with no mnemonic to
  // find it by, it is reached by its position.
  EXPECT_EQ(core.items[1].value, "551.20,554.90,Long broken hunk of rock");
  EXPECT_EQ(core.items[1].mnemonic, "");
}

// A small file around a data section and header lines given by each case.
std::string Las(const std::string& version_lines, const std::string& well_lines,
                const std::string& curve_lines, const std::string& data) {
  return "~Version\n" + version_lines + "~Well\n" + well_lines + "~Curve\n" + curve_lines + "~A\n" +
         data;
}

// This and the next two constants are part of that count: a line added to one of them moves the
// expected lines of the cases that use it.
const std::string kV20 = "VERS. 2.0 :\nWRAP. NO :\n";
const std::string kNull = "NULL. -999.25 :\n";
const std::string kTwoCurves = "DEPT.M :\nSPD.M/MIN : speed\n";

// One text holds many variations at once: lower-case section letters, CRLF ends, tabs, blanks
// around the mnemonic, an ~other section between curves and data, and the 0x1A byte with which DOS
// programs marked the end of a text.
TEST(LasFormsTest, CommentsBlanksTabsLineEndsAndEndMark) {
  const std::string text =
      "# a comment before everything\r\n\r\n~v information\r\n\tVERS.\t2.0\t:\r\n"
      "WRAP. NO :\r\n#\r\n~w\r\nNULL.  -9999.0 : other null\r\n\r\n~c\r\n# comment\r\n"
      "DEPT .M : depth\r\n SPD .M/MIN:\r\n~other\r\nfree text\r\n~a\r\n"
      "1.0\t-9999\r\n\r\n# comment inside the data\r\n2.0  -9999.000\r\n3.0 +4.5\r\n\x1A";
  const LasFile las = ParseLasText(text, "forms.las");
  EXPECT_EQ(las.null_value, -9999.0);
  // The blank line, the comment and the end mark inside the data make no rows, and they don't
  // count as rows with too few values either.
  ASSERT_EQ(las.rows, 3u);
  // The header writes the NULL as -9999.0 and the rows as -9999 and -9999.000. All are compared as
  // numbers, so both rows are absent.
  EXPECT_TRUE(IsAbsentValue(las.curves[1].values[0]));
  EXPECT_TRUE(IsAbsentValue(las.curves[1].values[1]));
  EXPECT_EQ(las.curves[1].values[2], 4.5);
  EXPECT_EQ(las.curves[1].unit, "M/MIN");
  EXPECT_EQ(las.Index().values[2], 3.0);
}

// Old Macintosh editors end lines with a lone CR; such a file, read in pieces, gives the
// same rows and the same line numbers in errors as its LF twin.
TEST(LasFormsTest, LoneCrEndsLines) {
  std::string text = Las(kV20, kNull, kTwoCurves, "");
  // The rows come to about 1.7 million bytes, more than one of the reader's 1 MiB pieces, so a
  // piece ends somewhere among the rows and a lone CR has to work there too.
  for (int row = 0; row < 150000; ++row) text += std::to_string(row) + " 1.25\n";
  std::string cr_text = text;
  for (char& c : cr_text) c = c == '\n' ? '\r' : c;
  const testing::TempDir folder;
  testing::WriteFileBytes(folder.Path() / "mac.las", cr_text);
  const LasFile las = ReadLasFile(folder.Path() / "mac.las");
  EXPECT_EQ(las.version, "2.0");
  ASSERT_EQ(las.rows, 150000u);
  EXPECT_EQ(las.Index().values.back(), 149999.0);
  EXPECT_EQ(las.curves[1].values.back(), 1.25);
  try {
    (void)ParseLasText(cr_text + "7\r", "mac.las");
    ADD_FAILURE() << "a short row was read";
  } catch (const LasError& error) {
    EXPECT_EQ(error.Line(), 150010u) << error.what();
  }
}

TEST(LasFormsTest, NullEqualsEveryWritingOfItsValueInTheIndexToo) {
  const LasFile las = ParseLasText(
      Las(kV20, kNull, kTwoCurves, "-999.25 -999.2500\n1 -999.250\n2 -999.24\n"), "null.las");
  EXPECT_TRUE(IsAbsentValue(las.Index().values[0]));
  EXPECT_TRUE(IsAbsentValue(las.curves[1].values[0]));
  EXPECT_TRUE(IsAbsentValue(las.curves[1].values[1]));
  // The comparison with the NULL has no tolerance: -999.24 is close to -999.25 but remains a
  // measured value.
  EXPECT_EQ(las.curves[1].values[2], -999.24);
}

// The usual -999.25 has no meaning of its own. Only a NULL line in the file makes it absent.
TEST(LasFormsTest, WithoutNullEveryValueIsPresent) {
  const LasFile las = ParseLasText(Las(kV20, "", kTwoCurves, "1 -999.25\n"), "no-null.las");
  EXPECT_FALSE(las.null_value.has_value());
  EXPECT_EQ(las.curves[1].values[0], -999.25);
}

// The encoding is decided for the whole file, not per line: one sequence that isn't valid UTF-8
// makes all of it Windows-1251. Values come back as the bytes of the file, so whoever shows them
// has to convert them according to the encoding field.
TEST(LasFormsTest, EncodingIsDetectedAndTheBytesKept) {
  const std::string cp1251_company = testing::Cp("ООО Каротаж");
  const LasFile cp = ParseLasText(
      Las(kV20, "COMP. " + cp1251_company + " : компания\n", kTwoCurves, "1 2\n"), "cp.las");
  // "компания" is UTF-8 here, but the company's bytes are not: the file is Windows-1251.
  EXPECT_EQ(cp.encoding, LasEncoding::kWindows1251);
  EXPECT_EQ(cp.sections[1].items[0].value, cp1251_company);
  const LasFile utf8 =
      ParseLasText(Las(kV20, "COMP. ООО Каротаж : компания\n", kTwoCurves, "1 2\n"), "u.las");
  EXPECT_EQ(utf8.encoding, LasEncoding::kUtf8);
  EXPECT_EQ(utf8.sections[1].items[0].value, "ООО Каротаж");
  const LasFile marked = ParseLasText("\xEF\xBB\xBF" + Las(kV20, "", kTwoCurves, "1 2\n"), "m");
  // Apart from the mark this text is plain ASCII, so the mark alone decides the encoding. It must
  // also be dropped before the first line is read, or "~Version" would not begin with its tilde.
  EXPECT_EQ(marked.encoding, LasEncoding::kUtf8);
  EXPECT_EQ(marked.version, "2.0");
}

TEST(LasFormsTest, WrappedRowsSpanLines) {
  const LasFile las =
      ParseLasText(Las("VERS. 2.0 :\nWRAP. YES :\n", kNull, "DEPT.M :\nA. :\nB. :\nC. :\n",
                       "10.0\n1 2\n3\n11.0\n4\n5 6\n"),
                   "wrapped.las");
  // A wrapped row starts with its index alone on a line and takes values from the following lines
  // until each of the four curves has one. The first row is 10.0, then 1 and 2, then 3; the second
  // is 11.0, then 4, then 5 and 6. How the values are spread over the lines makes no difference.
  ASSERT_EQ(las.rows, 2u);
  EXPECT_EQ(las.curves[3].values[0], 3.0);
  EXPECT_EQ(las.curves[1].values[1], 4.0);
  EXPECT_EQ(las.curves[3].values[1], 6.0);
}

TEST(LasFormsTest, Las30TabAndQuotedTexts) {
  const LasFile las = ParseLasText(
      "~Version\nVERS. 3.0 :\nWRAP. NO :\nDLM. TAB :\n~Well\nNULL. -1 :\n~Log_Definition\n"
      "DEPT.M :\nNOTE. : note {S}\nSPD.M/S :\n~Log_Data | Log_Definition\n"
      "1.5\t\"a\tb\"\t2\n2.5\t plain text \t-1\n",
      "v3.las");
  // The tab inside the quotes belongs to the text. Were it a delimiter, the first row would have
  // four values for three curves and be refused.
  ASSERT_EQ(las.rows, 2u);
  EXPECT_EQ(las.curves[2].values[0], 2.0);
  EXPECT_TRUE(IsAbsentValue(las.curves[2].values[1]));
  // NOTE is marked {S}, a text column. Its texts aren't checked as numbers, and its entry in
  // values is absent.
  EXPECT_TRUE(IsAbsentValue(las.curves[1].values[0]));
}

TEST(LasFormsTest, FileReadInPiecesEqualsTheTextInMemory) {
  // Rows long enough that lines cross the reader's 1 MiB pieces, and one line longer than
  // a piece in the ~O section.
  std::string text = Las(kV20, kNull, kTwoCurves, "");
  // Placed before ~A, so the long line passes through the reader ahead of the rows. At 3 MiB it
  // spans several pieces and yet is far below the 16 MiB limit for a line.
  text.insert(text.find("~A"), "~O\n" + std::string(3u << 20, 'x') + "\n");
  for (int row = 0; row < 200000; ++row) {
    text +=
        std::to_string(row) + ".5 " + std::to_string(row % 7 == 0 ? -999.25 : row * 0.25) + "\r\n";
  }
  const testing::TempDir folder;
  testing::WriteFileBytes(folder.Path() / "big.las", text);
  const LasFile from_file = ReadLasFile(folder.Path() / "big.las");
  const LasFile from_memory = ParseLasText(text, "big.las");
  ASSERT_EQ(from_file.rows, 200000u);
  ASSERT_EQ(from_memory.rows, from_file.rows);
  for (std::size_t c = 0; c < 2; ++c) {
    for (std::size_t row = 0; row < from_file.rows; ++row) {
      const double a = from_file.curves[c].values[row];
      const double b = from_memory.curves[c].values[row];
      // Rows divisible by seven hold the NULL. Absent values are matched by IsAbsentValue because
      // a plain comparison would fail for NaN.
      ASSERT_TRUE(a == b || (IsAbsentValue(a) && IsAbsentValue(b))) << row;
    }
  }
  // The data section isn't kept among the sections, so ~O is the last one although ~A follows it
  // in the file.
  EXPECT_EQ(from_file.sections.back().items[0].value.size(), 3u << 20);
}

// A file without line ends is refused at its first line, not held whole.
TEST(LasFormsTest, FileWithoutLineEndsIsRefused) {
  const testing::TempDir folder;
  // 40 MiB without a line end is well over the 16 MiB limit for one line, so the error must come
  // before the end of the file is reached.
  testing::WriteFileBytes(folder.Path() / "flat.las", "~V " + std::string(40u << 20, '1'));
  try {
    (void)ReadLasFile(folder.Path() / "flat.las");
    ADD_FAILURE() << "read without an error";
  } catch (const LasError& error) {
    EXPECT_NE(std::string(error.what()).find("flat.las, line 1: a line longer than 16 MiB"),
              std::string::npos)
        << error.what();
  }
}

// Files from the field that are not quite to the standard: read, with a warning naming the
// line of each thing read in place of the standard's form.
struct TolerantCase {
  // Becomes the test's name unchanged, so it may hold only letters, digits and underscores and
  // must be unique in the list.
  const char* what;
  std::string text;
  std::vector<std::string> curves;  // mnemonics as read
  std::size_t rows;
  // The count and order must match exactly, so a case also proves that nothing else was warned
  // about. An empty list, as in NullInTheIndex, means the form is accepted silently.
  std::vector<std::pair<std::size_t, std::string>> warnings;  // line, part of the English text
};

class TolerantTest : public ::testing::TestWithParam<TolerantCase> {};

// Whatever was tolerated, the result keeps the same shape as for a correct file, with all curves
// as long as the row count. The warnings are compared by position, so their number is asserted
// before the loop indexes both lists.
TEST_P(TolerantTest, ReadsWithWarnings) {
  const TolerantCase& tolerant = GetParam();
  const LasFile las = ParseLasText(tolerant.text, "field.las");
  std::vector<std::string> curves;
  for (const LasCurve& curve : las.curves) curves.push_back(curve.mnemonic);
  EXPECT_EQ(curves, tolerant.curves);
  EXPECT_EQ(las.rows, tolerant.rows);
  for (const LasCurve& curve : las.curves) EXPECT_EQ(curve.values.size(), las.rows);
  ASSERT_EQ(las.warnings.size(), tolerant.warnings.size());
  for (std::size_t i = 0; i < las.warnings.size(); ++i) {
    EXPECT_EQ(las.warnings[i].line, tolerant.warnings[i].first) << las.warnings[i].english;
    EXPECT_NE(las.warnings[i].english.find(tolerant.warnings[i].second), std::string::npos)
        << las.warnings[i].english;
    EXPECT_FALSE(las.warnings[i].russian.empty());
  }
}

// The common beginning of a message; a case adds the section's name and as much of the ending as
// it wants to check.
const std::string kKeptAsText = "\"MNEMONIC.UNIT VALUE : DESCRIPTION\" in the ~";
const std::vector<std::string> kDeptSpd{"DEPT", "SPD"};

INSTANTIATE_TEST_SUITE_P(
    Files, TolerantTest,
    ::testing::Values(
        TolerantCase{"WellLineWithoutDelimiters",
                     Las(kV20, "NULL -999.25\nWell 112 logged twice\n", kTwoCurves, "1 2\n"),
                     kDeptSpd,
                     1,
                     {{5, kKeptAsText + "Well section: kept as text"}, {6, kKeptAsText + "Well"}}},
        TolerantCase{"ParameterFreeTextAndDashes",
                     Las(kV20, "", kTwoCurves, "1 2\n").insert(0, "~P\n--------\nRun 2 : repeat\n"),
                     kDeptSpd,
                     1,
                     {{2, kKeptAsText + "Parameter section"}, {3, kKeptAsText + "Parameter"}}},
        TolerantCase{"HeaderLineWithoutColon",
                     Las(kV20, "STRT.M 1500\n", "DEPT.M\nSPD.M/MIN : speed\n", "1 2\n"),
                     kDeptSpd,
                     1,
                     {{5, "a line without the colon"}, {7, "a line without the colon"}}},
        TolerantCase{
            "CurveLinesThatNameNoCurve",
            Las(kV20, "", "------------------\nDEPT.M :\nCurves of pass 2\nSPD.M/MIN :\n", "1 2\n"),
            kDeptSpd,
            1,
            {{6, "names no curve: skipped"}, {8, "names no curve: skipped"}}},
        TolerantCase{
            "CurvesWithoutMnemonic",
            Las(kV20, "", "DEPT.M :\n  .OHMM  : 5 RXO RESISTIVITY\n..OHMM : RXO 2\n", "1 2 3\n"),
            {"DEPT", "UNKNOWN", "UNKNOWN:1"},
            1,
            {{7, "a curve without a mnemonic: read as UNKNOWN"}, {8, "read as UNKNOWN:1"}}},
        TolerantCase{"RepeatedMnemonics",
                     Las(kV20, "", "DEPT.M :\nGR.API :\nGR:1.API :\ngr.API :\n", "1 2 3 4\n"),
                     {"DEPT", "GR", "GR:1", "gr:2"},
                     1,
                     {{9, "a second curve gr: read as gr:2"}}},
        TolerantCase{"VersionWithoutVers",
                     Las("WRAP. NO :\n", "", kTwoCurves, "1 2\n"),
                     kDeptSpd,
                     1,
                     {{1, "the ~V section has no VERS line: read as LAS 2.0"}}},
        TolerantCase{
            "NoVersionSection",
            "~W\n~C\nDEPT.M :\n~A\n1\n",
            {"DEPT"},
            1,
            {{4, "the data section comes without a ~V section before it: read as LAS 2.0"}}},
        TolerantCase{"DataBeforeVersionAndWell",
                     "~C\nDEPT.M :\nA. :\n~A\n1 2\n2 -999.25\n~V\nVERS. 1.2 :\nWRAP. YES :\n~W\n"
                     "NULL. -999.25 :\n",
                     {"DEPT", "A"},
                     2,
                     {{4, "read as LAS 2.0"}}},
        TolerantCase{"DataLinesUnlikeTheCurves",
                     Las(kV20, kNull, "DEPT.M :\nA. :\nB. :\n", "1 2 3\n4 5\n6\n7 8 9 10 11 12\n"),
                     {"DEPT", "A", "B"},
                     4,
                     {{12,
                       "found 2 values where the ~C section defines 3 curves: the data from "
                       "here on is read as one stream of values"}}},
        TolerantCase{
            "NullInTheIndex", Las(kV20, kNull, kTwoCurves, "-999.25 2\n1 2\n"), kDeptSpd, 2, {}},
        // The value after 3 is missing: the index line 12 is taken as B, and the rows after
        // it shift, which the index turning back shows.
        TolerantCase{"WrappedRowsShifted",
                     Las("VERS. 2.0 :\nWRAP. YES :\n", kNull, "DEPT.M :\nA. :\nB. :\n",
                         "10\n1\n2\n11\n3\n12\n5\n6\n13\n7\n8\n9\n"),
                     {"DEPT", "A", "B"},
                     4,
                     {{17,
                       "the index DEPT turns back at the row that starts here (11, 5): a value "
                       "lost or gained in the wrapped rows"}}}),
    [](const auto& test) { return std::string(test.param.what); });

// Looks at the contents behind the warnings, which the cases above don't check. The text has no ~V
// section and gives its NULL only after the data, so the reader must apply the NULL to rows it has
// already read.
TEST(LasToleranceTest, WhatTheWarnedLinesHold) {
  const LasFile las = ParseLasText(
      "~C\nDEPT.M :\nA. :\n~A\n1 2\n-999.25 -999.25\n~W\nNULL. -999.25 :\nSTRT.M 1500\nfree text\n",
      "late.las");
  EXPECT_EQ(las.version, "2.0");
  EXPECT_TRUE(IsAbsentValue(las.Index().values[1]));  // the NULL came after the data
  EXPECT_TRUE(IsAbsentValue(las.curves[1].values[1]));
  const LasSection& well = SectionNamed(las, "Well");
  ASSERT_EQ(well.items.size(), 3u);
  EXPECT_EQ(well.items[1].mnemonic, "STRT");
  EXPECT_EQ(well.items[1].unit, "M");
  // Without a colon the line is still divided at its dot and the blank after the unit; only the
  // description is missing.
  EXPECT_EQ(well.items[1].value, "1500");
  // A line with neither dot nor colon has no parts to find, so all of it becomes the value. It
  // keeps its line in the file, here the tenth.
  EXPECT_EQ(well.items[2].value, "free text");
  EXPECT_EQ(well.items[2].line, 10u);
  // The stream goes on row after row across the lines.
  const LasFile stream = ParseLasText(
      Las(kV20, "", "DEPT.M :\nA. :\nB. :\n", "1 2 3\n4 5\n6\n7 8 9 10 11 12\n"), "s.las");
  // The twelve values are dealt out in threes regardless of line ends: (1, 2, 3), (4, 5, 6), (7,
  // 8, 9), (10, 11, 12). The third curve gets the last of each.
  EXPECT_EQ(stream.curves[2].values, (std::vector<double>{3, 6, 9, 12}));
  EXPECT_EQ(stream.Index().values, (std::vector<double>{1, 4, 7, 10}));
}

// What a message quotes of the file is cut: a mnemonic of a megabyte is not echoed whole.
TEST(LasToleranceTest, MessagesQuoteLongTextsCut) {
  // The line is legal, being below the 16 MiB limit, so the mnemonic is accepted and first appears
  // in a message when the "x" of its column fails as a number.
  const std::string mnemonic(1u << 20, 'G');
  try {
    (void)ParseLasText(Las(kV20, "", "DEPT.M :\n" + mnemonic + ".API :\n", "1 x\n"), "m.las");
    ADD_FAILURE() << "read without an error";
  } catch (const LasError& error) {
    EXPECT_LT(std::string(error.what()).size(), 200u);
    EXPECT_NE(std::string(error.what()).find("curve " + std::string(40, 'G') + "..., found"),
              std::string::npos)
        << error.what();
  }
  // A cut does not split a UTF-8 character.
  EXPECT_EQ(QuotedLas(std::string(39, 'a') + "ж"), std::string(39, 'a') + "...");
  // A text within the 40-byte limit comes back unchanged, without dots. In the check before, 39
  // letters and the two bytes of ж make 41, so the cut moves back from 40 to 39 and the character
  // is dropped whole.
  EXPECT_EQ(QuotedLas("short"), "short");
}

#ifndef _WIN32
// A FIFO would keep a reader waiting for a writer for ever: it is refused at once.
TEST(LasToleranceTest, OnlyRegularFilesAreRead) {
  const testing::TempDir folder;
  const std::filesystem::path fifo = folder.Path() / "pipe.las";
  // The mode lets the owner read the FIFO, so the refusal is due to the kind of file and not to
  // its permissions. Opening a FIFO for reading normally blocks until a writer comes, so a reader
  // that simply opened it would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  try {
    (void)ReadLasFile(fifo);
    ADD_FAILURE() << "a FIFO was read";
  } catch (const LasError& error) {
    EXPECT_NE(std::string(error.what()).find("pipe.las: is not a regular file"), std::string::npos)
        << error.what();
  }
  try {
    (void)ReadLasFile(folder.Path());
    ADD_FAILURE() << "a folder was read";
  } catch (const LasError& error) {
    // A folder gets a message of its own, more helpful than the one for other files that aren't
    // regular.
    EXPECT_NE(std::string(error.what()).find("is a folder, not a file"), std::string::npos);
  }
}
#endif

struct MalformedCase {
  const char* what;
  std::string text;
  // Most fragments include the line, so a case fails if the right complaint names the wrong place.
  // Errors about something the whole file lacks, such as a ~C section, name the file without a
  // line.
  std::string fragment;  // expected in what()
};

class MalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// Only LasError is caught. Any other exception leaves the test body and is reported by GoogleTest
// as a failure, so malformed input has to end in this one type.
TEST_P(MalformedTest, FailsWithFileLineAndWhatWasExpected) {
  const MalformedCase& malformed = GetParam();
  try {
    (void)ParseLasText(malformed.text, "bad.las");
    FAIL() << "read without an error";
  } catch (const LasError& error) {
    EXPECT_NE(std::string(error.what()).find(malformed.fragment), std::string::npos)
        << error.what();
    // rfind with position 0 can match only at the very beginning, so this checks that the message
    // starts with the file name. The Russian message must start the same way.
    EXPECT_EQ(std::string(error.what()).rfind("bad.las", 0), 0u) << error.what();
    EXPECT_EQ(error.Russian().rfind("bad.las", 0), 0u) << error.Russian();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedTest,
    ::testing::Values(
        MalformedCase{"TooFewValues", Las(kV20, kNull, kTwoCurves, "1 2\n3\n"),
                      "line 11: expected 2 values, one for each curve of the ~C section, found 1"},
        MalformedCase{
            "CurveSectionDisagreesWithData", Las(kV20, kNull, kTwoCurves, "1 2 3\n"),
            "line 10: expected 2 values, one for each curve of the ~C section, found more"},
        MalformedCase{
            "WrappedRowDoesNotClose",
            Las("VERS. 2.0 :\nWRAP. YES :\n", kNull, "DEPT.M :\nA. :\nB. :\n", "1\n2 3\n4\n5\n"),
            "line 14: the wrapped row that starts at line 13 does not close: 3 values "
            "expected, 2 found"},
        MalformedCase{"WrappedRowTooLong",
                      Las("VERS. 2.0 :\nWRAP. YES :\n", kNull, "DEPT.M :\nA. :\n", "1\n2 3\n"),
                      "line 11: the wrapped row that starts at line 10 has more than 2 values"},
        MalformedCase{"WrappedRowWithoutIndexLine",
                      Las("VERS. 2.0 :\nWRAP. YES :\n", kNull, "DEPT.M :\nA. :\n", "1 2\n"),
                      "line 10: expected the index value alone"},
        MalformedCase{"MissingDataSection", "~V\nVERS. 2.0 :\nWRAP. NO :\n~C\nDEPT.M :\n",
                      "bad.las: no ~A data section"},
        MalformedCase{"NotANumber", Las(kV20, kNull, kTwoCurves, "1 2\n2 1,5\n"),
                      "line 11: expected a number for curve SPD, found \"1,5\""},
        MalformedCase{"NotAFiniteNumber", Las(kV20, kNull, kTwoCurves, "1 nan\n"),
                      "line 10: expected a number for curve SPD, found \"nan\""},
        MalformedCase{"NumberOutOfRange", Las(kV20, kNull, kTwoCurves, "1 1e999\n"),
                      "line 10: expected a number for curve SPD"},
        MalformedCase{"TextInANumericLas30Column",
                      "~V\nVERS. 3.0 :\nDLM. COMMA :\n~Log_Definition\nDEPT.M :\nA. : {F}\n"
                      "~Log_Data\n1,x\n",
                      "line 8: expected a number for curve A, found \"x\""},
        MalformedCase{"EmptyLas30Value",
                      "~V\nVERS. 3.0 :\nDLM. COMMA :\n~C\nDEPT.M :\nA. :\nB. :\n~A\n1,,2\n",
                      "line 9: expected a number for curve A, found \"\""},
        MalformedCase{"NotALasFile", "hello\n~V\n", "line 1: expected a section line"},
        MalformedCase{"NullNotANumber", Las(kV20, "NULL. none :\n", kTwoCurves, "1 2\n"),
                      "line 5: expected a number as the NULL value, found \"none\""},
        MalformedCase{"UnknownVersion", Las("VERS. 4.0 :\n", "", kTwoCurves, "1 2\n"),
                      "line 2: expected VERS 1.2, 2.0 or 3.0, found \"4.0\""},
        MalformedCase{"BadWrap", Las("VERS. 2.0 :\nWRAP. MAYBE :\n", "", kTwoCurves, "1 2\n"),
                      "line 3: expected WRAP YES or NO"},
        MalformedCase{"StreamDoesNotMakeWholeRows",
                      Las(kV20, kNull, "DEPT.M :\nA. :\nB. :\n", "1 2 3\n4 5\n6 7\n"),
                      "line 12: expected 3 values, one for each curve of the ~C section, found 2 "
                      "(read as one stream, the data does not make whole rows)"},
        MalformedCase{"DataBeforeCurves2", "~V\nVERS. 2.0 :\n~A\n1 2\n~C\nDEPT.M :\n",
                      "line 3: the data section comes without curves"},
        MalformedCase{"DataBeforeCurves", "~V\nVERS. 2.0 :\n~A\n1 2\n",
                      "line 3: the data section comes without curves"},
        MalformedCase{"NoCurveSection", "~V\nVERS. 2.0 :\n", "bad.las: no ~C section"},
        MalformedCase{"SecondCurveSection", Las(kV20, "", kTwoCurves, "1 2\n") + "~C\n",
                      "a second ~Curve section"},
        MalformedCase{"EmptyFile", "", "bad.las: no ~V section"},
        MalformedCase{"LineLongerThan16MiB",
                      "~V\nVERS. 2.0 :\n~O\n" + std::string((16u << 20) + 1, 'x') + "\n",
                      "line 4: a line longer than 16 MiB"}),
    [](const auto& test) { return std::string(test.param.what); });

}  // namespace
}  // namespace znt

namespace znt {
namespace {

// The numeral must fill the whole text: "1e", "1.2.3" and "1,5" are refused rather than read up to
// the first bad character. Blanks aren't skipped either, so a caller has to trim its text first.
// Hexadecimal, infinity, NaN and an overflow such as 1e400 are refused too, so a returned number
// is finite.
TEST(LasNumberTest, NumeralsOnlyAndFiniteOnly) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"5.", 5.0},
      {"-.5", -0.5},
      {"+7", 7.0},
      {"1.45E+12", 1.45e12},
      {"-999.2500", -999.25},
      {"0", 0.0},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1e", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"-nan", std::nullopt},
      {"1.2.3", std::nullopt},
      {" 1", std::nullopt},
      {"1,5", std::nullopt},
      {"", std::nullopt},
      {"1e400", std::nullopt},
  };
  // Compares optionals, so a refusal matches only std::nullopt and can't be mistaken for the
  // number 0, which has its own case.
  for (const auto& c : cases) EXPECT_EQ(ParseLasNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace znt
