#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace znt {

enum class LockMode : unsigned char { kShared, kExclusive };

// How long a command waits for a table another program holds before it gives up.
inline constexpr std::chrono::milliseconds kTableLockWait{2000};

// An advisory lock on a table file for the lifetime of the object: exclusive for a
// command that writes the table, shared for one that only reads it. Other programs that
// lock the table (another zntcli, the window) wait for it; programs that do not lock
// (a spreadsheet reading the file) are not hindered.
//
// Within one process locks on one file are shared: a second TableLock on a file this
// process holds exclusively (or shared, when asking for shared) joins the held lock, so
// that a command's lock covers the cursors it opens. Asking for exclusive while this
// process holds the file shared is refused (TableError): nothing may write under a
// reader's lock.
class TableLock {
 public:
  // Waits at most `wait` while another program holds a lock that conflicts, then throws
  // TableError naming the table and saying that it is in use. A missing table or one that
  // cannot be opened throws the same TableError as opening the table does.
  TableLock(const std::filesystem::path& table, LockMode mode,
            std::chrono::milliseconds wait = kTableLockWait);
  ~TableLock();
  TableLock(TableLock&&) noexcept;
  TableLock& operator=(TableLock&&) noexcept;

  // Whether this process holds `table` in `mode` at least (an exclusive lock counts as shared).
  static bool HeldByThisProcess(const std::filesystem::path& table, LockMode mode);

  struct Holding;  // the one open file and lock per table and process

 private:
  std::shared_ptr<Holding> holding_;
};

}  // namespace znt
