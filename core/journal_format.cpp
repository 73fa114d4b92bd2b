#include "core/journal_format.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "core/file_calls.h"
#include "core/record_file.h"
#include "core/table_error.h"

namespace znt::journal_format {

void RemoveJournalFile(const std::filesystem::path& journal, bool stored) {
  std::error_code error;
  if (const int fault = FileCallFault(FileCall::kRemove, journal)) {
    error = std::error_code(fault, std::generic_category());
  } else {
    std::filesystem::remove(journal, error);
  }
  if (error) {
    throw TableError("Cannot remove the journal " + journal.string() + ": " + error.message(),
                     "Не удается удалить журнал " + journal.string() + ": " + error.message());
  }
  try {
    SyncFolderOf(journal);
  } catch (const TableError& sync_error) {
    if (!stored) throw;
    throw TableError(std::string(sync_error.what()) + "; the change itself is stored",
                     sync_error.Russian() + "; само изменение сохранено");
  }
}

std::filesystem::path KeptNameOf(const std::filesystem::path& target) {
  return target.parent_path() / std::filesystem::u8path(target.filename().u8string() + ".zNT~old");
}

void RemoveQuietly(const std::filesystem::path& file) {
  std::error_code ignored;
  if (FileCallFault(FileCall::kRemove, file) == 0) std::filesystem::remove(file, ignored);
}

void PutSavedBytesOver(const JournalContent& content, std::uint64_t offset, char* data,
                       std::size_t size) {
  const std::uint64_t end = offset + size;
  // No extent that begins this far before `offset` reaches it.
  const std::uint64_t from = offset - std::min<std::uint64_t>(offset, content.longest);
  auto extent = std::lower_bound(
      content.extents.begin(), content.extents.end(), from,
      [](const JournalContent::Extent& e, std::uint64_t at) { return e.offset < at; });
  for (; extent != content.extents.end() && extent->offset < end; ++extent) {
    const std::uint64_t first = std::max(offset, extent->offset);
    const std::uint64_t last = std::min<std::uint64_t>(end, extent->offset + extent->size);
    if (first >= last) continue;
    std::memcpy(data + (first - offset),
                content.bytes.data() + extent->position + (first - extent->offset),
                static_cast<std::size_t>(last - first));
  }
}

}  // namespace znt::journal_format
