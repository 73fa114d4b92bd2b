#include "app/startup_probe.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include "app/exit_after_first_paint.h"

namespace znt {

void ExitAfterFirstGraphIfAsked(QWidget& form) {
  if (qEnvironmentVariableIsEmpty("ZNT_EXIT_AFTER_FIRST_GRAPH")) return;
  // The awaited painting: the picture control's first one with a graph in it.
  const auto first_graph = [](QObject* watched) {
    const auto* image = qobject_cast<QLabel*>(watched);
    return image != nullptr && image->objectName() == QLatin1String("Image1") &&
           !image->pixmap().isNull();
  };
  QCoreApplication::instance()->installEventFilter(new ExitAfterFirstPaint(first_graph, &form));
}

}  // namespace znt
