#include "core/group_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/parts_side_by_side.h"
#include "core/record_file.h"
#include "core/table_error.h"
#include "core/table_journal.h"

namespace znt::detail {
namespace {

constexpr std::size_t kBlock = 4096;

// A block of the image that differs from the file: where it goes, and its new bytes.
struct PendingWrite {
  std::uint64_t offset;
  const char* bytes;
  std::size_t size;
};

// A changed block joins the pending write it follows, in the file and in the image alike.
void AddPendingWrite(std::vector<PendingWrite>& writes, std::uint64_t offset, const char* bytes,
                     std::size_t size) {
  if (!writes.empty() && writes.back().offset + writes.back().size == offset &&
      writes.back().bytes + writes.back().size == bytes) {
    writes.back().size += size;
  } else {
    writes.push_back({offset, bytes, size});
  }
}

// Saves the file's bytes [begin, end) into the journal, a megabyte at a time.
void SaveOldBytes(const RecordFile& file, std::uint64_t begin, std::uint64_t end,
                  JournalWriter& journal) {
  std::vector<char> old;
  for (std::uint64_t at = begin; at < end;) {
    const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, 1 << 20));
    old.resize(part);
    file.ReadAt(at, old.data(), part);
    journal.Save(at, old.data(), part);
    at += part;
  }
}

// Compares `size` bytes of the image that belong at `offset` of the file with the file,
// block by block, in parts read and compared on several threads side by side; a block that
// differs (or lies past the file's old end) becomes a pending write. Unless the journal
// holds the range's old bytes already (`saved`), the old bytes of each run of changed
// blocks go into it.
void FindChanges(const RecordFile& file, std::uint64_t offset, const char* image, std::size_t size,
                 std::uint64_t old_size, bool saved, JournalWriter& journal,
                 std::vector<PendingWrite>& writes) {
  constexpr std::size_t kPiece = 16 * kBlock;  // read at a time
  constexpr std::uint32_t kPiecesPerThread = 16;
  const std::size_t blocks = (size + kBlock - 1) / kBlock;
  std::vector<unsigned char> changed(blocks, 0);  // a byte each: parts write side by side
  EarliestFailure failure;
  const auto pieces = static_cast<std::uint32_t>((size + kPiece - 1) / kPiece);
  InPartsSideBySide(pieces, kPiecesPerThread, [&](std::uint32_t begin, std::uint32_t end) {
    std::array<char, kPiece> old;
    for (std::uint32_t piece = begin; piece < end; ++piece) {
      const std::size_t first = std::size_t{piece} * kPiece;
      const std::size_t length = std::min(kPiece, size - first);
      const std::uint64_t at = offset + first;
      const std::size_t present =
          at >= old_size ? 0
                         : static_cast<std::size_t>(std::min<std::uint64_t>(length, old_size - at));
      try {
        if (present != 0) file.ReadAt(at, old.data(), present);
      } catch (...) {
        failure.Keep(piece);
        return;
      }
      for (std::size_t b = 0; b < length; b += kBlock) {
        const std::size_t block_length = std::min(kBlock, length - b);
        changed[(first + b) / kBlock] =
            b + block_length > present ||
            std::memcmp(old.data() + b, image + first + b, block_length) != 0;
      }
    }
  });
  failure.ThrowIfAny();
  // Each run of changed blocks: one pending write, and its old bytes into the journal.
  for (std::size_t k = 0; k < blocks;) {
    if (changed[k] == 0) {
      ++k;
      continue;
    }
    const std::size_t run = k;
    while (k < blocks && changed[k] != 0) ++k;
    const std::uint64_t at = offset + run * kBlock;
    const std::size_t length = std::min(k * kBlock, size) - run * kBlock;
    AddPendingWrite(writes, at, image + run * kBlock, length);
    if (!saved) SaveOldBytes(file, at, std::min<std::uint64_t>(at + length, old_size), journal);
  }
}

}  // namespace

JournalAhead::JournalAhead(const RecordFile& table, std::uint64_t original_size,
                           std::uint64_t begin, std::uint64_t end)
    : table_(table),
      begin_(begin),
      end_(std::max(begin, end)),
      journal_(std::make_unique<JournalWriter>(table.Path(), original_size)),
      save_([this] { Save(); }) {}

void JournalAhead::Save() noexcept {
  try {
    SaveOldBytes(table_, begin_, end_, *journal_);
    journal_->PutOnDisk();
  } catch (...) {
    failed_ = true;
  }
}

std::unique_ptr<JournalWriter> JournalAhead::Finish() noexcept {
  save_.Wait();
  if (failed_) {
    journal_.reset();  // unsealed: its file goes
    return nullptr;
  }
  return std::move(journal_);
}

void StoreGroup(RecordFile& file, const HeldGroup& group, std::unique_ptr<JournalAhead> ahead,
                const CompanionFile& companion) {
  const std::uint64_t header_size = group.header.size();
  const std::uint64_t end = header_size + std::uint64_t{group.records_size};
  const std::uint64_t old_size = file.Size();
  const std::uint64_t new_size = end + group.tail.size();
  // The journal saved ahead holds the old bytes of the records up to saved_end.
  std::unique_ptr<JournalWriter> journal;
  std::uint64_t saved_end = header_size;
  if (ahead) {
    journal = ahead->Finish();
    if (journal && journal->OriginalSize() == old_size && ahead->Begin() <= header_size &&
        ahead->End() <= old_size) {
      saved_end = ahead->End();
    } else {
      journal.reset();
    }
  }
  if (!journal) journal = std::make_unique<JournalWriter>(file.Path(), old_size);
  std::vector<PendingWrite> writes;
  if (group.changed_begin < header_size) {
    const std::uint64_t to = std::min<std::uint64_t>(group.changed_end, header_size);
    FindChanges(file, group.changed_begin, group.header.data() + group.changed_begin,
                static_cast<std::size_t>(to - group.changed_begin), old_size, false, *journal,
                writes);
  }
  const std::uint64_t from = std::max<std::uint64_t>(group.changed_begin, header_size);
  const std::uint64_t to = std::min(group.changed_end, end);
  // The records whose old bytes the journal holds already, and the others (appended ones).
  const std::uint64_t saved_to = std::clamp(saved_end, from, std::max(from, to));
  if (from < saved_to) {
    FindChanges(file, from, group.records + (from - header_size),
                static_cast<std::size_t>(saved_to - from), old_size, true, *journal, writes);
  }
  if (saved_to < to) {
    FindChanges(file, saved_to, group.records + (saved_to - header_size),
                static_cast<std::size_t>(to - saved_to), old_size, false, *journal, writes);
  }
  FindChanges(file, end, group.tail.data(), group.tail.size(), old_size, false, *journal, writes);
  // Bytes past the new end (an extra record being cut off) are kept for the way back too.
  SaveOldBytes(file, new_size, old_size, *journal);
  // Every changed block was found above: without one, and without a length to restore,
  // there is nothing to store (a journal saved ahead goes unsealed).
  if (writes.empty() && old_size == new_size) {
    if (companion) companion().Commit();
    return;
  }
  // Whatever keeps the companion from being written shows here, before the table is touched.
  FileReplacement* const together = companion ? &companion() : nullptr;
  if (together) journal->Attach(*together);
  for (const PendingWrite& write : writes)
    journal->NoteNewBytes(write.offset, write.bytes, write.size);
  journal->Seal(file, new_size);
  try {
    // In parts, each started on its way to the disk while the next is written.
    constexpr std::size_t kPart = std::size_t{1} << 20;
    for (const PendingWrite& write : writes) {
      for (std::size_t done = 0; done < write.size; done += kPart) {
        const std::size_t part = std::min(kPart, write.size - done);
        file.WriteAt(write.offset + done, write.bytes + done, part);
        file.StartSync(write.offset + done, part);
      }
    }
    if (old_size > new_size) file.Resize(new_size);
    file.Sync();
    if (together) together->Commit();
  } catch (const OperatorError& error) {
    // The message says what became of the table: written back at once, or by the journal
    // that stays beside it at the next write or command.
    try {
      RollBackJournal(file, /*own_failure=*/true);
    } catch (...) {
      throw TableError(std::string(error.what()) +
                           ". The change was not stored; the journal beside the table undoes "
                           "what reached it at the next command.",
                       error.Russian() +
                           ". Изменение не сохранено; журнал рядом с таблицей отменит то, что "
                           "успело в нее попасть, при следующей команде.");
    }
    throw TableError(
        std::string(error.what()) + ". The change was not stored: the table is as it was.",
        error.Russian() + ". Изменение не сохранено: таблица осталась прежней.");
  } catch (...) {
    try {
      RollBackJournal(file, /*own_failure=*/true);
    } catch (...) {
      // The journal stays beside the table: the next write or command writes it back.
    }
    throw;
  }
  journal->Remove();
}

}  // namespace znt::detail
