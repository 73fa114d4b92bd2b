#include "las/las_source_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "las/las_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace znt {
namespace {

[[noreturn]] void NotRegular(const std::string& name, bool folder) {
  if (folder) throw LasError(name, 0, "is a folder, not a file", "это папка, а не файл");
  throw LasError(name, 0, "is not a regular file (a FIFO, a device or the like)",
                 "не обычный файл (канал, устройство или подобное)");
}

#ifdef _WIN32
std::string LastErrorText() {
  return std::system_category().message(static_cast<int>(GetLastError()));
}
#endif

}  // namespace

void LasSourceFile::Fail(const char* english, const char* russian,
                         const std::string& reason) const {
  throw LasError(name_, 0, std::string(english) + ": " + reason,
                 std::string(russian) + ": " + reason);
}

#ifdef _WIN32

LasSourceFile::LasSourceFile(const std::filesystem::path& path) : name_(path.u8string()) {
  std::error_code error;
  // CreateFileW would refuse a folder with a mere access error, so the folder is told apart first.
  if (std::filesystem::is_directory(path, error)) NotRegular(name_, true);
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Fail("cannot open the file", "не удаётся открыть файл", LastErrorText());
  }
  handle_ = handle;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    // The destructor does not run when a constructor throws, so the handle is closed by hand here.
    CloseHandle(handle);
    handle_ = nullptr;
    NotRegular(name_, false);
  }
  LARGE_INTEGER size{};
  if (GetFileSizeEx(handle, &size)) size_ = static_cast<std::uint64_t>(size.QuadPart);
}

LasSourceFile::~LasSourceFile() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

std::size_t LasSourceFile::Read(char* buffer, std::size_t size) {
  DWORD got = 0;
  // ReadFile counts in 32 bits: a larger request is cut to 1 GiB, and the caller reads on after
  // the short count.
  const auto wanted = static_cast<DWORD>(size > (DWORD{1} << 30) ? (DWORD{1} << 30) : size);
  if (!ReadFile(static_cast<HANDLE>(handle_), buffer, wanted, &got, nullptr)) {
    Fail("cannot read the file", "не удаётся прочитать файл", LastErrorText());
  }
  return got;
}

#else

LasSourceFile::LasSourceFile(const std::filesystem::path& path) : name_(path.u8string()) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor_ < 0)
    Fail("cannot open the file", "не удаётся открыть файл", std::strerror(errno));
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) {
    // Taken before close, which may change errno.
    const std::string reason = std::strerror(errno);
    ::close(descriptor_);
    descriptor_ = -1;
    Fail("cannot open the file", "не удаётся открыть файл", reason);
  }
  // The status is that of the opened descriptor, so the file tested is the one that will be read.
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor_);
    descriptor_ = -1;
    NotRegular(name_, S_ISDIR(status.st_mode));
  }
  size_ = static_cast<std::uint64_t>(status.st_size);
}

LasSourceFile::~LasSourceFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t LasSourceFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(descriptor_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    // A signal can interrupt read before it delivers a byte; that alone is tried again.
    if (errno != EINTR)
      Fail("cannot read the file", "не удаётся прочитать файл", std::strerror(errno));
  }
}

#endif

}  // namespace znt
