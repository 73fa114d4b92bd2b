/*
 * Copies chosen byte ranges of every record into an unsealed journal on a background thread. The
 * constructor starts Save, which reads the table part by part and feeds the JournalWriter. Finish
 * joins the thread, then hands the writer over or drops it after a failure. While the thread runs,
 * only stop_ may be touched from outside; failed_ and journal_ wait for the join.
 */
#include "core/journal_ahead.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "core/record_file.h"
#include "core/thread_start.h"

namespace znt {
namespace {

constexpr std::size_t kPart = std::size_t{1} << 20;

}  // namespace

SavedAhead::SavedAhead(std::uint64_t begin, std::uint64_t end, std::uint32_t record_size,
                       std::vector<RecordRange> ranges)
    : begin_(begin),
      end_(std::max(begin, end)),
      record_size_(std::max<std::uint32_t>(record_size, 1)),
      ranges_(std::move(ranges)) {
  // Integer division drops a cut-short last record: begin 100, end 350, size 100 give 300.
  whole_end_ = begin_ + (end_ - begin_) / record_size_ * record_size_;
  std::uint32_t at = 0;
  // Needs ascending ranges that don't overlap: {2,4} and {6,10} in a 10-byte record leave gaps
  // {0,2} and {4,6}.
  for (const RecordRange& range : ranges_) {
    if (range.begin > at) gaps_.push_back({at, range.begin});
    at = range.end;
  }
  if (at < record_size_) gaps_.push_back({at, record_size_});
}

JournalAhead::JournalAhead(const RecordFile& table, std::uint64_t original_size, SavedAhead saved)
    : table_(table),
      saved_(std::move(saved)),
      journal_(std::make_unique<JournalWriter>(table.Path(), original_size)) {
  try {
    thread_ = StartThread([this] { Save(); });
  } catch (const std::exception&) {
    failed_ = true;
  }
}

JournalAhead::~JournalAhead() {
  stop_.store(true, std::memory_order_relaxed);
  Join();
}

void JournalAhead::Join() noexcept {
  // Not joinable when no thread started or Finish has joined it already, so the destructor may
  // follow Finish.
  if (!thread_.joinable()) return;
  try {
    thread_.join();
  } catch (const std::exception&) {
    std::terminate();  // a thread that cannot be joined would outlive what it uses
  }
}

void JournalAhead::Save() noexcept {
  try {
    const std::uint64_t begin = saved_.Begin();
    const std::uint64_t end = saved_.End();
    // Whole records at a time (at least one), so that each part's ranges are whole.
    const std::size_t record_size = saved_.RecordSize();
    const std::size_t records = std::max<std::size_t>(kPart / record_size, 1);
    // An empty range makes this 0, but then the loop below never runs.
    const auto room =
        static_cast<std::size_t>(std::min<std::uint64_t>(records * record_size, end - begin));
    std::vector<char> part(room);
    for (std::uint64_t at = begin; at < end; at += room) {
      if (stop_.load(std::memory_order_relaxed)) return;
      const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(room, end - at));
      table_.ReadAt(at, part.data(), size);
      journal_->SaveRecordRanges(at, part.data(), size, record_size, saved_.Ranges());
    }
    journal_->PutOnDisk();
  } catch (...) {
    failed_ = true;
  }
}

std::unique_ptr<JournalWriter> JournalAhead::Finish() noexcept {
  // Must precede the read of failed_, a plain bool: the join makes the thread's write visible.
  Join();
  if (failed_) {
    journal_.reset();  // unsealed: its file goes
    return nullptr;
  }
  return std::move(journal_);
}

}  // namespace znt
