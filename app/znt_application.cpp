#include "app/znt_application.h"

#include <exception>

#include "app/message_box.h"

namespace znt {

ZntApplication::ZntApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZntApplication::notify(QObject* receiver, QEvent* event) {
  // The one place where an error that leaves an event handler is caught: that handler
  // ends, the operator sees why, and the program goes on with the next event.
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowErrorBox(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowErrorBox(QString::fromUtf8("Неизвестная ошибка"));
  }
  return false;
}

}  // namespace znt
