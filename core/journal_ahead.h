#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/table_journal.h"

namespace znt {

class RecordFile;

// The old bytes of the records of a table, [begin, end) of its file, saved into its journal
// on a thread of their own while a group of changes that will rewrite them is still being
// made in memory: the store then has only the rest to save before it seals the journal.
// The table must not change on the disk meanwhile (the group holds it exclusively). The
// journal stays unsealed until the store, so a kill before it leaves nothing to be written
// back.
class JournalAhead {
 public:
  // Starts saving [begin, end) of `table`, whose length is `original_size`. Without a
  // thread to be had, nothing is saved ahead (Finish gives no journal).
  JournalAhead(const RecordFile& table, std::uint64_t original_size, std::uint64_t begin,
               std::uint64_t end);
  // Stops the saving and removes what it wrote.
  ~JournalAhead();
  JournalAhead(const JournalAhead&) = delete;
  JournalAhead& operator=(const JournalAhead&) = delete;

  // Waits until the bytes are saved and gives the journal holding them; none when they
  // could not be saved (no thread, a failed write: what was written is removed), and then
  // the store saves everything itself and meets any error itself.
  std::unique_ptr<JournalWriter> Finish() noexcept;
  // The bytes saved, once Finish gave a journal.
  std::uint64_t Begin() const { return begin_; }
  std::uint64_t End() const { return end_; }

 private:
  void Save() noexcept;
  void Join() noexcept;

  const RecordFile& table_;
  const std::uint64_t begin_;
  const std::uint64_t end_;
  std::unique_ptr<JournalWriter> journal_;
  std::atomic<bool> stop_{false};
  bool failed_ = false;  // written by the thread, read after it is joined
  std::thread thread_;
};

}  // namespace znt
