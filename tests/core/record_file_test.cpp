#include "core/record_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/table_cursor.h"
#include "core/table_error.h"
#include "support/test_support.h"

#ifdef __linux__
#include <sys/fsuid.h>
#include <unistd.h>
#endif

namespace znt {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr std::size_t kPage = 4096;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The message of the TableError that `action` throws, or "" when it throws none.
template <typename Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const TableError& error) {
    return error.what();
  }
  return "";
}

// File access as an ordinary user for the lifetime of the object, so that a file without
// write permission is one even when the tests run as root (Linux: the file system user id).
class WithoutWriteRights {
 public:
  WithoutWriteRights() {
#ifdef __linux__
    if (::geteuid() != 0) return;
    ::setfsuid(kNobody);
    switched_ = ::setfsuid(static_cast<uid_t>(-1)) == kNobody;
#endif
  }
  ~WithoutWriteRights() {
#ifdef __linux__
    if (switched_) ::setfsuid(0);
#endif
  }
  WithoutWriteRights(const WithoutWriteRights&) = delete;
  WithoutWriteRights& operator=(const WithoutWriteRights&) = delete;

 private:
#ifdef __linux__
  static constexpr uid_t kNobody = 65534;
  bool switched_ = false;
#endif
};

void MakeReadOnly(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// True when this process still may open `file` for writing (root without the switch above).
bool StillWritable(const std::filesystem::path& file) {
  return static_cast<bool>(std::ofstream(file, std::ios::binary | std::ios::app));
}

class RecordFileTest : public ::testing::TestWithParam<WriteMethod> {
 protected:
  void SetUp() override {
    if (GetParam() == WriteMethod::kMappedWhereSafe && !OpenFileOf(1)->IsMapped()) {
      GTEST_SKIP() << "files in " << dir_.Path() << " are written without a mapping";
    }
  }

  // A file of `size` bytes of a repeating pattern, opened with the method under test.
  std::unique_ptr<RecordFile> OpenFileOf(std::size_t size) {
    content_.clear();
    for (std::size_t i = 0; i < size; ++i) content_ += static_cast<char>('a' + i % 26);
    WriteFileBytes(file_, content_);
    return RecordFile::Open(file_, GetParam());
  }

  void ExpectMethodInUse(const RecordFile& file) {
    EXPECT_EQ(file.IsMapped(), GetParam() == WriteMethod::kMappedWhereSafe);
  }

  // Writes through `file` and checks that a separate read of the file sees every byte.
  void WriteAndCheck(RecordFile& file, std::uint64_t offset, const std::string& bytes) {
    file.WriteAt(offset, bytes.data(), bytes.size());
    const auto at = static_cast<std::size_t>(offset);
    if (content_.size() < at + bytes.size()) content_.resize(at + bytes.size(), '\0');
    content_.replace(at, bytes.size(), bytes);
    EXPECT_EQ(ReadFileBytes(file_), content_)
        << "after a write of " << bytes.size() << " bytes at " << offset;
  }

  TempDir dir_;
  std::filesystem::path file_ = dir_.Path() / "records.dbf";
  std::string content_;
};

TEST_P(RecordFileTest, WritesAreInTheFileWhenWriteAtReturns) {
  auto file = OpenFileOf(3 * kPage);
  WriteAndCheck(*file, 0, "H");
  WriteAndCheck(*file, 100, std::string(300, '#'));
  WriteAndCheck(*file, kPage - 5, "across a page");  // one write over two pages
  WriteAndCheck(*file, 3 * kPage - 4, "last");       // ends exactly at the file's end
  EXPECT_EQ(file->Size(), 3 * kPage);
  ExpectMethodInUse(*file);
}

TEST_P(RecordFileTest, WritesPastTheEndGrowTheFileAndLaterWritesReachTheGrownPart) {
  auto file = OpenFileOf(kPage - 3);
  // Like an appended record: it overwrites the end-of-file byte and goes on past the end.
  WriteAndCheck(*file, kPage - 4, std::string(331, 'R') + '\x1A');
  EXPECT_EQ(file->Size(), kPage - 4 + 332);
  for (int i = 0; i < 20; ++i) WriteAndCheck(*file, file->Size() - 1, std::string(600, 'S'));
  EXPECT_EQ(file->Size(), content_.size());
  // Writes inside what the file grew by, and at its very start, after all that growth.
  WriteAndCheck(*file, kPage + 7, "inside");
  WriteAndCheck(*file, file->Size() - 2, "Z");
  WriteAndCheck(*file, 4, "cnt!");
  ExpectMethodInUse(*file);
}

TEST_P(RecordFileTest, AnEmptyFileGrowsFromNothing) {
  auto file = OpenFileOf(0);
  WriteAndCheck(*file, 0, "");
  EXPECT_EQ(file->Size(), 0u);
  WriteAndCheck(*file, 0, "first");
  WriteAndCheck(*file, 2, "RST");
  ExpectMethodInUse(*file);
}

TEST_P(RecordFileTest, AReadOnlyFileRefusesWritesAndStaysAsItWas) {
  OpenFileOf(2 * kPage);
  MakeReadOnly(file_);
  std::unique_ptr<RecordFile> file;
  {
    WithoutWriteRights ordinary_user;
    if (StillWritable(file_)) GTEST_SKIP() << "cannot take the right to write " << file_;
    file = RecordFile::Open(file_, GetParam());
  }
  EXPECT_FALSE(file->IsMapped());
  for (const std::uint64_t offset : {std::uint64_t{10}, std::uint64_t{2 * kPage}}) {
    const std::string message = ErrorOf([&] { file->WriteAt(offset, "new", 3); });
    EXPECT_PRED2(Contains, message, file_.string());
    EXPECT_PRED2(Contains, message, "is read-only: the change was not stored");
  }
  EXPECT_EQ(ReadFileBytes(file_), content_);
}

INSTANTIATE_TEST_SUITE_P(BothWriteMethods, RecordFileTest,
                         ::testing::Values(WriteMethod::kMappedWhereSafe,
                                           WriteMethod::kPositionedWrites),
                         [](const ::testing::TestParamInfo<WriteMethod>& param_info) {
                           return param_info.param == WriteMethod::kMappedWhereSafe ? "Mapped"
                                                                                    : "Positioned";
                         });

// A mapped store into a page past the end of a file that another program cut short would
// end the program with SIGBUS; the write must fail with an error instead and change nothing.
TEST(RecordFileMapped, AFileCutShortElsewhereFailsTheWriteInsteadOfCrashing) {
  TempDir dir;
  const auto path = dir.Path() / "records.dbf";
  WriteFileBytes(path, std::string(4 * kPage, 'x'));
  auto file = RecordFile::Open(path);
  if (!file->IsMapped()) GTEST_SKIP() << "the temporary folder's file system is not mapped";
  std::filesystem::resize_file(path, kPage + 100);
  struct Case {
    std::uint64_t offset;
    std::size_t size;
  };
  const Case cases[] = {
      {3 * kPage, 10},     // a page wholly past the new end
      {kPage + 50, 100},   // in the last page, running past the end
      {kPage + 200, 10},   // in the last page, wholly past the end
      {4 * kPage - 1, 2},  // past the end of the old mapping as well
      {8 * kPage, 1},      // far past every end: no hole is written
  };
  const std::string bytes(100, 'w');
  for (const Case& c : cases) {
    const std::string message = ErrorOf([&] { file->WriteAt(c.offset, bytes.data(), c.size); });
    EXPECT_PRED2(Contains, message, path.string()) << c.offset;
    EXPECT_PRED2(Contains, message, "changed size outside the program") << c.offset;
  }
  EXPECT_EQ(ReadFileBytes(path), std::string(kPage + 100, 'x'));
  // What is left of the file still takes writes.
  file->WriteAt(kPage, "ok", 2);
  EXPECT_EQ(ReadFileBytes(path).substr(kPage, 3), "okx");
}

// The same seen from the grid or the calculation: Post fails with the error, the cursor
// keeps its edit, and the file stays as the other program left it.
TEST(RecordFileMapped, PostIntoATableCutShortElsewhereFailsAndKeepsTheEdit) {
  TempDir dir;
  std::vector<MeasurementRecord> records;
  for (int i = 1; i <= 40; ++i) records.push_back(testing::Point(i, 10.0 * i, 2.0 * i));
  const auto path = testing::WriteTable(dir.Path(), records);
  if (!RecordFile::Open(path)->IsMapped()) GTEST_SKIP() << "the table is written unmapped";
  TableCursor cursor(TableAtPath(path));
  cursor.Open();
  cursor.Last();
  const auto cut = std::filesystem::file_size(path) / 2;
  std::filesystem::resize_file(path, cut);
  cursor.Edit();
  cursor.WriteReal(Field::Y1, 1.5);
  const std::string message = ErrorOf([&] { cursor.Post(); });
  EXPECT_PRED2(Contains, message, path.string());
  EXPECT_PRED2(Contains, message, "changed size outside the program");
  EXPECT_EQ(cursor.State(), CursorState::kEdit);
  EXPECT_EQ(cursor.ReadReal(Field::Y1), 1.5);
  cursor.Cancel();
  cursor.Append();
  cursor.WriteReal(Field::NUM, 41);
  EXPECT_PRED2(Contains, ErrorOf([&] { cursor.Post(); }), "changed size outside the program");
  EXPECT_EQ(std::filesystem::file_size(path), cut);
}

}  // namespace
}  // namespace znt
