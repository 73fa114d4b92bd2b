/*
 * Keeps one process-wide hook that can make a file operation fail on purpose; FileCallFails turns
 * its answer into errno, while FileCallFault only returns it.
 */
#include "core/file_calls.h"

#include <atomic>
#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace znt {
namespace {

std::atomic<FileCallHook> hook{nullptr};

}  // namespace

void SetFileCallHookForTesting(FileCallHook new_hook) { hook.store(new_hook); }

int FileCallFault(FileCall call, const std::filesystem::path& file, std::uint64_t offset,
                  std::uint64_t size, const std::filesystem::path* to) {
  // Loaded once into a local, so a hook cleared by another thread between the null test and the
  // call cannot lead to a call through null.
  const FileCallHook current = hook.load(std::memory_order_relaxed);
  if (current == nullptr) return 0;
  return current(FileCallInfo{call, file, to, offset, size});
}

bool FileCallFails(FileCall call, const std::filesystem::path& file, std::uint64_t offset,
                   std::uint64_t size, const std::filesystem::path* to) {
  const int fault = FileCallFault(call, file, offset, size, to);
  if (fault == 0) return false;
  errno = fault;
#ifdef _WIN32
  ::SetLastError(fault == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
#endif
  return true;
}

}  // namespace znt
