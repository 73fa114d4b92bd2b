#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/parts_side_by_side.h"
#include "core/table_journal.h"

namespace znt::detail {

// The old bytes of the records of a table, [begin, end) of its file, saved into its journal
// on a worker while a group of changes that will rewrite them is still being
// made in memory: the store then has only the rest to save before it seals the journal.
// The table must not change on the disk meanwhile (the group holds it exclusively). The
// journal stays unsealed until the store, so a kill before it leaves nothing to be written
// back.
class JournalAhead {
 public:
  // Starts saving [begin, end) of `table`, whose length is `original_size` (Finish saves
  // them itself when no worker has begun). Ended without Finish, it removes what it wrote.
  JournalAhead(const RecordFile& table, std::uint64_t original_size, std::uint64_t begin,
               std::uint64_t end);

  // Waits until the bytes are saved and gives the journal holding them; none when they
  // could not be saved (a failed write: what was written is removed), and then
  // the store saves everything itself and meets any error itself.
  std::unique_ptr<JournalWriter> Finish() noexcept;
  // The bytes saved, once Finish gave a journal.
  std::uint64_t Begin() const { return begin_; }
  std::uint64_t End() const { return end_; }

 private:
  void Save() noexcept;

  const RecordFile& table_;
  const std::uint64_t begin_;
  const std::uint64_t end_;
  std::unique_ptr<JournalWriter> journal_;
  bool failed_ = false;  // written by the work, read after it is done
  WorkerTask save_;      // last: begun once the rest is in place, ended (waited for) first
};

// A group of held writes as the image holds it: the header, the records and what follows
// them, and the file offsets between which they differ from the file.
struct HeldGroup {
  const std::string& header;
  const char* records;
  std::size_t records_size;
  const std::string& tail;
  std::uint64_t changed_begin;
  std::uint64_t changed_end;
};

// Puts the group into `file` as one step: the bytes it changes are compared with the file
// block by block, the old bytes of the changed blocks go into the journal (`ahead`, when
// given, holds those of the records already), the journal is sealed and on the disk, then the new
// bytes go into the table in place (the file stays the same file, so locks and other
// programs' open handles stay valid), the table is put on the disk and the journal
// removed. A failure on the way writes the journal back at once and throws. Under the
// table's exclusive lock; `file` may be written. `companion`, when given, commits with the
// group (see CompanionFile): its new content is in place before the journal goes.
void StoreGroup(RecordFile& file, const HeldGroup& group, std::unique_ptr<JournalAhead> ahead,
                const CompanionFile& companion = {});

}  // namespace znt::detail
