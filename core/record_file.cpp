#include "core/record_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/table_error.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace znt {
namespace {

std::string SystemReason() { return std::strerror(errno); }

#ifdef _WIN32
int OpenDescriptor(const std::filesystem::path& path, bool write) {
  return _wopen(path.c_str(), (write ? _O_RDWR : _O_RDONLY) | _O_BINARY | _O_NOINHERIT);
}
long long ReadSome(int fd, std::uint64_t offset, char* data, std::size_t size) {
  if (_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) return -1;
  return _read(fd, data, static_cast<unsigned>(size));
}
long long WriteSome(int fd, std::uint64_t offset, const char* data, std::size_t size) {
  if (_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) return -1;
  return _write(fd, data, static_cast<unsigned>(size));
}
void CloseDescriptor(int fd) { _close(fd); }
#else
int OpenDescriptor(const std::filesystem::path& path, bool write) {
  return ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
}
long long ReadSome(int fd, std::uint64_t offset, char* data, std::size_t size) {
  return ::pread(fd, data, size, static_cast<off_t>(offset));
}
long long WriteSome(int fd, std::uint64_t offset, const char* data, std::size_t size) {
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}
void CloseDescriptor(int fd) { ::close(fd); }
#endif

}  // namespace

RecordFile::RecordFile(std::filesystem::path path, int descriptor, bool read_only)
    : path_(std::move(path)), descriptor_(descriptor), read_only_(read_only) {}

std::unique_ptr<RecordFile> RecordFile::Open(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw TableError("Table " + path.string() + " is a folder, not a table file");
  }
  bool read_only = false;
  int fd = OpenDescriptor(path, true);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = OpenDescriptor(path, false);
    read_only = true;
  }
  if (fd < 0) {
    if (errno == ENOENT) throw TableError("Table " + path.string() + " does not exist");
    throw TableError("Cannot open table " + path.string() + ": " + SystemReason());
  }
  return std::unique_ptr<RecordFile>(new RecordFile(path, fd, read_only));
}

RecordFile::~RecordFile() { CloseDescriptor(descriptor_); }

std::uint64_t RecordFile::Size() const {
  std::error_code error;
  const auto size = std::filesystem::file_size(path_, error);
  if (error) throw TableError("Cannot read table " + path_.string() + ": " + error.message());
  return size;
}

void RecordFile::ReadAt(std::uint64_t offset, char* data, std::size_t size) const {
  while (size > 0) {
    const long long got = ReadSome(descriptor_, offset, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw TableError("Cannot read table " + path_.string() + ": " + SystemReason());
    if (got == 0) throw TableError("Table " + path_.string() + " ended while it was read");
    data += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
}

void RecordFile::WriteAt(std::uint64_t offset, const char* data, std::size_t size) {
  if (read_only_) {
    throw TableError("Table " + path_.string() + " is read-only: the change was not stored");
  }
  while (size > 0) {
    const long long put = WriteSome(descriptor_, offset, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      throw TableError("Cannot write table " + path_.string() + ": " + SystemReason());
    }
    data += put;
    offset += static_cast<std::uint64_t>(put);
    size -= static_cast<std::size_t>(put);
  }
}

}  // namespace znt
