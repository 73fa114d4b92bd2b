#include "core/thread_start.h"

#include <utility>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <memory>
#endif

namespace znt {

#ifdef __linux__

std::thread StartThread(std::function<void()> body) {
  cpu_set_t allowed;
  const int here = sched_getcpu();
  if (here < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    return std::thread(std::move(body));
  }
  cpu_set_t elsewhere = allowed;
  CPU_CLR(here, &elsewhere);
  if (CPU_COUNT(&elsewhere) == 0) return std::thread(std::move(body));

  // Whichever of the two sees the other's step gives the thread every CPU back, after the
  // move: the thread when it finds itself moved, the creator when the thread has started.
  struct Start {
    std::atomic<bool> moved{false};
    std::atomic<bool> running{false};
  };
  const auto start = std::make_shared<Start>();
  std::thread thread([start, allowed, body = std::move(body)] {
    start->running.store(true);
    if (start->moved.load()) sched_setaffinity(0, sizeof allowed, &allowed);
    body();
  });
  pthread_setaffinity_np(thread.native_handle(), sizeof elsewhere, &elsewhere);
  start->moved.store(true);
  if (start->running.load())
    pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
  return thread;
}

#else

std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

#endif

}  // namespace znt
