#pragma once

#include <functional>
#include <thread>

namespace znt {

// Starts `body` on a new thread, as std::thread does (and throws what it throws). On Linux the
// thread is first moved off the CPU of the thread that starts it: the system often queues a new
// thread on its creator's CPU, where it waits until the creator's time slice ends (milliseconds)
// while the creator goes on working beside it. Once running, it may use every CPU again.
std::thread StartThread(std::function<void()> body);

}  // namespace znt
