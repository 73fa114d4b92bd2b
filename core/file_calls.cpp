#include "core/file_calls.h"

#include <atomic>

namespace znt {
namespace {

std::atomic<FileCallHook> hook{nullptr};

}  // namespace

void SetFileCallHookForTesting(FileCallHook new_hook) { hook.store(new_hook); }

int FileCallFault(FileCall call, const std::filesystem::path& file, std::uint64_t offset,
                  std::uint64_t size, const std::filesystem::path* to) {
  const FileCallHook current = hook.load(std::memory_order_relaxed);
  if (current == nullptr) return 0;
  return current(FileCallInfo{call, file, to, offset, size});
}

}  // namespace znt
