// The lower bound of the start-up benchmark: a bare Qt Widgets window of zNT's size that
// ends at the first event after its first paint, as zNT does under
// ZNT_EXIT_AFTER_FIRST_GRAPH once its graph is painted.
#include <QApplication>
#include <QObject>
#include <QWidget>

#include "app/exit_after_first_paint.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  znt::ExitAfterFirstPaint watcher([](QObject* /*watched*/) { return true; });
  application.installEventFilter(&watcher);
  QWidget window;
  window.resize(790, 580);
  window.show();
  return QApplication::exec();
}
