#pragma once

// A message box that a window test does not expect would wait for an operator until the
// test's time runs out. Every window test program links the guard (unanswered_box_guard.cpp),
// which fails the running test function at once when a box opens while nothing answers
// boxes, and closes the box so that the function returns.

namespace znt::testing {

// Held by whatever answers the boxes a test opens (MessageBoxWatcher and the like): while
// one lives, boxes are expected.
class BoxesExpected {
 public:
  BoxesExpected();
  ~BoxesExpected();
  BoxesExpected(const BoxesExpected&) = delete;
  BoxesExpected& operator=(const BoxesExpected&) = delete;

  // Whether any answerer lives now.
  static bool Any();
};

}  // namespace znt::testing
