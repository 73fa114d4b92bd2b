#include "core/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>

#include "core/file_calls.h"
#include "core/record_file.h"
#include "errors/operator_error.h"
#include "errors/system_reason.h"

#ifdef _WIN32
#include <windows.h>
// The system's macro would rename this file's ReplaceFile to ReplaceFileW, which callers
// that do not include <windows.h> never find.
#undef ReplaceFile
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace znt {
namespace {

namespace fs = std::filesystem;

constexpr int kNameAttempts = 100;
// Temporaries are ".zNT~" and three of these: never longer than "!Res.txt", and with a
// tilde that a user's own ".zNT…" file hardly has.
constexpr std::string_view kTemporaryPrefix = ".zNT~";
constexpr std::size_t kTemporaryRandomLength = 3;
constexpr std::string_view kTemporaryLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
// Links followed at most, as the system does before it reports a loop.
constexpr int kMaxLinkDepth = 40;

std::atomic<FlushObserver> flush_observer{nullptr};

void ObserveFlush(const fs::path& flushed) {
  if (const FlushObserver observer = flush_observer.load()) observer(flushed);
}

std::string Utf8(const fs::path& path) { return path.u8string(); }

// A step of the replacement that failed, in both languages of the operator: "Cannot create
// file" is the platform's own text and stays English in the window too.
enum class FileStep { kCreate, kWrite, kReplace, kRead };

[[noreturn]] void ThrowFileError(FileStep step, const fs::path& file, const std::string& english,
                                 const std::string& russian) {
  const std::string name = Utf8(file);
  switch (step) {
    case FileStep::kCreate:
      throw OperatorError("Cannot create file " + name + english,
                          "Cannot create file " + name + russian);
    case FileStep::kWrite:
      throw OperatorError("Cannot write file " + name + english,
                          "Не удается записать файл " + name + russian);
    case FileStep::kReplace:
      throw OperatorError("Cannot replace file " + name + english,
                          "Не удается заменить файл " + name + russian);
    case FileStep::kRead:
      break;
  }
  throw OperatorError("Cannot read file " + name + english,
                      "Не удается прочитать файл " + name + russian);
}

bool IsOwnTemporaryName(const std::string& name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryRandomLength) return false;
  if (name.compare(0, kTemporaryPrefix.size(), kTemporaryPrefix) != 0) return false;
  return name.find_first_not_of(kTemporaryLetters, kTemporaryPrefix.size()) == std::string::npos;
}

std::string RandomTemporaryName() {
  static std::atomic<unsigned> counter{0};
  std::random_device random_source;
  std::uint64_t bits = (std::uint64_t{random_source()} << 32) ^ random_source() ^ counter++;
  std::string name(kTemporaryPrefix);
  for (std::size_t i = 0; i < kTemporaryRandomLength; ++i) {
    name += kTemporaryLetters[bits % kTemporaryLetters.size()];
    bits /= kTemporaryLetters.size();
  }
  return name;
}

// The file a replacement of `target` must replace: the end of its chain of symbolic links,
// so that the links stay. A chain that loops ends where the system would give up.
fs::path FollowLinks(fs::path path) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error)) || error) return path;
    const fs::path next = fs::read_symlink(path, error);
    if (error) return path;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

fs::path FolderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

#ifdef _WIN32

// The system's text for a Windows error code, in UTF-8.
std::string SystemReason(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide(text != nullptr ? text : L"", length);
  if (text != nullptr) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L'.')) {
    wide.pop_back();
  }
  if (wide.empty()) return "error " + std::to_string(code);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), bytes,
                      nullptr, nullptr);
  return utf8;
}

// The system's last failure.
std::error_code LastCode() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// A temporary that another writer still has open cannot be deleted: it is left alone.
void RemoveStaleTemporary(const fs::path& path) { DeleteFileW(path.c_str()); }

#else

int LockFile(int fd, const fs::path& file, int operation) {
  return FileCallFails(FileCall::kLock, file) ? -1 : ::flock(fd, operation);
}

// The system's last failure.
std::error_code LastCode() { return {errno, std::generic_category()}; }

// Whether `path` still names the file open as `fd`.
bool NamesOpenFile(const fs::path& path, int fd) {
  struct stat named {};
  struct stat open_file {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open_file) == 0 &&
         named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
}

// Removes a temporary of ours only when no running writer holds its lock, i.e. the writer
// that made it was killed; links and other people's files are never touched. The lock is
// held through the unlink, so a writer that locks the file after it finds its name gone.
void RemoveStaleTemporary(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
      LockFile(fd, path, LOCK_EX | LOCK_NB) == 0 && NamesOpenFile(path, fd)) {
    if (!FileCallFails(FileCall::kRemove, path)) ::unlink(path.c_str());
  }
  ::close(fd);
}

// Marks a just-created temporary as in use. False when another writer's clean-up took it
// in the moment between its creation and the lock: that one holds the lock or has removed
// the name. A file system without flock leaves the temporary unmarked, as no clean-up can
// lock it either.
bool LockFreshTemporary(int fd, const fs::path& path) {
  if (LockFile(fd, path, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
  return NamesOpenFile(path, fd);
}

// Flushes the folder's entries (the rename) to the disk. Some file systems cannot flush a
// folder; the new content is in place by then, so a failure here is not reported.
void FlushFolder(const fs::path& folder) {
  if (FileCallFails(FileCall::kSyncFolder, folder)) return;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
  ObserveFlush(folder);
}

#endif

// The error of a step with the system's reason for the failure `code` (on Windows the
// system's own text for its error codes).
[[noreturn]] void ThrowFileError(FileStep step, const fs::path& file, const std::error_code& code) {
  std::string reason = code.message();
#ifdef _WIN32
  if (code.category() == std::system_category()) {
    reason = SystemReason(static_cast<DWORD>(code.value()));
  }
#endif
  ThrowFileError(step, file, ": " + reason, ": " + RussianSystemReason(code));
}

void RemoveStaleTemporaries(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (IsOwnTemporaryName(Utf8(it->path().filename()))) RemoveStaleTemporary(it->path());
  }
}

void RemoveQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

struct FileReplacement::Handle {
#ifdef _WIN32
  HANDLE file = INVALID_HANDLE_VALUE;
  void Close() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
  }
#else
  int fd = -1;
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
#endif
  ~Handle() { Close(); }
};

FileReplacement::FileReplacement(const fs::path& target)
    : target_(target), replaced_(FollowLinks(target)), handle_(std::make_unique<Handle>()) {
  std::error_code error;
  const fs::file_status replaced = fs::symlink_status(replaced_, error);
  if (fs::is_symlink(replaced)) {
    ThrowFileError(FileStep::kCreate, target_, {ELOOP, std::generic_category()});
  }
  // A device, FIFO or socket in the file's place (through a link too) is never swapped
  // for a regular file, and a folder is never replaced: both are refused before anything
  // is written, so that a caller learns it before it changes anything else.
  if (fs::is_directory(replaced)) {
    ThrowFileError(FileStep::kReplace, target_, std::make_error_code(std::errc::is_a_directory));
  }
  if (fs::exists(replaced) && !fs::is_regular_file(replaced)) {
    ThrowFileError(FileStep::kReplace, target_, ": not a regular file", ": это не обычный файл");
  }
  const fs::path folder = FolderOf(replaced_);
  RemoveStaleTemporaries(folder);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const fs::path candidate = replaced_.parent_path() / fs::u8path(RandomTemporaryName());
#ifdef _WIN32
    // No FILE_SHARE_DELETE: while the writer holds it, nobody removes it as stale. It is
    // held until the rename, which goes through this handle (hence DELETE access).
    handle_->file =
        CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_->file != INVALID_HANDLE_VALUE) {
      temporary_ = candidate;
      return;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      ThrowFileError(FileStep::kCreate, target_, LastCode());
    }
#else
    handle_->fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle_->fd >= 0) {
      // Held until the rename: marks the temporary as in use for RemoveStaleTemporary.
      if (LockFreshTemporary(handle_->fd, candidate)) {
        temporary_ = candidate;
        return;
      }
      // The other writer's clean-up removes the name; this one tries another.
      handle_->Close();
      continue;
    }
    if (errno != EEXIST) {
      ThrowFileError(FileStep::kCreate, target_, LastCode());
    }
#endif
  }
  ThrowFileError(FileStep::kCreate, target_, {EEXIST, std::generic_category()});
}

FileReplacement::~FileReplacement() {
  handle_->Close();
  if (!committed_) RemoveQuietly(temporary_);
}

void FileReplacement::Write(std::string_view bytes) {
  while (!bytes.empty()) {
#ifdef _WIN32
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
    DWORD written = 0;
    if (FileCallFails(FileCall::kWrite, temporary_, 0, chunk) ||
        !::WriteFile(handle_->file, bytes.data(), chunk, &written, nullptr)) {
      ThrowFileError(FileStep::kWrite, target_, LastCode());
    }
#else
    const ssize_t written = FileCallFails(FileCall::kWrite, temporary_, 0, bytes.size())
                                ? -1
                                : ::write(handle_->fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      ThrowFileError(FileStep::kWrite, target_, LastCode());
    }
#endif
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void FileReplacement::WriteByName(const std::function<void(const fs::path& temporary)>& write) {
#ifdef _WIN32
  // Another open of the file clashes with this handle's DELETE access.
  handle_->Close();
  write(temporary_);
  handle_->file =
      CreateFileW(temporary_.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_->file == INVALID_HANDLE_VALUE ||
      !SetFilePointerEx(handle_->file, LARGE_INTEGER{}, nullptr, FILE_END)) {
    ThrowFileError(FileStep::kWrite, target_, LastCode());
  }
#else
  write(temporary_);
#endif
}

void FileReplacement::Flush() {
#ifdef _WIN32
  const bool synced =
      !FileCallFails(FileCall::kSync, temporary_) && FlushFileBuffers(handle_->file);
#else
  struct stat old_file {};
  if (::stat(replaced_.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode) &&
      ::fchmod(handle_->fd, old_file.st_mode & 07777) != 0) {
    ThrowFileError(FileStep::kWrite, target_, LastCode());
  }
  const bool synced = !FileCallFails(FileCall::kSync, temporary_) && ::fsync(handle_->fd) == 0;
#endif
  if (!synced) ThrowFileError(FileStep::kWrite, target_, LastCode());
  ObserveFlush(temporary_);
  flushed_ = true;
}

void FileReplacement::Rename() {
#ifdef _WIN32
  // Renamed through its own handle, never closed before: a closed temporary could be
  // taken for a stale one by another writer's clean-up. The name is read as MoveFileExW
  // reads it (a relative one from the current folder).
  const std::wstring name = replaced_.wstring();
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, name.data(), rename->FileNameLength);
  if (FileCallFails(FileCall::kRename, temporary_, 0, 0, &replaced_) ||
      !SetFileInformationByHandle(handle_->file, FileRenameInfo, rename,
                                  static_cast<DWORD>(buffer.size()))) {
    ThrowFileError(FileStep::kReplace, target_, LastCode());
  }
  committed_ = true;
  handle_->Close();
#else
  if (FileCallFails(FileCall::kRename, temporary_, 0, 0, &replaced_) ||
      ::rename(temporary_.c_str(), replaced_.c_str()) != 0) {
    ThrowFileError(FileStep::kReplace, target_, LastCode());
  }
  committed_ = true;
  handle_->Close();
  FlushFolder(FolderOf(replaced_));
#endif
}

void FileReplacement::Commit() {
  if (!flushed_) Flush();
  Rename();
}

void ReplaceFile(const fs::path& target,
                 const std::function<void(const fs::path& temporary)>& write) {
  FileReplacement replacement(target);
  replacement.WriteByName(write);
  replacement.Commit();
}

void WriteBytesReplacing(const fs::path& target, std::string_view bytes) {
  FileReplacement replacement(target);
  replacement.Write(bytes);
  replacement.Commit();
}

std::string JoinLinesCrLf(const std::vector<Cp1251Text>& lines) {
  std::string bytes;
  for (const Cp1251Text& line : lines) {
    bytes += line.Bytes();
    bytes += "\r\n";
  }
  return bytes;
}

void WriteLinesReplacing(const fs::path& target, const std::vector<Cp1251Text>& lines) {
  WriteBytesReplacing(target, JoinLinesCrLf(lines));
}

void ReplaceFilesTogether(std::vector<std::unique_ptr<FileReplacement>>& files) {
  // Every new file is complete on the disk before the first old one goes.
  for (const auto& file : files) file->Flush();
  // A second name for each old file, so that a failed later rename can put it back.
  std::vector<fs::path> backups;
  // The targets that had no old file: a failed later rename takes the new one away again.
  std::vector<bool> was_missing;
  auto drop_backups = [&backups] {
    for (const fs::path& backup : backups) RemoveQuietly(backup);
  };
  for (const auto& file : files) {
    fs::path backup;
    std::error_code error;
    was_missing.push_back(!fs::exists(fs::symlink_status(file->ReplacedFile(), error)));
    if (fs::is_regular_file(file->ReplacedFile(), error)) {
      for (int attempt = 0; attempt < kNameAttempts && backup.empty(); ++attempt) {
        const fs::path candidate =
            file->ReplacedFile().parent_path() / fs::u8path(RandomTemporaryName());
        fs::create_hard_link(file->ReplacedFile(), candidate, error);
        if (!error) backup = candidate;
        if (error && error != std::errc::file_exists) break;
      }
    }
    backups.push_back(backup);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      files[i]->Rename();
    } catch (...) {
      for (std::size_t done = 0; done < i; ++done) {
        std::error_code ignored;
        if (was_missing[done]) RemoveQuietly(files[done]->ReplacedFile());
        if (backups[done].empty()) continue;
        fs::rename(backups[done], files[done]->ReplacedFile(), ignored);
        if (!ignored) backups[done].clear();
      }
      drop_backups();
      throw;
    }
  }
  drop_backups();
}

std::vector<Cp1251Text> ReadLines(const fs::path& file) {
  // Opened without waiting and only when regular (a FIFO in a log's place would hold the
  // window at its start); a text file of this program's is far below the bound.
  constexpr std::size_t kLimit = std::size_t{64} << 20;
  std::optional<std::string> read;
  try {
    read = ReadSmallFile(file, kLimit);
  } catch (const std::system_error&) {
    ThrowFileError(FileStep::kRead, file, "", "");
  }
  if (!read) ThrowFileError(FileStep::kRead, file, "", "");
  const std::string& content = *read;

  std::vector<Cp1251Text> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    const bool has_ending = end != std::string::npos;
    if (!has_ending) end = content.size();
    std::size_t line_end = end;
    if (has_ending && line_end > start && content[line_end - 1] == '\r') --line_end;
    lines.push_back(Cp1251Text::FromBytes(content.substr(start, line_end - start)));
    start = has_ending ? end + 1 : end;
  }
  return lines;
}

void SetFlushObserverForTesting(FlushObserver observer) { flush_observer.store(observer); }

}  // namespace znt
