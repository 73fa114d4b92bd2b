#include "app/znt_application.h"

#include "app/error_report.h"

namespace znt {

ZntApplication::ZntApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZntApplication::notify(QObject* receiver, QEvent* event) {
  // The one place where an error that leaves an event handler is caught: that handler
  // ends, the operator sees why, and the program goes on with the next event.
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentError();
  }
  return false;
}

}  // namespace znt
