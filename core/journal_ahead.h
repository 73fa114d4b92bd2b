#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "core/table_journal.h"

namespace znt {

class RecordFile;

// Which bytes of a table a journal saved ahead holds: within [begin, end), the same ranges
// of every record (records of `record_size` bytes from `begin`; a last record cut short
// whole). Empty by default: it holds nothing.
class SavedAhead {
 public:
  SavedAhead() = default;
  SavedAhead(std::uint64_t begin, std::uint64_t end, std::uint32_t record_size,
             std::vector<RecordRange> ranges);
  std::uint64_t Begin() const { return begin_; }
  std::uint64_t End() const { return end_; }
  std::uint32_t RecordSize() const { return record_size_; }
  const std::vector<RecordRange>& Ranges() const { return ranges_; }

  // Calls `unsaved(from, to)` for each part of [offset, offset + size) that is not held,
  // in ascending order.
  template <typename Unsaved>
  void ForEachUnsaved(std::uint64_t offset, std::uint64_t size, Unsaved&& unsaved) const {
    const std::uint64_t end = offset + size;
    const std::uint64_t inside_begin = std::min(end, std::max(offset, begin_));
    const std::uint64_t inside_end = std::max(inside_begin, std::min(end, end_));
    if (inside_begin > offset) unsaved(offset, inside_begin);
    if (!gaps_.empty() && inside_begin < whole_end_) {
      const std::uint64_t stop = std::min(inside_end, whole_end_);
      for (std::uint64_t record = begin_ + (inside_begin - begin_) / record_size_ * record_size_;
           record < stop; record += record_size_) {
        for (const RecordRange& gap : gaps_) {
          const std::uint64_t from = std::max(inside_begin, record + gap.begin);
          const std::uint64_t to = std::min(stop, record + gap.end);
          if (from < to) unsaved(from, to);
        }
      }
    }
    if (end > inside_end) unsaved(inside_end, end);
  }

 private:
  std::uint64_t begin_ = 0;
  std::uint64_t end_ = 0;
  std::uint64_t whole_end_ = 0;  // of the last whole record
  std::uint32_t record_size_ = 1;
  std::vector<RecordRange> ranges_;
  std::vector<RecordRange> gaps_;  // each record's bytes outside `ranges_`
};

// The old bytes of a part of a table, saved into its journal on a thread of their own
// while a group of changes that will rewrite them is still being made in memory: the
// store then has only the rest to save before it seals the journal. The table must not
// change on the disk meanwhile (the group holds it exclusively). The journal stays
// unsealed until the store, so a kill before it leaves nothing to be written back.
class JournalAhead {
 public:
  // Starts saving `saved` of `table`, whose length is `original_size`. Without a thread to
  // be had, nothing is saved ahead (Finish gives no journal).
  JournalAhead(const RecordFile& table, std::uint64_t original_size, SavedAhead saved);
  // Stops the saving and removes what it wrote.
  ~JournalAhead();
  JournalAhead(const JournalAhead&) = delete;
  JournalAhead& operator=(const JournalAhead&) = delete;

  // Waits until the bytes are saved and gives the journal holding them; none when they
  // could not be saved (no thread, a failed write: what was written is removed), and then
  // the store saves everything itself and meets any error itself.
  std::unique_ptr<JournalWriter> Finish() noexcept;
  const SavedAhead& Saved() const { return saved_; }

 private:
  void Save() noexcept;
  void Join() noexcept;

  const RecordFile& table_;
  const SavedAhead saved_;
  std::unique_ptr<JournalWriter> journal_;
  std::atomic<bool> stop_{false};
  bool failed_ = false;  // written by the thread, read after it is joined
  std::thread thread_;
};

}  // namespace znt
