/*
 * Turns plain files into offset-addressed storage whose reads and writes either cover the whole
 * range or throw. Two sets of small helpers of the same names, one for Windows and one for POSIX,
 * report failure as -1 with errno set, so the RecordFile methods below them are written once for
 * both. Bytes given to WriteAt count as stored on the disk only after Sync, and a newly made
 * file's name only after SyncFolderOf; StartSync merely lets the later Sync find less to do.
 * RecordFile failures become TableErrors in English and Russian, while ReadSmallFile throws
 * std::system_error and leaves the wording to its caller.
 */
#include "core/record_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "core/file_calls.h"
#include "core/table_error.h"
#include "errors/system_reason.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace znt {
namespace {

// The error for a failed system call: each beginning followed by the system's reason for
// `error` in that language.
TableError SystemError(const std::string& english, const std::string& russian, int error = errno) {
  // `error` defaults to errno as it stands at the call, so a caller that makes other system calls
  // between the failure and this one must save the code and pass it.
  return {english + ": " + std::strerror(error),
          russian + ": " + RussianSystemReason({error, std::generic_category()})};
}

#ifdef _WIN32
constexpr int kReadWrite = _O_RDWR;
constexpr int kReadOnly = _O_RDONLY;
constexpr int kCreate = _O_RDWR | _O_CREAT | _O_EXCL;
constexpr int kNoFollow = 0x40000000;  // only for OpenDescriptor: the reparse point itself
// The system's reason as the C runtime's errno, which the callers read as elsewhere.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    default:
      // Codes without a case of their own share EINVAL, so a caller that must tell another reason
      // apart needs a new case here.
      return EINVAL;
  }
}
// Opened with every kind of sharing, deleting and renaming too: the window keeps the table
// open, and other programs must still read, replace or remove it as on other systems.
// A file is opened only when it is a regular one on a disk: a pipe or a device is refused
// (ENODEV), a reparse point asked for with kNoFollow too (ELOOP).
int OpenDescriptor(const std::filesystem::path& path, int flags) {
  const bool no_follow = (flags & kNoFollow) != 0;
  // The private bit has to go before the comparisons below: kReadOnly | kNoFollow is not equal to
  // kReadOnly and would otherwise be opened for writing.
  flags &= ~kNoFollow;
  const bool writes = flags != kReadOnly;
  const HANDLE handle = ::CreateFileW(
      path.c_str(), writes ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      flags == kCreate ? CREATE_NEW : OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | (no_follow ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(::GetLastError());
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = ::GetFileType(handle) == FILE_TYPE_DISK &&
                       ::GetFileInformationByHandle(handle, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (!regular || (no_follow && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
    ::CloseHandle(handle);
    errno = regular ? ELOOP : ENODEV;
    return -1;
  }
  // On success the descriptor owns the handle, and _close releases both; only when no descriptor
  // could be made must the handle be closed here.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                 (writes ? _O_RDWR : _O_RDONLY) | _O_BINARY);
  if (fd < 0) ::CloseHandle(handle);
  return fd;
}
// Reads and writes name their offset in the call (as pread and pwrite do), never through
// the file's position: threads may read parts of one table side by side.
OVERLAPPED At(std::uint64_t offset) {
  // The 64-bit offset is split into two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}
// ReadFile and WriteFile take a 32-bit length, to which a plain cast would turn 4 GiB into 0.
// Capping a call at 1 GiB avoids that, and the loops in ReadAt, WriteAt and ReadSmallFile ask
// again for the rest.
DWORD Portion(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}
long long ReadSome(int fd, std::uint64_t offset, char* data, std::size_t size) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  if (::ReadFile(handle, data, Portion(size), &got, &at)) return got;
  const DWORD error = ::GetLastError();
  // With an offset given in the call, reading at or past the end is reported as an error; it
  // becomes 0 here, which is what pread returns and what the callers take for the end of the file.
  if (error == ERROR_HANDLE_EOF) return 0;
  errno = ErrnoOf(error);
  return -1;
}
long long WriteSome(int fd, std::uint64_t offset, const char* data, std::size_t size) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  OVERLAPPED at = At(offset);
  DWORD put = 0;
  if (::WriteFile(handle, data, Portion(size), &put, &at)) return put;
  errno = ErrnoOf(::GetLastError());
  return -1;
}
long long DescriptorSize(int fd) {
  struct _stat64 info {};
  return _fstat64(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}
// _chsize_s returns an error code and not -1, so its result is brought to the 0 or -1 that Resize
// tests for.
int ResizeDescriptor(int fd, std::uint64_t size) {
  return _chsize_s(fd, static_cast<long long>(size)) == 0 ? 0 : -1;
}
int SyncDescriptor(int fd) { return _commit(fd); }  // FlushFileBuffers underneath
void CloseDescriptor(int fd) { _close(fd); }
#else
constexpr int kReadWrite = O_RDWR;
constexpr int kReadOnly = O_RDONLY;
// O_EXCL makes the open fail when the name is taken, even by a dangling link, so creating a file
// cannot overwrite one.
constexpr int kCreate = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
constexpr int kNoFollow = O_NOFOLLOW;
// Opened without waiting (a FIFO would block the open until a writer came), and kept only
// when it is a regular file: anything else fails with ENODEV (EISDIR for a folder).
int OpenDescriptor(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return fd;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // The reason is worked out first and put into errno only after close, which may set errno
    // itself.
    const int reason = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    errno = reason;
    return -1;
  }
  // Reads and writes of a regular file never wait anyway; the flag goes all the same.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
long long ReadSome(int fd, std::uint64_t offset, char* data, std::size_t size) {
  return ::pread(fd, data, size, static_cast<off_t>(offset));
}
long long WriteSome(int fd, std::uint64_t offset, const char* data, std::size_t size) {
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}
long long DescriptorSize(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}
int ResizeDescriptor(int fd, std::uint64_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size));
}
#ifdef __APPLE__
int SyncDescriptor(int fd) { return ::fsync(fd); }
#else
// fdatasync also writes the metadata needed to read the data back, such as a changed file length,
// but may leave out the timestamps.
int SyncDescriptor(int fd) { return ::fdatasync(fd); }
#endif
void CloseDescriptor(int fd) { ::close(fd); }
#endif
#ifdef __linux__
// Only a start: an error here shows again in the Sync that follows, so it is not reported.
void StartSyncOfRange(int fd, std::uint64_t offset, std::uint64_t size) {
  ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(size),
                    SYNC_FILE_RANGE_WRITE);
}
// Only advice: pages that are not on the disk yet stay.
void DropCachedPages(int fd) { ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); }
#else
// Without a way to start early the whole work simply falls to Sync, so callers need not ask which
// system they run on.
void StartSyncOfRange(int, std::uint64_t, std::uint64_t) {}
void DropCachedPages(int) {}
#endif

}  // namespace

// Takes over the descriptor: from here on the destructor closes it, and nobody else may.
RecordFile::RecordFile(std::filesystem::path path, int descriptor, bool read_only)
    : path_(std::move(path)), descriptor_(descriptor), read_only_(read_only) {}

// Opens an existing table and never creates one. Read-write access is a wish: when the system
// refuses it, the table is opened for reading and the object remembers that, so the refusal shows
// only at the first write.
std::unique_ptr<RecordFile> RecordFile::Open(const std::filesystem::path& path,
                                             TableAccess access) {
  const auto a_folder = [&path] {
    return TableError("Table " + path.string() + " is a folder, not a table file",
                      "Таблица " + path.string() + " — это папка, а не файл таблицы");
  };
  std::error_code error;
  // Asked before opening because Windows answers an attempt to open a folder with "access denied",
  // which would hide the real reason. The overload with an error code does not throw; if the
  // question fails, the open below reports why.
  if (std::filesystem::is_directory(path, error)) throw a_folder();
  bool read_only = access == TableAccess::kReadOnly;
  int fd = OpenDescriptor(path, read_only ? kReadOnly : kReadWrite);
  if (fd < 0 && !read_only && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // If this attempt fails as well, errno now holds its reason, and that is the one reported
    // below.
    fd = OpenDescriptor(path, kReadOnly);
    read_only = true;
  }
  if (fd < 0) {
    if (errno == ENOENT) {
      throw TableError("Table " + path.string() + " does not exist",
                       "Таблица " + path.string() + " не существует");
    }
    if (errno == EISDIR) throw a_folder();
    if (errno == ENODEV) {
      throw TableError(
          "Table " + path.string() + " is not a regular file (a FIFO, a device or a socket)",
          "Таблица " + path.string() + " — не обычный файл (канал, устройство или сокет)");
    }
    throw SystemError("Cannot open table " + path.string(),
                      "Не удается открыть таблицу " + path.string());
  }
  return std::unique_ptr<RecordFile>(new RecordFile(path, fd, read_only));
}

// The new file is empty and open for both reading and writing. Its entry in the folder is not yet
// on the disk; that takes SyncFolderOf.
std::unique_ptr<RecordFile> RecordFile::CreateNew(const std::filesystem::path& path) {
  const int fd = OpenDescriptor(path, kCreate);
  if (fd < 0 && errno == EEXIST) {
    throw TableError("Cannot create file " + path.string() +
                         ": something of that name is in the way (a file, a link or a folder)",
                     "Не удается создать файл " + path.string() +
                         ": на его месте уже что-то есть (файл, ссылка или папка)");
  }
  if (fd < 0) {
    throw SystemError("Cannot create file " + path.string(),
                      "Не удается создать файл " + path.string());
  }
  return std::unique_ptr<RecordFile>(new RecordFile(path, fd, false));
}

// Has three quiet outcomes: an open read-only file; null with not_regular false, when nothing of
// that name exists; null with not_regular true, when something else stands there, a symbolic link
// included. Other failures throw, so null cannot be mistaken for a file that exists but could not
// be opened.
std::unique_ptr<RecordFile> RecordFile::OpenSideFile(const std::filesystem::path& path,
                                                     bool& not_regular) {
  not_regular = false;
  const int fd = OpenDescriptor(path, kReadOnly | kNoFollow);
  if (fd >= 0) return std::unique_ptr<RecordFile>(new RecordFile(path, fd, true));
  if (errno == ENOENT) return nullptr;
  // A symbolic link (ELOOP on POSIX) or anything but a regular file.
  if (errno == ELOOP || errno == EISDIR || errno == ENODEV || errno == EMLINK) {
    // EMLINK is here because some systems, FreeBSD among them, answer O_NOFOLLOW on a link with it
    // instead of ELOOP.
    not_regular = true;
    return nullptr;
  }
  throw SystemError("Cannot open file " + path.string(),
                    "Не удается открыть файл " + path.string());
}

RecordFile::~RecordFile() { CloseDescriptor(descriptor_); }

// Asks the system at each call and keeps nothing, so growth or shrinking caused by another process
// is seen.
std::uint64_t RecordFile::Size() const {
  const long long size = DescriptorSize(descriptor_);
  if (size < 0) {
    throw SystemError("Cannot read table " + path_.string(),
                      "Не удается прочитать таблицу " + path_.string());
  }
  return static_cast<std::uint64_t>(size);
}

// Fills all of `data` or throws, in which case the buffer may already be partly overwritten. One
// call may bring less than asked: of 1000 bytes wanted at offset 0, a first read of 600 leaves 400
// to be read at offset 600.
void RecordFile::ReadAt(std::uint64_t offset, char* data, std::size_t size) const {
  while (size > 0) {
    const long long got = ReadSome(descriptor_, offset, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      throw SystemError("Cannot read table " + path_.string(),
                        "Не удается прочитать таблицу " + path_.string());
    }
    // Something was still wanted, so 0 means the range reaches past the end of the file; without
    // this test the loop would never finish.
    if (got == 0) {
      throw TableError("Table " + path_.string() + " ended while it was read",
                       "Таблица " + path_.string() + " оборвалась при чтении");
    }
    data += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
}

void RecordFile::RequireWritable() const {
  if (read_only_) {
    throw TableError(
        "Table " + path_.string() + " is read-only: the change was not stored",
        "Таблица " + path_.string() + " открыта только для чтения: изменение не сохранено");
  }
}

// Several system calls may be needed, and a failure in a later one leaves the earlier portions in
// the file. A caller that needs all or nothing has to arrange that itself.
void RecordFile::WriteAt(std::uint64_t offset, const char* data, std::size_t size) {
  RequireWritable();
  while (size > 0) {
    // When FileCallFails returns true, the system call is skipped and the result handled like a
    // real failure, with errno as it then stands.
    const long long put = FileCallFails(FileCall::kWrite, path_, offset, size)
                              ? -1
                              : WriteSome(descriptor_, offset, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that takes no bytes sets no errno, so a full disk is given as the reason; ending
      // here also keeps the loop from spinning.
      if (put == 0) errno = ENOSPC;
      throw SystemError("Cannot write table " + path_.string(),
                        "Не удается записать таблицу " + path_.string());
    }
    data += put;
    offset += static_cast<std::uint64_t>(put);
    size -= static_cast<std::size_t>(put);
  }
}

void RecordFile::Resize(std::uint64_t size) {
  if (FileCallFails(FileCall::kResize, path_, 0, size) ||
      ResizeDescriptor(descriptor_, size) != 0) {
    throw SystemError("Cannot write table " + path_.string(),
                      "Не удается записать таблицу " + path_.string());
  }
}

void RecordFile::Sync() {
  // Nothing can have been written through a read-only descriptor, so there is nothing to flush.
  if (read_only_) return;
  if (FileCallFails(FileCall::kSync, path_) || SyncDescriptor(descriptor_) != 0) {
    throw SystemError("Cannot write table " + path_.string() + " to the disk",
                      "Не удается записать таблицу " + path_.string() + " на диск");
  }
}

// Starts writing whole pages only, with both ends rounded down. Offset 5000 and size 10000 give
// 4096 up to 12288; the page in which the range ends, at 15000, is left to Sync.
void RecordFile::StartSync(std::uint64_t offset, std::uint64_t size) {
  constexpr std::uint64_t kPage = 4096;
  const std::uint64_t from = offset / kPage * kPage;
  const std::uint64_t to = (offset + size) / kPage * kPage;
  // An empty range must not go through: sync_file_range takes a length of 0 to mean everything up
  // to the end of the file.
  if (!read_only_ && to > from) StartSyncOfRange(descriptor_, from, to - from);
}

void RecordFile::DropCache() { DropCachedPages(descriptor_); }

// Syncing a file does not by itself put its name on the disk. After a file is created, renamed or
// removed, the folder that lists it has to be synced too, or a power cut may undo that step.
void SyncFolderOf(const std::filesystem::path& file) {
#ifndef _WIN32
  std::filesystem::path folder = file.parent_path();
  // A bare name such as "zNT.DBF" has an empty parent path, which cannot be opened; it stands for
  // the current folder.
  if (folder.empty()) folder = ".";
  const auto cannot_write = [&folder](int error) {
    return SystemError("Cannot write folder " + folder.string() + " to the disk",
                       "Не удается записать папку " + folder.string() + " на диск", error);
  };
  if (const int fault = FileCallFault(FileCall::kSyncFolder, folder)) throw cannot_write(fault);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the folder cannot be opened for reading: its entries stay as they are
  const int synced = ::fsync(fd);
  // Saved before close, which may overwrite errno.
  const int saved = errno;
  ::close(fd);
  // Some file systems refuse fsync on a folder (EINVAL); their entries are durable anyway.
  if (synced != 0 && saved != EINVAL) throw cannot_write(saved);
#else
  static_cast<void>(file);
#endif
}

std::uint64_t PhysicalMemorySize() {
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (::GlobalMemoryStatusEx(&status)) return status.ullTotalPhys;
#else
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
  }
#endif
  // An unknown amount counts as the largest number, so comparing against it refuses nothing.
  return std::numeric_limits<std::uint64_t>::max();
}

// Returns null only when the file does not exist; an empty file gives an empty string. A size
// equal to `limit` is still accepted. Unlike OpenSideFile it does not ask for kNoFollow, so a link
// to a regular file is read.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t limit) {
  const int fd = OpenDescriptor(path, kReadOnly);
  if (fd < 0 && errno == ENOENT) return std::nullopt;
  // A folder is reported with the same code as a device or a FIFO, so callers have one code for
  // "not a regular file".
  if (fd < 0) throw std::system_error(errno == EISDIR ? ENODEV : errno, std::generic_category());
  // Closes the descriptor on every way out, the throws below included. Those have copied errno
  // into the exception by then, so closing cannot spoil the reason.
  struct Closing {
    int fd;
    ~Closing() { CloseDescriptor(fd); }
  } const closing{fd};
  const long long size = DescriptorSize(fd);
  if (size < 0) throw std::system_error(errno, std::generic_category());
  if (static_cast<unsigned long long>(size) > limit) {
    throw std::system_error(EFBIG, std::generic_category());
  }
  // The size is taken once: bytes added to the file after that are not read, which also keeps the
  // result within `limit`.
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t length = 0;
  while (length < bytes.size()) {
    const long long got = ReadSome(fd, length, bytes.data() + length, bytes.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::system_error(errno, std::generic_category());
    if (got == 0) break;  // shorter by now: what is there
    length += static_cast<std::size_t>(got);
  }
  bytes.resize(length);
  return bytes;
}

// Gives the smaller of physical memory and the process's address space limit; the flag is true
// when that limit decides. With 16 GiB of memory and a limit of 4 GiB the result is 4 GiB and
// true; without a limit it is 16 GiB and false.
MemoryBound TableMemoryBound() {
  MemoryBound bound{PhysicalMemorySize(), false};
#ifndef _WIN32
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < bound.bytes) {
    bound = {static_cast<std::uint64_t>(limit.rlim_cur), true};
  }
#endif
  return bound;
}

}  // namespace znt
