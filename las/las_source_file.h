#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace znt {

// A LAS file opened for reading. Opening never waits (a FIFO or a device is opened without
// blocking) and refuses with LasError anything that is not a regular file: reading a FIFO
// would wait for a writer for ever.
class LasSourceFile {
 public:
  explicit LasSourceFile(const std::filesystem::path& path);
  ~LasSourceFile();
  LasSourceFile(const LasSourceFile&) = delete;
  LasSourceFile& operator=(const LasSourceFile&) = delete;

  // Reads up to `size` bytes; 0 at the end of the file. Throws LasError when it cannot.
  std::size_t Read(char* buffer, std::size_t size);
  // The file's size when it was opened, in bytes.
  std::uint64_t Size() const { return size_; }

 private:
  [[noreturn]] void Fail(const char* english, const char* russian, const std::string& reason) const;

  std::string name_;  // UTF-8, for errors
  std::uint64_t size_ = 0;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int descriptor_ = -1;
#endif
};

}  // namespace znt
