#pragma once

#include <QApplication>

namespace znt {

// The application object. An exception that leaves an event handler ends that handler and
// its text is shown in the one error box (ShowErrorBox); the program goes on.
class ZntApplication : public QApplication {
 public:
  ZntApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace znt
