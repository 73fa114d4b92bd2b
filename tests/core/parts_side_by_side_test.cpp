#include "core/parts_side_by_side.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace znt {
namespace {

// Runs the parts and counts how often each item was worked on.
std::vector<int> TimesEachItemRan(std::uint32_t count, std::uint32_t per_thread) {
  std::unique_ptr<std::atomic<int>[]> times(new std::atomic<int>[count + 1]);
  for (std::uint32_t i = 0; i <= count; ++i) times[i] = 0;
  InPartsSideBySide(count, per_thread, [&](std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t i = begin; i < end; ++i) ++times[i];
  });
  std::vector<int> result;
  for (std::uint32_t i = 0; i <= count; ++i) result.push_back(times[i].load());
  return result;
}

TEST(InPartsSideBySide, WorksOnEveryItemOnceWhateverTheSize) {
  for (const std::uint32_t count : {0u, 1u, 99u, 100u, 101u, 1000u, 100000u}) {
    SCOPED_TRACE(count);
    std::vector<int> expected(count, 1);
    expected.push_back(0);  // nothing past the end
    EXPECT_EQ(TimesEachItemRan(count, 100), expected);
  }
}

// Callers on several threads at once, each also running parts inside its parts (as a store
// compares the file while a drawing runs): every call ends, every item worked on once.
TEST(InPartsSideBySide, CallsAtOnceAndWithinPartsAllFinish) {
  constexpr int kCallers = 6;
  std::vector<std::thread> callers;
  std::atomic<int> wrong{0};
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        std::atomic<std::uint32_t> inner_items{0};
        InPartsSideBySide(64, 8, [&](std::uint32_t begin, std::uint32_t end) {
          for (std::uint32_t i = begin; i < end; ++i) {
            InPartsSideBySide(256, 16,
                              [&](std::uint32_t b, std::uint32_t e) { inner_items += e - b; });
          }
        });
        if (inner_items != 64u * 256u) ++wrong;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(wrong, 0);
}

TEST(EarliestFailure, GivesTheFailureOfTheEarliestPart) {
  EarliestFailure failure;
  InPartsSideBySide(10000, 100, [&](std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t i = begin; i < end; ++i) {
      if (i % 1000 == 999) {
        try {
          throw std::runtime_error("item " + std::to_string(i));
        } catch (...) {
          failure.Keep(begin);
          return;
        }
      }
    }
  });
  try {
    failure.ThrowIfAny();
    FAIL() << "no failure kept";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "item 999");
  }
}

}  // namespace
}  // namespace znt
