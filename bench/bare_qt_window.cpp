// The lower bound of the start-up benchmark: a bare Qt Widgets window of zNT's size that
// ends at the first event after its first paint, as zNT does under
// ZNT_EXIT_AFTER_FIRST_GRAPH once its graph is painted.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdlib>

namespace {

class FirstPaintWatcher : public QObject {
 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted_ = true;
    } else if (painted_) {
      std::_Exit(0);
    }
    return false;
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  FirstPaintWatcher watcher;
  application.installEventFilter(&watcher);
  QWidget window;
  window.resize(790, 580);
  window.show();
  return QApplication::exec();
}
