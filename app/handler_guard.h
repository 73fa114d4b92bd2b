#pragma once

#include <QString>
#include <exception>

#include "app/message_box.h"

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
  } catch (const std::exception& error) {
    ShowErrorBox(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowErrorBox(QString::fromUtf8("Неизвестная ошибка"));
  }
}

}  // namespace znt
