// Where the calculation's log file goes: beside the table, whatever the folder's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "calc/flow_calculation.h"
#include "core/atomic_file.h"
#include "core/table_cursor.h"
#include "core/table_error.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/mount.h>
#endif

namespace znt {
namespace {

namespace fs = std::filesystem;

// A folder nested in `base` whose path is `length` bytes long.
fs::path FolderOfLength(const fs::path& base, std::size_t length) {
  fs::path folder = base;
  while (folder.string().size() < length) {
    const std::size_t room = length - folder.string().size() - 1;
    folder /= std::string(std::min<std::size_t>(room, 200), 'w');
  }
  fs::create_directories(folder);
  return folder;
}

// Folders of 4,060 to 4,086 bytes hold the table and leave room for the log only when the
// log's temporary name is no longer than "!Res.txt". The longest leaves just room for
// "/!Res.txt".
TEST(CalcLogFile, IsWrittenInAFolderThatLeavesJustRoomForItsName) {
#ifdef _WIN32
  GTEST_SKIP() << "PATH_MAX of 4096 is a Linux limit";
#endif
  for (const std::size_t length : {std::size_t{4060}, std::size_t{PATH_MAX - 1 - 9}}) {
    SCOPED_TRACE(length);
    testing::TempDir temp;
    const fs::path folder = FolderOfLength(temp.Path(), length);
    const fs::path log_file = folder / "!Res.txt";
    TableCursor table2(TableAtPath(testing::WriteTable(folder, testing::WorkedExample())));
    VectorLogSink log;
    RunFlowCalculation(table2, log, testing::CpText("now"), log_file, [] {});
    EXPECT_EQ(ReadLines(log_file), log.Lines());
    EXPECT_EQ(log.Lines().size(), 15u);
  }
}

// The log's new file is written while the table's changes are stored. When the store fails
// (a full file system), the store's error goes on, the old log stays and no temporary is
// left where it was being written.
TEST(CalcLogFile, StaysOldWhenTheTableCannotBeStored) {
#ifdef _WIN32
  GTEST_SKIP() << "mounts a small tmpfs (Linux)";
#else
  testing::TempDir temp;
  const fs::path folder = temp.Path() / "small";
  fs::create_directory(folder);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{folder};
  const fs::path table = testing::WriteTable(folder, testing::WorkedExample());
  const fs::path log_file = folder / "!Res.txt";
  testing::WriteFileBytes(log_file, "old log\r\n");
  {
    std::FILE* filler = std::fopen((folder / "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }
  const std::string table_before = testing::ReadFileBytes(table);

  TableCursor table2(TableAtPath(table));
  VectorLogSink log;
  try {
    RunFlowCalculation(table2, log, testing::CpText("now"), log_file, [] {});
    ADD_FAILURE() << "the calculation on a full disk reported success";
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(log.Lines().size(), 14u);  // both stages ran; the closing rule never came
  EXPECT_EQ(testing::ReadFileBytes(table), table_before);
  EXPECT_EQ(testing::ReadFileBytes(log_file), "old log\r\n");
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".zNT~", 0), std::string::npos)
        << entry.path();
  }
#endif
}

}  // namespace
}  // namespace znt
