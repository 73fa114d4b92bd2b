#include "app/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

namespace znt {
namespace {

// Ends the process at the first event after the picture's first painting that is not
// itself a paint event: by then the window's painting has been flushed to the display.
// No clean-up, as the bare window it is measured against has none either.
class FirstGraphWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const auto* image = qobject_cast<QLabel*>(watched);
      if (image != nullptr && image->objectName() == QLatin1String("Image1") &&
          !image->pixmap().isNull()) {
        painted_ = true;
      }
    } else if (painted_) {
      std::_Exit(0);
    }
    return false;
  }

 private:
  bool painted_ = false;
};

}  // namespace

void ExitAfterFirstGraphIfAsked(QWidget& form) {
  if (qEnvironmentVariableIsEmpty("ZNT_EXIT_AFTER_FIRST_GRAPH")) return;
  QCoreApplication::instance()->installEventFilter(new FirstGraphWatcher(&form));
}

}  // namespace znt
