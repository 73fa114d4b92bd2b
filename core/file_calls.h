#pragma once

#include <cstdint>
#include <filesystem>

namespace znt {

// The file operations that decide what survives a crash: each goes through one routine of
// the engine (a write, a flush of a file or of a folder, a cut, a rename, a removal, a
// lock), and each such routine asks the test hook first, inside itself, so that a test
// sees exactly the calls that are made (a flush left out is a hook call missing).
enum class FileCall : std::uint8_t {
  kWrite,       // `size` bytes at `offset` of `file`
  kResize,      // `file` cut or grown to `size` bytes
  kSync,        // `file`'s written bytes put on the disk
  kSyncFolder,  // the entries of the folder `file` put on the disk
  kRename,      // `file` renamed to `to`
  kRemove,      // `file` removed
  kLock,        // `file` locked
};

struct FileCallInfo {
  FileCall call;
  const std::filesystem::path& file;
  const std::filesystem::path* to;  // kRename only
  std::uint64_t offset;
  std::uint64_t size;
};

// Called before each operation; returns 0 to let it go on, or a system error number
// (EIO, ENOSPC) that the operation then fails with, as if the system had given it. Null
// (the default) lets every operation go on.
using FileCallHook = int (*)(const FileCallInfo& info);
void SetFileCallHookForTesting(FileCallHook hook);

// The hook's answer for one operation (0 without a hook): for the engine's routines.
int FileCallFault(FileCall call, const std::filesystem::path& file, std::uint64_t offset = 0,
                  std::uint64_t size = 0, const std::filesystem::path* to = nullptr);
// Whether the hook fails the operation; errno (and on Windows the thread's last error) then
// holds its error, as the system's own failure would leave them.
bool FileCallFails(FileCall call, const std::filesystem::path& file, std::uint64_t offset = 0,
                   std::uint64_t size = 0, const std::filesystem::path* to = nullptr);

}  // namespace znt
