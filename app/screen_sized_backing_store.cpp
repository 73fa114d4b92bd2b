/*
 * Enlarges a visible window's backing store ahead of time on X11 and fills it with the window's
 * background, so that its memory is touched before a larger size needs it.
 */
#include "app/screen_sized_backing_store.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>

namespace znt {

void PrepareScreenSizedBackingStore(QWidget& window) {
  // Other platforms' backing stores make new memory at every resize.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  QBackingStore* store = window.backingStore();
  const QScreen* screen = window.screen();
  if (!window.isVisible() || store == nullptr || screen == nullptr) return;
  const QSize size = screen->availableGeometry().size();
  // Both dimensions must already suffice; a store that is wide enough but not high enough is still
  // resized.
  if (store->size().width() >= size.width() && store->size().height() >= size.height()) return;
  store->resize(size);
  const QRect all(QPoint(0, 0), size);
  store->beginPaint(QRegion(all));
  if (QPaintDevice* device = store->paintDevice()) {
    QPainter painter(device);
    painter.fillRect(all, window.palette().window());
  }
  store->endPaint();
}

}  // namespace znt
