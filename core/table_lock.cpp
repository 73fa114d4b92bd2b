#include "core/table_lock.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "core/file_calls.h"
#include "core/table_error.h"
#include "errors/system_reason.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace znt {
namespace {

#ifdef _WIN32
using Handle = HANDLE;
const Handle kNoHandle = INVALID_HANDLE_VALUE;

// The lock covers one byte far past any table's end: LockFileEx locks are mandatory for
// the bytes they cover, so locking the table's own bytes would stop this process's and
// other programs' reads. Past the end they only exclude each other.
OVERLAPPED LockedByte() {
  OVERLAPPED at{};
  at.Offset = 0;
  at.OffsetHigh = 0x40000000u;  // byte 2^62
  return at;
}

Handle OpenForLock(const std::filesystem::path& table) {
  return ::CreateFileW(table.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
bool IsMissing() {
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
// The system's last failure, and its text as the English messages give it.
std::error_code LastFailure() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}
std::string EnglishReason(const std::error_code& code) {
  return "system error " + std::to_string(code.value());
}
// True when taken; false when another holder conflicts; throws nothing.
bool TryLock(Handle handle, const std::filesystem::path& table, LockMode mode, bool& failed) {
  if (FileCallFails(FileCall::kLock, table)) {
    failed = true;
    return false;
  }
  OVERLAPPED at = LockedByte();
  const DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (::LockFileEx(handle, flags, 0, 1, 0, &at)) return true;
  const DWORD error = ::GetLastError();
  // A file system without locks (some network shares): nobody can lock there, go on.
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return true;
  failed = error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING;
  return false;
}
void Release(Handle handle) {
  OVERLAPPED at = LockedByte();
  ::UnlockFileEx(handle, 0, 1, 0, &at);
  ::CloseHandle(handle);
}
#else
using Handle = int;
const Handle kNoHandle = -1;

// flock, not fcntl: an fcntl lock belongs to the process and goes as soon as any
// descriptor of the file is closed (a cursor reopening the table would drop it); a flock
// lock belongs to this one descriptor.
// Opened without waiting: a FIFO in the table's place would block an open for reading
// until a writer came. Anything but a regular file is refused (errno ENODEV).
Handle OpenForLock(const std::filesystem::path& table) {
  const int fd = ::open(table.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fd;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = ENODEV;
    return -1;
  }
  return fd;
}
bool IsMissing() { return errno == ENOENT; }
std::error_code LastFailure() { return {errno, std::generic_category()}; }
std::string EnglishReason(const std::error_code& code) { return code.message(); }
bool TryLock(Handle handle, const std::filesystem::path& table, LockMode mode, bool& failed) {
  const int operation = (mode == LockMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  while (FileCallFails(FileCall::kLock, table) || ::flock(handle, operation) != 0) {
    if (errno == EINTR) continue;
    // A file system without locks (some network mounts): nobody can lock there, go on.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return true;
    failed = errno != EWOULDBLOCK;
    return false;
  }
  return true;
}
void Release(Handle handle) { ::close(handle); }  // closing the descriptor drops its lock
#endif

std::string KeyOf(const std::filesystem::path& table) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(table, error);
  return (error ? std::filesystem::absolute(table, error) : canonical).string();
}

}  // namespace

struct TableLock::Holding {
  Handle handle = kNoHandle;
  LockMode mode = LockMode::kShared;
  ~Holding() {
    if (handle != kNoHandle) Release(handle);
  }
};

namespace {

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, std::weak_ptr<TableLock::Holding>>& Registry() {
  static std::map<std::string, std::weak_ptr<TableLock::Holding>> held;
  return held;
}

[[noreturn]] void ThrowInUse(const std::filesystem::path& table) {
  throw TableError("Table " + table.string() +
                       " is in use: another program is changing or reading it. Try again "
                       "when it has finished.",
                   "Таблица " + table.string() +
                       " занята: другая программа изменяет или читает ее. Повторите, когда "
                       "она закончит.");
}

// "Cannot open table" or "Cannot lock table" with the system's last failure, its reason in
// Russian words in the Russian text.
[[noreturn]] void ThrowLockFailure(const char* english, const char* russian,
                                   const std::filesystem::path& table) {
  const std::error_code code = LastFailure();
  throw TableError(english + table.string() + ": " + EnglishReason(code),
                   russian + table.string() + ": " + RussianSystemReason(code));
}

std::shared_ptr<TableLock::Holding> Acquire(const std::filesystem::path& table, LockMode mode,
                                            std::chrono::milliseconds wait) {
  std::error_code error;
  if (std::filesystem::is_directory(table, error)) {
    throw TableError("Table " + table.string() + " is a folder, not a table file",
                     "Таблица " + table.string() + " — это папка, а не файл таблицы");
  }
  auto holding = std::make_shared<TableLock::Holding>();
  holding->mode = mode;
  holding->handle = OpenForLock(table);
  if (holding->handle == kNoHandle) {
    if (IsMissing()) {
      throw TableError("Table " + table.string() + " does not exist",
                       "Таблица " + table.string() + " не существует");
    }
#ifndef _WIN32
    if (errno == ENODEV) {
      throw TableError(
          "Table " + table.string() + " is not a regular file (a FIFO, a device or a socket)",
          "Таблица " + table.string() + " — не обычный файл (канал, устройство или сокет)");
    }
#endif
    ThrowLockFailure("Cannot open table ", "Не удается открыть таблицу ", table);
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    bool failed = false;
    if (TryLock(holding->handle, table, mode, failed)) return holding;
    if (failed) ThrowLockFailure("Cannot lock table ", "Не удается заблокировать таблицу ", table);
    if (std::chrono::steady_clock::now() >= deadline) ThrowInUse(table);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

TableLock::TableLock(const std::filesystem::path& table, LockMode mode,
                     std::chrono::milliseconds wait) {
  const std::string key = KeyOf(table);
  const std::lock_guard<std::mutex> guard(RegistryMutex());
  auto& entry = Registry()[key];
  if (auto held = entry.lock()) {
    if (held->mode == LockMode::kShared && mode == LockMode::kExclusive) {
      throw TableError("Table " + table.string() +
                           " is open for reading in this program: it cannot be changed now",
                       "Таблица " + table.string() +
                           " открыта в этой программе для чтения: изменить ее сейчас нельзя");
    }
    holding_ = std::move(held);
    return;
  }
  holding_ = Acquire(table, mode, wait);
  entry = holding_;
}

TableLock::~TableLock() {
  if (!holding_) return;
  const std::lock_guard<std::mutex> guard(RegistryMutex());
  holding_.reset();  // the last holder releases the lock; the registry keeps an expired entry
}

TableLock::TableLock(TableLock&&) noexcept = default;
TableLock& TableLock::operator=(TableLock&&) noexcept = default;

bool TableLock::HeldByThisProcess(const std::filesystem::path& table, LockMode mode) {
  const std::string key = KeyOf(table);
  const std::lock_guard<std::mutex> guard(RegistryMutex());
  const auto found = Registry().find(key);
  if (found == Registry().end()) return false;
  const auto held = found->second.lock();
  return held && (mode == LockMode::kShared || held->mode == LockMode::kExclusive);
}

}  // namespace znt
