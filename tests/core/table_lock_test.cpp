/*
 * Checks how TableLock arbitrates between processes and within one process; on Windows no test is
 * compiled here. A forked child takes the lock, reports through one pipe and holds on until
 * another is closed, so the parent asks for its own lock only once the child has the table. The
 * text of the resulting error shows whether and why a lock was refused.
 */
#include "core/table_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "core/table_error.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace znt {
namespace {

using namespace std::chrono_literals;

#ifndef _WIN32
// Another process holding the table in `mode` for the test's scope (until it is told to
// go through a pipe).
class OtherProgramHolding {
 public:
  OtherProgramHolding(const std::filesystem::path& table, LockMode mode) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) throw std::runtime_error("pipe");
    child_ = ::fork();
    if (child_ == 0) {
      ::close(release_[1]);  // so that the parent's close ends the read below
      const TableLock lock(table, mode);
      char byte = 'r';
      if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
      // Blocks until the parent closes its end, which makes read return 0. Leaving through _exit
      // keeps the child from running on into the parent's tests. It skips destructors, so the lock
      // goes with the process.
      if (::read(release_[0], &byte, 1) < 0) ::_exit(1);
      ::_exit(0);
    }
    char byte = 0;
    if (::read(ready[0], &byte, 1) != 1) throw std::runtime_error("child");
    ::close(ready[0]);
    ::close(ready[1]);
  }
  // Waiting for the child to exit ensures that its lock is gone before the next case starts.
  ~OtherProgramHolding() {
    ::close(release_[1]);
    ::close(release_[0]);
    int status = 0;
    ::waitpid(child_, &status, 0);
  }

 private:
  pid_t child_ = -1;
  int release_[2] = {-1, -1};
};

// Returns an empty string when the lock was obtained. The lock is local, so it is released again
// before the caller sees the result.
std::string LockError(const std::filesystem::path& table, LockMode mode) {
  try {
    const TableLock lock(table, mode, 150ms);
  } catch (const TableError& error) {
    return error.what();
  }
  return "";
}

TEST(TableLock, WritersExcludeEveryoneReadersOnlyWriters) {
  testing::TempDir dir;
  const auto table = testing::WriteTable(dir.Path(), testing::WorkedExample());
  const std::string in_use = "Table " + table.string() + " is in use";
  struct Case {
    LockMode held, asked;
    bool refused;
  };
  const Case cases[] = {
      {LockMode::kExclusive, LockMode::kExclusive, true},
      {LockMode::kExclusive, LockMode::kShared, true},
      {LockMode::kShared, LockMode::kExclusive, true},
      {LockMode::kShared, LockMode::kShared, false},
  };
  for (const Case& c : cases) {
    const OtherProgramHolding other(table, c.held);
    const auto start = std::chrono::steady_clock::now();
    const std::string message = LockError(table, c.asked);
    if (c.refused) {
      // Searching backwards from position 0 can match only at the start, so this checks the
      // message's prefix.
      EXPECT_EQ(message.rfind(in_use, 0), 0u) << message;
      EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);  // it waited first
    } else {
      EXPECT_EQ(message, "");
    }
  }
  EXPECT_EQ(LockError(table, LockMode::kExclusive), "");  // all released
}

TEST(TableLock, WithinOneProcessLocksJoinAndAReaderCannotWrite) {
  testing::TempDir dir;
  const auto table = testing::WriteTable(dir.Path(), testing::WorkedExample());
  {
    const TableLock command(table, LockMode::kExclusive);
    EXPECT_TRUE(TableLock::HeldByThisProcess(table, LockMode::kExclusive));
    const TableLock cursor_open(table, LockMode::kShared);  // joins, does not wait
    // An exclusive holder may take further locks of either mode in its own process. The reverse is
    // refused below: a shared holder cannot add an exclusive one.
    const TableLock single_post(table, LockMode::kExclusive);
  }
  EXPECT_FALSE(TableLock::HeldByThisProcess(table, LockMode::kShared));
  {
    const TableLock reader(table, LockMode::kShared);
    EXPECT_NE(LockError(table, LockMode::kExclusive).find("open for reading in this program"),
              std::string::npos);
  }
  EXPECT_NE(LockError(dir.Path() / "none.DBF", LockMode::kShared).find("does not exist"),
            std::string::npos);
}
#endif

}  // namespace
}  // namespace znt
