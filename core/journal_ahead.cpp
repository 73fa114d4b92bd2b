/*
 * Copies a range of a table's old bytes into an unsealed journal on a background thread started by
 * the constructor. Finish joins that thread before it reads failed_ or hands over journal_, so no
 * lock is needed. The destructor asks the thread to stop before joining it.
 */
#include "core/journal_ahead.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <vector>

#include "core/record_file.h"

namespace znt {

JournalAhead::JournalAhead(const RecordFile& table, std::uint64_t original_size,
                           std::uint64_t begin, std::uint64_t end)
    : table_(table),
      begin_(begin),
      end_(std::max(begin, end)),
      journal_(std::make_unique<JournalWriter>(table.Path(), original_size)) {
  try {
    thread_ = std::thread([this] { Save(); });
  } catch (const std::system_error&) {
    failed_ = true;
  }
}

JournalAhead::~JournalAhead() {
  stop_.store(true, std::memory_order_relaxed);
  Join();
}

void JournalAhead::Join() noexcept {
  if (!thread_.joinable()) return;
  try {
    thread_.join();
  } catch (const std::exception&) {
    std::terminate();  // a thread that cannot be joined would outlive what it uses
  }
}

void JournalAhead::Save() noexcept {
  try {
    constexpr std::uint64_t kPart = std::uint64_t{1} << 20;
    std::vector<char> part(static_cast<std::size_t>(std::min(kPart, end_ - begin_)));
    for (std::uint64_t at = begin_; at < end_; at += kPart) {
      // Seen only between parts, so a stop waits for at most one part of 1 MiB. Leaving here does
      // not set failed_, which is harmless because only the destructor sets stop_.
      if (stop_.load(std::memory_order_relaxed)) return;
      const auto size = static_cast<std::size_t>(std::min(kPart, end_ - at));
      table_.ReadAt(at, part.data(), size);
      journal_->Save(at, part.data(), size);
    }
    journal_->PutOnDisk();
  } catch (...) {
    failed_ = true;
  }
}

std::unique_ptr<JournalWriter> JournalAhead::Finish() noexcept {
  Join();
  if (failed_) {
    journal_.reset();  // unsealed: its file goes
    return nullptr;
  }
  return std::move(journal_);
}

}  // namespace znt
