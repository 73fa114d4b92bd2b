#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace znt {

// Whether a file is opened for changes or only for reading.
enum class TableAccess : std::uint8_t { kReadWrite, kReadOnly };

// A file read and written at given offsets with one system call per write (no mapping: a
// full disk or a sparse file must give an error, never a signal). Errors are TableErrors
// naming the file and the system's reason.
class RecordFile {
 public:
  // Opens for reading and writing; a file that may only be read, or is asked for with
  // kReadOnly, opens read-only and refuses writes with a clear error. Anything but a
  // regular file (a folder, a FIFO, a device) is refused without waiting on it.
  static std::unique_ptr<RecordFile> Open(const std::filesystem::path& path,
                                          TableAccess access = TableAccess::kReadWrite);
  // Creates a new file for writing, the engine's own side file (the journal): exclusively,
  // so that nothing already there (a file, a symbolic link, a folder) is used or followed.
  static std::unique_ptr<RecordFile> CreateNew(const std::filesystem::path& path);
  // Opens the engine's own side file for reading, never through a symbolic link and never
  // waiting (a FIFO): null when nothing is there; `not_regular` tells a folder, link,
  // device or FIFO in its place, which is not opened.
  static std::unique_ptr<RecordFile> OpenSideFile(const std::filesystem::path& path,
                                                  bool& not_regular);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  bool IsReadOnly() const { return read_only_; }
  // Throws the TableError that a write to a read-only file gives.
  void RequireWritable() const;
  std::uint64_t Size() const;
  void ReadAt(std::uint64_t offset, char* data, std::size_t size) const;
  // Writes past the end grow the file. Throws TableError when the file is read-only or
  // the system refuses the write (no space, quota, I/O error).
  void WriteAt(std::uint64_t offset, const char* data, std::size_t size);
  // Cuts the file to `size` bytes (or grows it with zeros).
  void Resize(std::uint64_t size);
  // Waits until what was written is on the disk.
  void Sync();
  // Starts putting the bytes written at `offset` on the disk without waiting, so that the
  // disk works while the next bytes are prepared; only Sync tells that they are there. A
  // last page that is not whole is left to the next call or to Sync (started and then
  // written again, it would go to the disk twice). Does nothing where the system has no
  // such operation.
  void StartSync(std::uint64_t offset, std::uint64_t size);
  // Lets the system drop the file's cached pages that are on the disk (a file read again
  // only after a crash need not take memory, nor time when it is removed). Only advice.
  void DropCache();

 private:
  RecordFile(std::filesystem::path path, int descriptor, bool read_only);

  std::filesystem::path path_;
  int descriptor_;
  bool read_only_;
};

// Waits until the folder's entries (a created or removed file) are on the disk; does
// nothing where the system has no such operation (Windows).
void SyncFolderOf(const std::filesystem::path& file);

// A small file read whole: opened without waiting (a FIFO) and only when it is a regular
// file (a link is followed), at most `limit` bytes. nullopt when it is missing; throws
// std::system_error (ENODEV for anything but a regular file, EFBIG when it is larger than
// `limit`, or the system's error).
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t limit);

// The computer's physical memory in bytes (the largest value when it cannot be told): the
// bound for what a table image may take.
std::uint64_t PhysicalMemorySize();

// The memory a table image may take at most: the computer's physical memory, or this
// process's limit on its address space (ulimit -v) when that is smaller.
struct MemoryBound {
  std::uint64_t bytes;
  bool process_limit;  // the address-space limit, not the physical memory
};
MemoryBound TableMemoryBound();

}  // namespace znt
