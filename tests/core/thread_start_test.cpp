#include "core/thread_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace znt {
namespace {

// The thread runs its body once, whether its creator waits for it or keeps working; on
// Linux it ends up free to use every CPU its creator may use, though it was moved off the
// creator's CPU to start.
TEST(StartThread, RunsTheBodyOnceAndLeavesTheThreadEveryCpu) {
  for (const bool creator_busy : {false, true}) {
    SCOPED_TRACE(creator_busy ? "creator keeps working" : "creator waits");
    std::atomic<int> runs{0};
    std::atomic<bool> may_finish{false};
    std::thread thread = StartThread([&] {
      ++runs;
      while (!may_finish.load()) std::this_thread::yield();
    });
    if (creator_busy) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
      while (runs.load() == 0 && std::chrono::steady_clock::now() < until) {
      }
    }
    while (runs.load() == 0) std::this_thread::yield();
#ifdef __linux__
    cpu_set_t creator;
    ASSERT_EQ(sched_getaffinity(0, sizeof creator, &creator), 0);
    // Both sides of the hand-over are done: the thread's before its body, the creator's
    // before StartThread returned.
    cpu_set_t started;
    ASSERT_EQ(pthread_getaffinity_np(thread.native_handle(), sizeof started, &started), 0);
    EXPECT_TRUE(CPU_EQUAL(&started, &creator));
#endif
    may_finish = true;
    thread.join();
    EXPECT_EQ(runs.load(), 1);
  }
}

}  // namespace
}  // namespace znt
