#pragma once

#include <functional>

#include "errors/operator_error.h"

namespace znt {

// Something the operator must be told while a command goes on: a journal of an interrupted
// change moved aside because it does not fit its table. The texts are an OperatorError's
// (English for zntcli, Russian for the window); nothing is thrown.
using TableNoticeHandler = std::function<void(const OperatorError& notice)>;

// The process's handler (the window's or zntcli's); none set: the English text goes to
// the standard error. Returns the handler it replaces.
TableNoticeHandler SetTableNoticeHandler(TableNoticeHandler handler);

// Passes the notice to the handler; never throws.
void NotifyOperator(const OperatorError& notice) noexcept;

}  // namespace znt
