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
#ifdef __linux__
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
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

#ifdef __linux__
// A store into a mapped page that fails raises SIGBUS instead of returning an error. Map
// only on local file systems that overwrite a file's blocks in place: there a store into a
// page holding file data needs no new space (copy-on-write file systems) and no network
// (network file systems), the usual causes of such failures.
bool MappingIsSafe(int fd) {
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0) return false;
  switch (info.f_type) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 share it
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}
#endif

}  // namespace

RecordFile::RecordFile(std::filesystem::path path, int descriptor, bool read_only)
    : path_(std::move(path)), descriptor_(descriptor), read_only_(read_only) {}

std::unique_ptr<RecordFile> RecordFile::Open(const std::filesystem::path& path,
                                             WriteMethod method, TableAccess access) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw TableError("Table " + path.string() + " is a folder, not a table file");
  }
  bool read_only = access == TableAccess::kReadOnly;
  int fd = OpenDescriptor(path, !read_only);
  if (fd < 0 && !read_only && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = OpenDescriptor(path, false);
    read_only = true;
  }
  if (fd < 0) {
    if (errno == ENOENT) throw TableError("Table " + path.string() + " does not exist");
    throw TableError("Cannot open table " + path.string() + ": " + SystemReason());
  }
  std::unique_ptr<RecordFile> file(new RecordFile(path, fd, read_only));
#ifdef __linux__
  if (!read_only && method == WriteMethod::kMappedWhereSafe && MappingIsSafe(fd)) {
    file->mapped_writes_ = true;
    file->MapWhole();
  }
#else
  static_cast<void>(method);
#endif
  return file;
}

RecordFile::~RecordFile() {
  Unmap();
  CloseDescriptor(descriptor_);
}

std::uint64_t RecordFile::Size() const {
  std::error_code error;
  const auto size = std::filesystem::file_size(path_, error);
  if (error) throw TableError("Cannot read table " + path_.string() + ": " + error.message());
  return size;
}

void RecordFile::ReadAt(std::uint64_t offset, char* data, std::size_t size) const {
  if (map_ != nullptr && size <= map_size_ && offset <= map_size_ - size) {
    // A load from a mapped page past the file's end raises SIGBUS, as a store does.
    const std::uint64_t file_size = CurrentSize();
    if (file_size < offset + size) ThrowChangedSize(file_size);
    std::memcpy(data, map_ + offset, size);
    return;
  }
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
  if (!mapped_writes_) {
    WritePositioned(offset, data, size);
    return;
  }
  if (size == 0) return;
  // A store into a mapped page past the file's end raises SIGBUS: the size is checked first.
  const std::uint64_t file_size = CurrentSize();
  if (size <= map_size_ && offset <= map_size_ - size) {
    // A truncation between this check and the copy still raises SIGBUS (a short window).
    if (file_size < offset + size) ThrowChangedSize(file_size);
    std::memcpy(map_ + offset, data, size);
    return;
  }
  // Past the mapping: a positioned write grows the file with real blocks (no hole that a
  // mapped store would have to allocate), then the mapping is widened to the new end.
  if (file_size < offset) ThrowChangedSize(file_size);
  WritePositioned(offset, data, size);
  MapWhole();
}

void RecordFile::WritePositioned(std::uint64_t offset, const char* data, std::size_t size) {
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

// Maps the whole file as it is now. When the system refuses, writes go on as positioned
// writes: nothing is lost, they are only slower.
void RecordFile::MapWhole() {
#ifdef __linux__
  struct stat info {};
  if (::fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    Unmap();
    mapped_writes_ = false;
    return;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size == 0) {  // nothing to map yet: the first write grows the file and maps it
    Unmap();
    return;
  }
  void* const at = map_ != nullptr
                       ? ::mremap(map_, map_size_, size, MREMAP_MAYMOVE)
                       : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor_, 0);
  if (at == MAP_FAILED) {
    Unmap();
    mapped_writes_ = false;
    return;
  }
  map_ = static_cast<char*>(at);
  map_size_ = size;
#endif
}

void RecordFile::Unmap() {
#ifdef __linux__
  if (map_ != nullptr) ::munmap(map_, map_size_);
#endif
  map_ = nullptr;
  map_size_ = 0;
}

std::uint64_t RecordFile::CurrentSize() const {
#ifdef __linux__
  // The end offset is the size; asking for it costs a fraction of an fstat, and this
  // descriptor's own position is never used (reads and writes are positioned).
  const off_t end = ::lseek(descriptor_, 0, SEEK_END);
  if (end < 0) {
    throw TableError("Cannot read the size of table " + path_.string() + ": " + SystemReason());
  }
  return static_cast<std::uint64_t>(end);
#else
  return Size();
#endif
}

void RecordFile::ThrowChangedSize(std::uint64_t size) const {
  throw TableError("Table " + path_.string() + " changed size outside the program (it has " +
                   std::to_string(size) + " bytes now): the change was not stored");
}

}  // namespace znt
