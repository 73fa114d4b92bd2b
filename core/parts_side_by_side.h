#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

namespace znt {

// Work on the items [begin, end) of a larger whole.
using PartWork = std::function<void(std::uint32_t begin, std::uint32_t end)>;

// Runs `work` over the items [0, count), every item once, and returns when all are done:
// in parts, on this thread and up to seven workers of a pool started once, when there are
// at least `per_thread` items for each; else on this thread at once. The parts go to
// whichever thread is free, so a worker busy elsewhere takes fewer of them (or none: this
// thread does its share). `work` must not throw; it may itself run parts side by side.
void InPartsSideBySide(std::uint32_t count, std::uint32_t per_thread,
                       const PartWork& work) noexcept;

namespace detail {
class Parts;
}

// Work begun on a worker of the same pool and waited for later (a journal saved while the
// group is made, a log flushed while the table is stored). Wait does it on the calling
// thread when no worker has begun it. `work` must not throw.
class WorkerTask {
 public:
  explicit WorkerTask(std::function<void()> work) noexcept;
  // Waits for the work.
  ~WorkerTask();
  WorkerTask(const WorkerTask&) = delete;
  WorkerTask& operator=(const WorkerTask&) = delete;

  // Returns once the work is done (what it wrote is then seen by the caller).
  void Wait() noexcept;

 private:
  PartWork work_;
  std::shared_ptr<detail::Parts> parts_;
};

// The failure of the earliest part among parts that ran side by side: what the work would
// have thrown had it run in one piece. Keep is called from a catch block.
class EarliestFailure {
 public:
  void Keep(std::uint32_t begin) noexcept {
    const std::lock_guard<std::mutex> hold(lock_);
    if (begin >= begin_) return;
    begin_ = begin;
    failure_ = std::current_exception();
  }
  // After the parts: throws the kept failure, if any.
  void ThrowIfAny() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::mutex lock_;
  std::exception_ptr failure_;
  std::uint32_t begin_ = std::numeric_limits<std::uint32_t>::max();
};

}  // namespace znt
