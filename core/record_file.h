#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace znt {

// How writes reach the file. Either way a write is in the operating system's file cache
// (another program's read sees it) when WriteAt returns.
enum class WriteMethod : std::uint8_t {
  // A copy into a shared mapping of the file where the system and the file system allow
  // it safely (Linux on ext2/3/4, XFS, tmpfs), positioned writes elsewhere.
  kMappedWhereSafe,
  // One positioned write system call per write.
  kPositionedWrites,
};

// Whether a file is opened for changes or only for reading.
enum class TableAccess : std::uint8_t { kReadWrite, kReadOnly };

// A file read and written at given offsets, so that a record reaches the file before Post
// returns. Errors are TableErrors naming the file.
class RecordFile {
 public:
  // Opens for reading and writing; a file that may only be read, or is asked for with
  // kReadOnly, opens read-only and refuses writes with a clear error.
  static std::unique_ptr<RecordFile> Open(const std::filesystem::path& path,
                                          WriteMethod method = WriteMethod::kMappedWhereSafe,
                                          TableAccess access = TableAccess::kReadWrite);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  std::uint64_t Size() const;
  void ReadAt(std::uint64_t offset, char* data, std::size_t size) const;
  // Writes past the end grow the file. Throws TableError when the file is read-only, the
  // system refuses the write, or (mapped writes) another program cut the file short so
  // that the write would start or end past its end.
  void WriteAt(std::uint64_t offset, const char* data, std::size_t size);
  // True while writes go through a mapping of the file.
  bool IsMapped() const { return map_ != nullptr; }

 private:
  RecordFile(std::filesystem::path path, int descriptor, bool read_only);
  void WritePositioned(std::uint64_t offset, const char* data, std::size_t size);
  void MapWhole();
  void Unmap();
  std::uint64_t CurrentSize() const;
  [[noreturn]] void ThrowChangedSize(std::uint64_t size) const;

  std::filesystem::path path_;
  int descriptor_;
  bool read_only_;
  // Writes go through the mapping: set at Open when it is safe, cleared when mapping fails.
  bool mapped_writes_ = false;
  char* map_ = nullptr;  // bytes [0, map_size_) of the file; null while none is mapped
  std::size_t map_size_ = 0;
};

}  // namespace znt
