#include "core/record_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/file_calls.h"
#include "core/table_cursor.h"
#include "core/table_error.h"
#include "core/table_lock.h"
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

class RecordFileTest : public ::testing::Test {
 protected:
  // A file of `size` bytes of a repeating pattern, opened for writing.
  std::unique_ptr<RecordFile> OpenFileOf(std::size_t size) {
    content_.clear();
    for (std::size_t i = 0; i < size; ++i) content_ += static_cast<char>('a' + i % 26);
    WriteFileBytes(file_, content_);
    return RecordFile::Open(file_);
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

TEST_F(RecordFileTest, WritesAreInTheFileWhenWriteAtReturns) {
  auto file = OpenFileOf(3 * kPage);
  WriteAndCheck(*file, 0, "H");
  WriteAndCheck(*file, 100, std::string(300, '#'));
  WriteAndCheck(*file, kPage - 5, "across a page");  // one write over two pages
  WriteAndCheck(*file, 3 * kPage - 4, "last");       // ends exactly at the file's end
  EXPECT_EQ(file->Size(), 3 * kPage);
}

TEST_F(RecordFileTest, WritesPastTheEndGrowTheFileAndLaterWritesReachTheGrownPart) {
  auto file = OpenFileOf(kPage - 3);
  // Like an appended record: it overwrites the end-of-file byte and goes on past the end.
  WriteAndCheck(*file, kPage - 4, std::string(331, 'R') + '\x1A');
  EXPECT_EQ(file->Size(), kPage - 4 + 332);
  for (int i = 0; i < 20; ++i) WriteAndCheck(*file, file->Size() - 1, std::string(600, 'S'));
  EXPECT_EQ(file->Size(), content_.size());
  WriteAndCheck(*file, kPage + 7, "inside");
  WriteAndCheck(*file, file->Size() - 2, "Z");
  WriteAndCheck(*file, 4, "cnt!");
  file->Resize(10);
  EXPECT_EQ(ReadFileBytes(file_), content_.substr(0, 10));
}

TEST_F(RecordFileTest, AnEmptyFileGrowsFromNothing) {
  auto file = OpenFileOf(0);
  WriteAndCheck(*file, 0, "");
  EXPECT_EQ(file->Size(), 0u);
  WriteAndCheck(*file, 0, "first");
  WriteAndCheck(*file, 2, "RST");
}

// The window keeps its table open; other programs still read and write it and may delete
// it (on Windows the name goes when the last handle is closed).
TEST_F(RecordFileTest, AnOpenFileCanBeReadWrittenAndDeletedByOthers) {
  auto file = OpenFileOf(kPage);
  EXPECT_EQ(ReadFileBytes(file_), content_);
  {
    std::ofstream other(file_, std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(other) << "another program cannot open the file for writing";
    other << "X";
  }
  EXPECT_EQ(ReadFileBytes(file_).front(), 'X');
  std::error_code error;
  std::filesystem::remove(file_, error);
  EXPECT_FALSE(error) << error.message();
}

TEST_F(RecordFileTest, AReadOnlyFileRefusesWritesAndStaysAsItWas) {
  OpenFileOf(2 * kPage);
  MakeReadOnly(file_);
  std::unique_ptr<RecordFile> file;
  {
    WithoutWriteRights ordinary_user;
    if (StillWritable(file_)) GTEST_SKIP() << "cannot take the right to write " << file_;
    file = RecordFile::Open(file_);
  }
  EXPECT_TRUE(file->IsReadOnly());
  for (const std::uint64_t offset : {std::uint64_t{10}, std::uint64_t{2 * kPage}}) {
    const std::string message = ErrorOf([&] { file->WriteAt(offset, "new", 3); });
    EXPECT_PRED2(Contains, message, file_.string());
    EXPECT_PRED2(Contains, message, "is read-only: the change was not stored");
  }
  EXPECT_EQ(ReadFileBytes(file_), content_);
}

FileCall failed_call = FileCall::kWrite;
int failed_with = 0;
int FailTheCall(const FileCallInfo& info) { return info.call == failed_call ? failed_with : 0; }

// A failed write or flush names the system's reason in each language: the operator who reads
// Russian gets it in Russian too.
TEST_F(RecordFileTest, AFailedCallGivesTheSystemsReasonInEachLanguage) {
  struct Case {
    FileCall call;
    int error;
    std::function<void(RecordFile&)> action;
    std::filesystem::path named;  // the file or folder the texts name, for '@'
    std::string english;
    std::string russian;
  };
  const Case cases[] = {
      {FileCall::kWrite, ENOSPC, [](RecordFile& file) { file.WriteAt(0, "new", 3); }, file_,
       "Cannot write table @: No space left on device",
       "Не удается записать таблицу @: на диске нет места"},
      {FileCall::kSync, EIO, [](RecordFile& file) { file.Sync(); }, file_,
       "Cannot write table @ to the disk: Input/output error",
       "Не удается записать таблицу @ на диск: системная ошибка 5 (Input/output error)"},
#ifndef _WIN32
      // Windows flushes no folder, and its lock's failures give the system's own number.
      {FileCall::kSyncFolder, EACCES, [](RecordFile& file) { SyncFolderOf(file.Path()); },
       dir_.Path(), "Cannot write folder @ to the disk: Permission denied",
       "Не удается записать папку @ на диск: нет доступа"},
      {FileCall::kLock, EACCES,
       [](RecordFile& file) { const TableLock lock(file.Path(), LockMode::kExclusive); }, file_,
       "Cannot lock table @: Permission denied", "Не удается заблокировать таблицу @: нет доступа"},
#endif
  };
  auto file = OpenFileOf(kPage);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    failed_call = c.call;
    failed_with = c.error;
    SetFileCallHookForTesting(&FailTheCall);
    try {
      c.action(*file);
      ADD_FAILURE() << "no exception";
    } catch (const TableError& error) {
      std::string english = c.english;
      std::string russian = c.russian;
      english.replace(english.find('@'), 1, c.named.string());
      russian.replace(russian.find('@'), 1, c.named.string());
      EXPECT_EQ(std::string(error.what()), english);
      EXPECT_EQ(error.Russian(), russian);
    }
    SetFileCallHookForTesting(nullptr);
  }
  EXPECT_EQ(ReadFileBytes(file_), content_);
}

// A table another program cut short: Post reads the record's other fields from the file
// first, so it fails with an error (never a signal), keeps the edit, and the file stays as
// the other program left it.
TEST(RecordFileCutShort, PostIntoATableCutShortElsewhereFailsAndKeepsTheEdit) {
  TempDir dir;
  std::vector<MeasurementRecord> records;
  for (int i = 1; i <= 40; ++i) records.push_back(testing::Point(i, 10.0 * i, 2.0 * i));
  const auto path = testing::WriteTable(dir.Path(), records);
  TableCursor cursor(TableAtPath(path));
  cursor.Open();
  cursor.Last();
  const auto cut = std::filesystem::file_size(path) / 2;
  std::filesystem::resize_file(path, cut);
  cursor.Edit();
  cursor.WriteReal(Field::Y1, 1.5);
  const std::string message = ErrorOf([&] { cursor.Post(); });
  EXPECT_PRED2(Contains, message, path.string());
  EXPECT_PRED2(Contains, message, "ended while it was read");
  EXPECT_EQ(cursor.State(), CursorState::kEdit);
  EXPECT_EQ(cursor.ReadReal(Field::Y1), 1.5);
  EXPECT_EQ(std::filesystem::file_size(path), cut);
}

}  // namespace
}  // namespace znt
