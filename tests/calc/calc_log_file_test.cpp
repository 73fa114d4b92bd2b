// Where the calculation's log file goes: beside the table, whatever the folder's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "calc/flow_calculation.h"
#include "core/atomic_file.h"
#include "core/table_cursor.h"
#include "support/test_support.h"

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

// Folders of 4,060 to 4,086 bytes once took the table but not the log, whose temporary
// name was longer than "!Res.txt". The longest leaves just room for "/!Res.txt".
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

}  // namespace
}  // namespace znt
