#include "core/parts_side_by_side.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace znt {
namespace detail {

// What the threads of one call share. A worker may come to it after the call has returned:
// it then finds no part left and touches nothing but this (which it keeps alive).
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

}  // namespace detail

namespace {

using detail::Parts;

constexpr unsigned kMostThreads = 8;
// Parts per thread: small enough that a worker that comes late leaves its share to the others.
constexpr std::uint32_t kPartsPerThread = 8;

// A few worker threads, started as calls first need them and kept until the program ends;
// each waits for calls that offer it their parts. A call never waits for a worker: it does the
// parts no worker took itself.
class WorkerPool {
 public:
  static WorkerPool& Shared() {
    static WorkerPool pool;
    return pool;
  }

  ~WorkerPool() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
    }
    offered_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // Offers the parts to `helpers` workers, if it can, starting workers up to that many.
  void Offer(const std::shared_ptr<Parts>& parts, unsigned helpers) noexcept {
#ifndef _WIN32
    // A child made by fork has none of the workers (and perhaps a lock one of them held).
    if (getpid() != owner_) return;
#endif
    try {
      const std::lock_guard<std::mutex> hold(lock_);
      while (workers_.size() < helpers) workers_.emplace_back([this] { Work(); });
      offers_.insert(offers_.end(), helpers, parts);
    } catch (...) {
      // No more threads or memory to be had: the workers running and the caller do it.
    }
    for (unsigned h = 0; h < helpers; ++h) offered_.notify_one();
  }

 private:
  WorkerPool() = default;

  void Work() noexcept {
    for (;;) {
      std::shared_ptr<Parts> parts;
      {
        std::unique_lock<std::mutex> hold(lock_);
        offered_.wait(hold, [this] { return stopping_ || !offers_.empty(); });
        if (offers_.empty()) return;
        parts = std::move(offers_.front());
        offers_.pop_front();
      }
      parts->TakeParts();
    }
  }

  std::mutex lock_;
  std::condition_variable offered_;
  std::deque<std::shared_ptr<Parts>> offers_;
  bool stopping_ = false;
#ifndef _WIN32
  const pid_t owner_ = getpid();
#endif
  std::vector<std::thread> workers_;  // last: started once the rest is in place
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
  WorkerPool::Shared().Offer(parts, threads - 1);
  parts->TakeParts();
  parts->WaitForAll();
}

WorkerTask::WorkerTask(std::function<void()> work) noexcept {
  try {
    work_ = [work = std::move(work)](std::uint32_t /*begin*/, std::uint32_t /*end*/) { work(); };
    parts_ = std::make_shared<Parts>(1, 1, work_);
  } catch (...) {
    return;  // Wait runs nothing: the work could not even be kept
  }
  WorkerPool::Shared().Offer(parts_, 1);
}

WorkerTask::~WorkerTask() { Wait(); }

void WorkerTask::Wait() noexcept {
  if (!parts_) return;
  parts_->TakeParts();
  parts_->WaitForAll();
}

}  // namespace znt
