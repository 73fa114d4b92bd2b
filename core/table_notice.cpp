/*
 * Keeps one process-wide notice handler behind a mutex and passes each notice to it, or to
 * standard error when none is set.
 */
#include "core/table_notice.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace znt {
namespace {

std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}
TableNoticeHandler& Handler() {
  static TableNoticeHandler handler;
  return handler;
}

}  // namespace

TableNoticeHandler SetTableNoticeHandler(TableNoticeHandler handler) {
  const std::lock_guard<std::mutex> guard(HandlerMutex());
  return std::exchange(Handler(), std::move(handler));
}

void NotifyOperator(const OperatorError& notice) noexcept {
  TableNoticeHandler handler;
  {
    // The lock covers only the copy, so a handler may itself call SetTableNoticeHandler without
    // deadlock; a handler just replaced may still be running.
    const std::lock_guard<std::mutex> guard(HandlerMutex());
    handler = Handler();
  }
  try {
    if (handler) {
      handler(notice);
    } else {
      std::cerr << notice.what() << '\n';
    }
  } catch (...) {
    // The command goes on; only the telling failed.
  }
}

}  // namespace znt
