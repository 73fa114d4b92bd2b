/*
 * Deletes journal files in two ways: one reports failures as a TableError and syncs the folder,
 * the other ignores failures and syncs nothing.
 */
#include "core/journal_format.h"

#include <system_error>

#include "core/file_calls.h"
#include "core/record_file.h"
#include "core/table_error.h"

namespace znt::journal_format {

void RemoveJournalFile(const std::filesystem::path& journal, bool stored) {
  std::error_code error;
  // A fault from the hook replaces the removal, so the file stays and the error takes the same
  // path as a real one.
  if (const int fault = FileCallFault(FileCall::kRemove, journal)) {
    error = std::error_code(fault, std::generic_category());
  } else {
    std::filesystem::remove(journal, error);
  }
  // A journal that is already absent sets no error, so the folder is still synced.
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

void RemoveQuietly(const std::filesystem::path& file) {
  std::error_code ignored;
  if (FileCallFault(FileCall::kRemove, file) == 0) std::filesystem::remove(file, ignored);
}

}  // namespace znt::journal_format
