#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/table_journal.h"

namespace znt {
class JournalAhead;
class RecordFile;
}  // namespace znt

namespace znt::detail {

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
// given, holds some of them already), the journal is sealed and on the disk, then the new
// bytes go into the table in place (the file stays the same file, so locks and other
// programs' open handles stay valid), the table is put on the disk and the journal
// removed. A failure on the way writes the journal back at once and throws. Under the
// table's exclusive lock; `file` may be written. `companion`, when given, commits with the
// group (see CompanionFile): its new content is in place before the journal goes.
void StoreGroup(RecordFile& file, const HeldGroup& group, std::unique_ptr<JournalAhead> ahead,
                const CompanionFile& companion = {});

}  // namespace znt::detail
