#include "export/result_export.h"

#include <gtest/gtest.h>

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

using testing::Cp;

// The export folder as the program names it: below AppDir, ending with the separator.
const std::string kExport = std::string("EXPORT") + kPathSeparator;
using testing::ReadFileBytes;

const std::string kDate = "20.11.2002 10:15:00";

// A drawing surface that records what the export does to it. SaveToFile writes a small
// file in one step, or fails like an unwritable picture file when told to.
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
  void TextOut(std::int32_t x, std::int32_t y, const std::string& text) override {
    calls.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " + text);
  }
  std::int32_t TextWidth(const std::string& text) const override {
    return static_cast<std::int32_t>(text.size());
  }
  std::int32_t TextHeight(const std::string&) const override { return 1; }
  void SaveToFile(const std::filesystem::path& path) const override {
    calls.push_back("save " + path.u8string());
    if (fail_save) throw std::runtime_error("Cannot create file " + path.u8string());
    WriteBytesReplacing(path, "BM picture");
  }

  bool fail_save = false;
  mutable std::vector<std::string> calls;

 private:
  static std::string Hex(Color color) {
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

  testing::TempDir temp;
  TableCursor table2;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::vector<std::string> StampCalls(const std::string& picture_file) {
  return {"font C0C0C0", "brush FFFFFF", "text 0 0 " + ReportCreditLine(), "save " + picture_file};
}

TEST(ExportResults, WritesTheReportAndTheStampedPictureAndNamesTheFolder) {
  ProgramFolder folder(testing::WorkedExample());
  RecordingSurface picture;
  std::vector<std::string> list_buf = {"the last report"};

  const std::string message =
      ExportResults(folder.AppDir(), folder.table2, picture, kDate, ',', list_buf);

  EXPECT_EQ(message, "Результат в папке : " + folder.AppDir() + kExport);
  std::vector<std::string> report;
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
  ExportResults(folder.AppDir(), folder.table2, picture, "later", ',', list_buf);
  EXPECT_EQ(list_buf.front(), Cp("Дата расчета=later"));
  EXPECT_EQ(ReadFileBytes(folder.Export() / "Result.txt"), Joined(list_buf));
  EXPECT_EQ(picture.calls, StampCalls(folder.AppDir() + kExport + "Result.bmp"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Export()), {}), 2);
}

TEST(ExportResults, ExportFolderThatCannotBeCreatedWritesNothing) {
  ProgramFolder folder({testing::Point(1, 10, 25)});
  std::ofstream(folder.Export(), std::ios::binary) << "not a folder";
  RecordingSurface picture;
  std::vector<std::string> list_buf;

  try {
    ExportResults(folder.AppDir(), folder.table2, picture, kDate, '.', list_buf);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot create file " + folder.AppDir() + kExport + "Result.txt");
  }
  EXPECT_EQ(list_buf.size(), 56u);  // the report was built, Table2 closed
  EXPECT_FALSE(folder.table2.IsOpen());
  EXPECT_TRUE(picture.calls.empty());  // neither stamped nor saved
  EXPECT_EQ(ReadFileBytes(folder.Export()), "not a folder");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.temp.Path()), {}), 2);
}

TEST(ExportResults, TableThatCannotOpenEndsAfterTheHead) {
  testing::TempDir temp;  // no zNT.DBF in it
  TableCursor table2(TableAtPath(temp.Path() / "zNT.DBF"));
  RecordingSurface picture;
  std::vector<std::string> list_buf = {"the last report"};
  EXPECT_THROW(ExportResults(temp.AppDir(), table2, picture, kDate, '.', list_buf), TableError);
  EXPECT_EQ(list_buf.size(), 11u);
  EXPECT_EQ(list_buf.front(), Cp("Дата расчета=") + kDate);
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path() / "EXPORT"));
  EXPECT_TRUE(picture.calls.empty());
}

TEST(ExportResults, PictureThatCannotBeSavedComesAfterTheReportAndTheStamp) {
  ProgramFolder folder({testing::Point(1, 10, 25)});
  RecordingSurface picture;
  picture.fail_save = true;
  std::vector<std::string> list_buf;
  EXPECT_THROW(ExportResults(folder.AppDir(), folder.table2, picture, kDate, '.', list_buf),
               std::runtime_error);
  EXPECT_EQ(ReadFileBytes(folder.Export() / "Result.txt"), Joined(list_buf));
  EXPECT_EQ(picture.calls, StampCalls(folder.AppDir() + kExport + "Result.bmp"));
  EXPECT_FALSE(std::filesystem::exists(folder.Export() / "Result.bmp"));
}

TEST(ExportResults, FailedWriteLeavesTheOldReportWhole) {
  if (testing::kNoFileSizeLimit) GTEST_SKIP() << testing::kNoFileSizeLimit;
  ProgramFolder folder(testing::WorkedExample());
  std::filesystem::create_directory(folder.Export());
  const std::string old_report = "old report\r\n";
  WriteBytesReplacing(folder.Export() / "Result.txt", old_report);
  RecordingSurface picture;
  std::vector<std::string> list_buf;
  {
    testing::FileSizeLimit limit(100);  // the report is longer
    ASSERT_TRUE(limit.ok());
    EXPECT_THROW(ExportResults(folder.AppDir(), folder.table2, picture, kDate, '.', list_buf),
                 std::runtime_error);
  }
  EXPECT_EQ(ReadFileBytes(folder.Export() / "Result.txt"), old_report);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Export()), {}), 1);
  EXPECT_TRUE(picture.calls.empty());
}

}  // namespace
}  // namespace znt
