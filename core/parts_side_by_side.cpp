#include "core/parts_side_by_side.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/thread_start.h"

namespace znt {
namespace {

constexpr unsigned kMostThreads = 8;
// Parts per thread: small enough that threads started late leave their share to the others.
constexpr std::uint32_t kPartsPerThread = 8;

// What the threads of one call share. A thread may start after the call has returned: it
// then finds no part left and touches nothing but this (which it keeps alive).
class Parts {
 public:
  Parts(std::uint32_t count, std::uint32_t part_size, const PartWork& work)
      : count_(count),
        part_size_(part_size),
        parts_((count + part_size - 1) / part_size),
        work_(&work) {}

  // Does parts until none is left.
  void TakeParts() noexcept {
    for (;;) {
      const std::uint32_t part = next_.fetch_add(1, std::memory_order_relaxed);
      if (part >= parts_) return;
      const std::uint32_t begin = part * part_size_;
      (*work_)(begin, begin + std::min(part_size_, count_ - begin));
      const std::lock_guard<std::mutex> hold(lock_);
      if (++done_ == parts_) all_done_.notify_all();
    }
  }

  // Waits until every part is done (what the parts wrote is then seen by the caller).
  void WaitForAll() noexcept {
    std::unique_lock<std::mutex> hold(lock_);
    all_done_.wait(hold, [this] { return done_ == parts_; });
  }

 private:
  const std::uint32_t count_;
  const std::uint32_t part_size_;
  const std::uint32_t parts_;
  const PartWork* const work_;  // used only for a part taken, so while the call lasts
  std::atomic<std::uint32_t> next_{0};
  std::mutex lock_;
  std::condition_variable all_done_;
  std::uint32_t done_ = 0;
};

}  // namespace

void InPartsSideBySide(std::uint32_t count, std::uint32_t per_thread,
                       const PartWork& work) noexcept {
  const unsigned threads =
      std::min({kMostThreads, std::max(1u, std::thread::hardware_concurrency()),
                std::max(1u, count / std::max(1u, per_thread))});
  if (threads <= 1) {
    if (count != 0) work(0, count);
    return;
  }
  std::shared_ptr<Parts> parts;
  try {
    parts = std::make_shared<Parts>(count, std::max(1u, per_thread / kPartsPerThread), work);
  } catch (...) {
    work(0, count);
    return;
  }
  // The helpers are not joined: the call waits for the parts, not for threads the system
  // may start late. Each holds the shared state until it ends.
  for (unsigned t = 1; t < threads; ++t) {
    try {
      StartThread([parts] { parts->TakeParts(); }).detach();
    } catch (...) {
      break;  // no more threads to be had: the ones running do the rest
    }
  }
  parts->TakeParts();
  parts->WaitForAll();
}

}  // namespace znt
