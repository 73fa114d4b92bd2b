#pragma once

#include <cstdint>
#include <functional>

namespace znt {

// Work on the items [begin, end) of a larger whole.
using PartWork = std::function<void(std::uint32_t begin, std::uint32_t end)>;

// Runs `work` over the items [0, count), every item once, and returns when all are done:
// in parts, on this thread and up to three more, when there are at least `per_thread`
// items for each; else on this thread at once. The parts go to whichever thread is free,
// so a thread the system starts late takes fewer of them (or none: this thread does its
// share). `work` must not throw.
void InPartsSideBySide(std::uint32_t count, std::uint32_t per_thread,
                       const PartWork& work) noexcept;

}  // namespace znt
