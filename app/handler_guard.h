#pragma once

#include "app/error_report.h"

namespace znt {

// Runs one event handler. An error that ends it is shown in the error box, and the program
// goes on with the next event; what the handler stored before stays stored. The error
// stops here, at the edge of the handler: the toolkit's own frames between the handler and
// the application object are built without exception support, so an error unwinding
// through them would skip their cleanup (leaked event copies and guards, a button left
// half pressed).
template <typename Handler>
void RunHandler(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    ReportCurrentError();
  }
}

}  // namespace znt
