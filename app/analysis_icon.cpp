#include "app/analysis_icon.h"

#include <QPainter>
#include <QPixmap>

#include "app/button_icons.h"

namespace znt {

QIcon AnalysisIcon() {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  {
    QPainter p(&picture);
    // Axes.
    p.setPen(Qt::black);
    p.drawLine(1, 0, 1, 14);
    p.drawLine(1, 14, 15, 14);
    // The fitted line and the points about it.
    p.setPen(QColor(0, 0, 255));
    p.drawLine(2, 12, 13, 2);
    const QColor point(255, 0, 0);
    for (const QPoint at : {QPoint(3, 10), QPoint(6, 9), QPoint(8, 5), QPoint(11, 4)}) {
      p.fillRect(at.x(), at.y(), 2, 2, point);
    }
    // The magnifying glass over the lower right.
    p.setPen(QPen(QColor(0, 128, 0), 1));
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawEllipse(7, 7, 5, 5);
    p.setPen(QPen(QColor(128, 64, 0), 2));
    p.drawLine(12, 12, 15, 15);
  }
  QIcon icon(picture);
  icon.addPixmap(GreyedPixmap(picture), QIcon::Disabled);
  return icon;
}

}  // namespace znt
