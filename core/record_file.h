#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace znt {

// A file read and written at given offsets, one system call per write, so that a record
// reaches the file before Post returns. Errors are TableErrors naming the file.
class RecordFile {
 public:
  // Opens for reading and writing; a file that may only be read opens read-only and
  // refuses writes with a clear error.
  static std::unique_ptr<RecordFile> Open(const std::filesystem::path& path);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  std::uint64_t Size() const;
  void ReadAt(std::uint64_t offset, char* data, std::size_t size) const;
  void WriteAt(std::uint64_t offset, const char* data, std::size_t size);

 private:
  RecordFile(std::filesystem::path path, int descriptor, bool read_only);
  std::filesystem::path path_;
  int descriptor_;
  bool read_only_;
};

}  // namespace znt
