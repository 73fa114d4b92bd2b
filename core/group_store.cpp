#include "core/group_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/journal_ahead.h"
#include "core/parts_side_by_side.h"
#include "core/record_file.h"
#include "core/record_image.h"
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

// The file's bytes where `size` bytes of the image belong at `offset`, read a megabyte at a
// time on this thread, compared block by block; a block that differs (or lies past the
// file's old end) becomes a pending write, and the old bytes of each run of changed blocks
// go into the journal as the run ends.
void FindChangesSavingOldBytes(const RecordFile& file, std::uint64_t offset, const char* image,
                               std::size_t size, std::uint64_t old_size, RecordBytes& old_bytes,
                               JournalWriter& journal, std::vector<PendingWrite>& writes) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  for (std::size_t done = 0; done < size;) {
    const std::size_t part = std::min(kChunk, size - done);
    const std::uint64_t at = offset + done;
    const std::size_t present =
        at >= old_size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(part, old_size - at));
    old_bytes.resize(part);
    if (present != 0) file.ReadAt(at, old_bytes.data(), present);
    std::size_t run_begin = 0;
    std::size_t run_old_end = 0;
    bool in_run = false;
    auto end_run = [&] {
      if (in_run) {
        journal.Save(at + run_begin, old_bytes.data() + run_begin, run_old_end - run_begin);
      }
      in_run = false;
    };
    for (std::size_t b = 0; b < part; b += kBlock) {
      const std::size_t length = std::min(kBlock, part - b);
      const std::size_t old_length = b >= present ? 0 : std::min(length, present - b);
      const char* const now = image + done + b;
      if (old_length == length && std::memcmp(old_bytes.data() + b, now, length) == 0) {
        end_run();
        continue;
      }
      if (!in_run) run_begin = run_old_end = b;
      in_run = true;
      if (old_length != 0) run_old_end = b + old_length;  // bytes past the old end: none
      AddPendingWrite(writes, at + b, now, length);
    }
    end_run();
    done += part;
  }
}

// The same comparison, block for block, for a range of the old file whose old bytes the
// journal holds already: the file is read and compared in parts on several threads side
// by side, which only mark the changed blocks.
void FindChangesSideBySide(const RecordFile& file, std::uint64_t offset, const char* image,
                           std::size_t size, std::vector<PendingWrite>& writes) {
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
      try {
        file.ReadAt(offset + first, old.data(), length);
      } catch (...) {
        failure.Keep(piece);
        return;
      }
      for (std::size_t b = 0; b < length; b += kBlock) {
        const std::size_t block_length = std::min(kBlock, length - b);
        changed[(first + b) / kBlock] =
            std::memcmp(old.data() + b, image + first + b, block_length) != 0;
      }
    }
  });
  failure.ThrowIfAny();
  for (std::size_t k = 0; k < blocks; ++k) {
    if (changed[k] != 0) {
      AddPendingWrite(writes, offset + k * kBlock, image + k * kBlock,
                      std::min(kBlock, size - k * kBlock));
    }
  }
}

}  // namespace

void StoreGroup(RecordFile& file, const HeldGroup& group, std::unique_ptr<JournalAhead> ahead,
                const CompanionFile& companion) {
  const std::uint64_t header_size = group.header.size();
  const std::uint64_t end = header_size + std::uint64_t{group.records_size};
  const std::uint64_t old_size = file.Size();
  const std::uint64_t new_size = end + group.tail.size();
  // The journal saved ahead holds the old bytes of [saved_begin, saved_end), whole records.
  std::unique_ptr<JournalWriter> journal;
  std::uint64_t saved_begin = 0;
  std::uint64_t saved_end = 0;
  if (ahead) {
    journal = ahead->Finish();
    if (journal && journal->OriginalSize() == old_size && ahead->End() <= old_size) {
      saved_begin = ahead->Begin();
      saved_end = ahead->End();
    } else {
      journal.reset();
    }
  }
  if (!journal) journal = std::make_unique<JournalWriter>(file.Path(), old_size);
  std::vector<PendingWrite> writes;
  RecordBytes old_bytes;  // the file's bytes, read a part at a time: never filled first
  if (group.changed_begin < header_size) {
    const std::uint64_t to = std::min<std::uint64_t>(group.changed_end, header_size);
    FindChangesSavingOldBytes(file, group.changed_begin, group.header.data() + group.changed_begin,
                              static_cast<std::size_t>(to - group.changed_begin), old_size,
                              old_bytes, *journal, writes);
  }
  const std::uint64_t from = std::max<std::uint64_t>(group.changed_begin, header_size);
  const std::uint64_t to = std::min(group.changed_end, end);
  // Records whose old bytes the journal holds already are compared side by side; the
  // others (appended ones) are saved as they are found.
  const std::uint64_t compared_to =
      saved_begin <= from ? std::clamp(saved_end, from, std::max(from, to)) : from;
  if (from < compared_to) {
    FindChangesSideBySide(file, from, group.records + (from - header_size),
                          static_cast<std::size_t>(compared_to - from), writes);
  }
  if (compared_to < to) {
    FindChangesSavingOldBytes(file, compared_to, group.records + (compared_to - header_size),
                              static_cast<std::size_t>(to - compared_to), old_size, old_bytes,
                              *journal, writes);
  }
  FindChangesSavingOldBytes(file, end, group.tail.data(), group.tail.size(), old_size, old_bytes,
                            *journal, writes);
  // Bytes past the new end (an extra record being cut off) are kept for the way back too.
  for (std::uint64_t at = new_size; at < old_size;) {
    const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(old_size - at, 1 << 20));
    old_bytes.resize(part);
    file.ReadAt(at, old_bytes.data(), part);
    journal->Save(at, old_bytes.data(), part);
    at += part;
  }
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
