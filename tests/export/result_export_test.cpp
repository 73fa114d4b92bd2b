/*
 * Runs ExportResults against a real table in a temporary folder, with a drawing surface that logs
 * its calls in place of a real picture. Records go from the table cursor into report lines in
 * `list_buf` and on to Result.txt, while the surface is checked, stamped and asked for the bytes
 * of Result.bmp. The call log shows how far an export got before it stopped, and the files on disk
 * show what it left behind. The failure cases block one step at a time and expect an earlier
 * report and picture to survive.
 */
#include "export/result_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/table_cursor.h"
#include "core/table_error.h"
#include "export/file_size_limit.h"
#include "export/force_folders.h"
#include "export/result_report.h"
#include "graph/drawing_surface.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::Cp;
using testing::CpText;
using testing::ReadFileBytes;

// The export folder as the program names it: below AppDir, ending with the separator.
const std::string kExport = std::string("EXPORT") + kPathSeparator;

const Cp1251Text kDate = Cp1251Text::FromAscii("20.11.2002 10:15:00");

// A drawing surface that records what the export does to it. Its BMP bytes are a small
// text, or it fails like a picture that cannot be encoded when told to.
class RecordingSurface : public DrawingSurface {
 public:
  void SetSize(std::int32_t, std::int32_t) override { calls.push_back("size"); }
  std::int32_t Width() const override { return 10; }
  std::int32_t Height() const override { return 10; }
  void SetPenColor(Color color) override { calls.push_back("pen " + Hex(color)); }
  void SetBrushColor(Color color) override { calls.push_back("brush " + Hex(color)); }
  void SetFontColor(Color color) override { calls.push_back("font " + Hex(color)); }
  void FillRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
    calls.push_back("fill");
  }
  void MoveTo(std::int32_t, std::int32_t) override { calls.push_back("move"); }
  void LineTo(std::int32_t, std::int32_t) override { calls.push_back("line"); }
  void Rectangle(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
    calls.push_back("rectangle");
  }
  void Ellipse(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
    calls.push_back("ellipse");
  }
  void TextOut(std::int32_t x, std::int32_t y, const Cp1251Text& text) override {
    calls.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " + text.Bytes());
  }
  std::int32_t TextWidth(const Cp1251Text& text) const override {
    return static_cast<std::int32_t>(text.size());
  }
  std::int32_t TextHeight(const Cp1251Text&) const override { return 1; }
  // No expected call list holds a "save" entry, so an export that let the surface write the file
  // itself would fail these tests; the bytes have to come from BmpFileBytes.
  void SaveToFile(const std::filesystem::path& path) const override {
    calls.push_back("save " + path.u8string());
  }
  void CheckCanSave(const std::filesystem::path& path) const override {
    calls.push_back("check " + path.u8string());
  }
  // The call is logged before the throw, so a picture that cannot be encoded leaves the same log
  // as one that can, and StampCalls serves both.
  std::string BmpFileBytes(const std::filesystem::path& path) const override {
    calls.push_back("bytes " + path.u8string());
    if (fail_save) throw std::runtime_error("Cannot create file " + path.u8string());
    return "BM picture";
  }

  bool fail_save = false;
  // Mutable because the const methods log here too; the order of the entries is part of what the
  // tests compare.
  mutable std::vector<std::string> calls;

 private:
  static std::string Hex(Color color) {
    // Six digits and the terminating null fit, zero-padded: 0xC0C0C0 becomes "C0C0C0". A longer
    // value would be cut by snprintf, not written past the end.
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(color));
    return text;
  }
};

// A program folder with a table of `records` and the commands' cursor on it.
struct ProgramFolder {
  explicit ProgramFolder(const std::vector<MeasurementRecord>& records)
      : table2(TableAtPath(testing::WriteTable(temp.Path(), records))) {}
  std::string AppDir() const { return temp.AppDir(); }
  std::filesystem::path Export() const { return temp.Path() / "EXPORT"; }

  // Must stay declared before `table2`: members are initialised in this order, and the initialiser
  // of `table2` writes its table into this folder. On destruction the cursor goes first, then the
  // folder.
  testing::TempDir temp;
  TableCursor table2;
};

// The bytes expected in Result.txt. The line end follows the last line as well, and an empty list
// gives no bytes at all.
std::string Joined(const std::vector<Cp1251Text>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line.Bytes() + "\r\n";
  return bytes;
}

// Sorted because a directory iterator gives entries in no fixed order. Comparing the whole list
// also catches a temporary file left beside the results.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().u8string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string CheckCall(const std::string& picture_file) { return "check " + picture_file; }

// The complete log of an export that reaches the picture. Compared for equality, it also rules out
// other drawing, and it puts the request for the bytes after the text, so the credit line is
// already in the picture when it is encoded.
std::vector<std::string> StampCalls(const std::string& picture_file) {
  return {CheckCall(picture_file), "font C0C0C0", "brush FFFFFF",
          "text 0 0 " + ReportCreditLine().Bytes(), "bytes " + picture_file};
}

TEST(ExportResults, WritesTheReportAndTheStampedPictureAndNamesTheFolder) {
  ProgramFolder folder(testing::WorkedExample());
  RecordingSurface picture;
  std::vector<Cp1251Text> list_buf = {Cp1251Text::FromAscii("the last report")};

  const std::string message =
      ExportResults(folder.AppDir(), folder.table2, picture, kDate, ',', list_buf);

  EXPECT_EQ(message, "Результат в папке : " + folder.AppDir() + kExport);
  std::vector<Cp1251Text> report;
  ResultReport(folder.table2, kDate, ',', report);
  EXPECT_EQ(list_buf, report);  // emptied first, then the whole report
  EXPECT_EQ(list_buf.size(), 61u);
  // No byte-order mark, every line ends with CR LF, nothing after the last one.
  EXPECT_EQ(ReadFileBytes(folder.Export() / "Result.txt"), Joined(report));
  EXPECT_EQ(picture.calls, StampCalls(folder.AppDir() + kExport + "Result.bmp"));
  EXPECT_EQ(ReadFileBytes(folder.Export() / "Result.bmp"), "BM picture");
  EXPECT_FALSE(folder.table2.IsOpen());

  // A second export replaces both files and stamps again; the folder stays.
  picture.calls.clear();
  // The new date makes the second report differ from the first, so the file comparison below
  // cannot pass on a Result.txt left from the first export.
  ExportResults(folder.AppDir(), folder.table2, picture, Cp1251Text::FromAscii("later"), ',',
                list_buf);
  EXPECT_EQ(list_buf.front().Bytes(), Cp("Дата расчета=later"));
  EXPECT_EQ(ReadFileBytes(folder.Export() / "Result.txt"), Joined(list_buf));
  EXPECT_EQ(picture.calls, StampCalls(folder.AppDir() + kExport + "Result.bmp"));
  EXPECT_EQ(NamesIn(folder.Export()), (std::vector<std::string>{"Result.bmp", "Result.txt"}));
}

TEST(ExportResults, ExportFolderThatCannotBeCreatedWritesNothing) {
  ProgramFolder folder({testing::Point(1, 10, 25)});
  // A regular file takes the name EXPORT, so no folder of that name can be created.
  std::ofstream(folder.Export(), std::ios::binary) << "not a folder";
  RecordingSurface picture;
  std::vector<Cp1251Text> list_buf;

  try {
    ExportResults(folder.AppDir(), folder.table2, picture, kDate, '.', list_buf);
    // FAIL leaves the test at once, so the checks after the try block run only when the export has
    // thrown.
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), testing::WithSystemReason(
                                error.what(), "Cannot create folder " + folder.AppDir() + "EXPORT",
                                "Not a directory"));
  }
  EXPECT_EQ(list_buf.size(), 56u);  // the report was built, Table2 closed
  EXPECT_FALSE(folder.table2.IsOpen());
  // Neither stamped nor saved.
  EXPECT_EQ(picture.calls,
            std::vector<std::string>{CheckCall(folder.AppDir() + kExport + "Result.bmp")});
  EXPECT_EQ(ReadFileBytes(folder.Export()), "not a folder");
  // The two entries are the table and the blocking file; a third would be something the failed
  // export left. The empty braces become the end iterator.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.temp.Path()), {}), 2);
}

TEST(ExportResults, TableThatCannotOpenEndsAfterTheHead) {
  testing::TempDir temp;  // no zNT.DBF in it
  TableCursor table2(TableAtPath(temp.Path() / "zNT.DBF"));
  RecordingSurface picture;
  std::vector<Cp1251Text> list_buf = {Cp1251Text::FromAscii("the last report")};
  EXPECT_THROW(ExportResults(temp.AppDir(), table2, picture, kDate, '.', list_buf), TableError);
  // The head alone is 11 lines, against 56 for a table of one record. The line put in beforehand
  // is gone, so the buffer is emptied even when the table fails to open.
  EXPECT_EQ(list_buf.size(), 11u);
  EXPECT_EQ(list_buf.front().Bytes(), Cp("Дата расчета=") + kDate.Bytes());
  // is_empty throws for a missing path, so this also requires that the folder was made although
  // the report failed.
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path() / "EXPORT"));
  EXPECT_EQ(picture.calls,
            std::vector<std::string>{CheckCall(temp.AppDir() + kExport + "Result.bmp")});
}

// Whatever stops the export after the report, the old report and picture stay as a pair.
TEST(ExportResults, FailureAfterTheReportLeavesTheOldPairWhole) {
  struct Case {
    const char* name;
    bool picture_fails;      // the picture cannot be encoded
    bool picture_is_folder;  // Result.bmp cannot be replaced after Result.txt was
    bool old_report;         // a report of an earlier export is there
    // The @ marks where the export folder's path goes; it is filled in inside the loop because
    // each case has its own temporary folder.
    std::string message;     // after the folder's path
    std::string reason;      // the system's reason after the message, if any
  };
  const std::vector<Case> cases = {
      {"picture fails", true, false, true, "Cannot create file @Result.bmp", ""},
      {"picture cannot replace", false, true, true, "Cannot replace file @Result.bmp",
       "Is a directory"},
      {"first export, picture cannot replace", false, true, false,
       "Cannot replace file @Result.bmp", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolder folder({testing::Point(1, 10, 25)});
    std::filesystem::create_directory(folder.Export());
    if (c.old_report) WriteBytesReplacing(folder.Export() / "Result.txt", "old report");
    if (c.picture_is_folder) {
      // A file cannot be renamed over a folder, and the inner folder keeps this one from being
      // empty. The failure therefore comes only when the finished picture is put in place, after
      // Result.txt was replaced, and the report has to be put back or removed.
      std::filesystem::create_directories(folder.Export() / "Result.bmp" / "inside");
    } else {
      WriteBytesReplacing(folder.Export() / "Result.bmp", "old picture");
    }
    RecordingSurface picture;
    picture.fail_save = c.picture_fails;
    std::vector<Cp1251Text> list_buf;
    const std::string export_folder = folder.AppDir() + kExport;
    try {
      ExportResults(folder.AppDir(), folder.table2, picture, kDate, '.', list_buf);
      // Unlike FAIL, this does not leave the test, so the remaining checks and cases still run.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      std::string expected = c.message;
      expected.replace(expected.find('@'), 1, export_folder);
      if (!c.reason.empty()) expected = testing::WithSystemReason(error.what(), expected, c.reason);
      EXPECT_EQ(std::string(error.what()), expected);
    }
    // The same log is expected in all cases: the stamping is complete before either kind of
    // failure, so only the files are restored, not the drawing surface.
    EXPECT_EQ(picture.calls, StampCalls(export_folder + "Result.bmp"));
    EXPECT_EQ(list_buf.size(), 56u);
    if (c.old_report) {
      EXPECT_EQ(ReadFileBytes(folder.Export() / "Result.txt"), "old report");
    }
    if (!c.picture_is_folder) {
      EXPECT_EQ(ReadFileBytes(folder.Export() / "Result.bmp"), "old picture");
    }
    // A report that had no earlier one is gone again: no report without its picture.
    EXPECT_EQ(NamesIn(folder.Export()), c.old_report
                                            ? (std::vector<std::string>{"Result.bmp", "Result.txt"})
                                            : std::vector<std::string>{"Result.bmp"});
  }
}

TEST(ExportResults, FailedReportWriteGivesTheReasonAndLeavesTheOldReportWhole) {
  if (testing::kNoFileSizeLimit) GTEST_SKIP() << testing::kNoFileSizeLimit;
  ProgramFolder folder(testing::WorkedExample());
  std::filesystem::create_directory(folder.Export());
  const std::string old_report = "old report\r\n";
  WriteBytesReplacing(folder.Export() / "Result.txt", old_report);
  RecordingSurface picture;
  std::vector<Cp1251Text> list_buf;
  {
    // The report of this table has 61 lines in the first test, and their line ends alone take 122
    // bytes, so 100 is exceeded whatever the text. The limit holds for the whole process, so the
    // table and the old report are written before it, and the inner block lifts it before the
    // checks.
    testing::FileSizeLimit limit(100);  // the report is longer
    ASSERT_TRUE(limit.ok());
    try {
      ExportResults(folder.AppDir(), folder.table2, picture, kDate, '.', list_buf);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()),
                "Cannot write file " + folder.AppDir() + kExport + "Result.txt: File too large");
    }
  }
  EXPECT_EQ(ReadFileBytes(folder.Export() / "Result.txt"), old_report);
  // Neither a partly written file nor a picture may remain beside the old report.
  EXPECT_EQ(NamesIn(folder.Export()), std::vector<std::string>{"Result.txt"});
  // The log ends at the check: the report's bytes are written before the first stamping call, so a
  // full disk at that point leaves the picture unmarked.
  EXPECT_EQ(picture.calls,
            std::vector<std::string>{CheckCall(folder.AppDir() + kExport + "Result.bmp")});
}

}  // namespace
}  // namespace znt
