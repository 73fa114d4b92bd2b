/*
 * Draws the tool button pictures in code on a 16 x 16 grid. Each public icon function passes a
 * drawing function to `Paint`, which runs it on a transparent pixmap, and `WithGreyed` then adds
 * the disabled picture that `GreyedPixmap` derives from the coloured one. Coordinates are pixels
 * from the top left, and later shapes cover earlier ones.
 */
#include "app/button_icons.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <functional>

namespace znt {
namespace {

constexpr int kSize = 16;

QPixmap Paint(const std::function<void(QPainter&)>& draw) {
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  draw(painter);
  return picture;
}

QIcon WithGreyed(const QPixmap& picture) {
  QIcon icon(picture);
  icon.addPixmap(GreyedPixmap(picture), QIcon::Disabled);
  return icon;
}

void DrawCalculator(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(QColor(128, 128, 128));
  p.drawRect(2, 0, 11, 15);
  // Display.
  p.setBrush(QColor(0, 128, 0));
  p.drawRect(4, 2, 7, 3);
  p.fillRect(5, 3, 4, 2, QColor(0, 255, 0));
  // Keys: three rows of three, the last column red.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const QColor key = column == 2 ? QColor(255, 0, 0) : QColor(255, 255, 255);
      // Keys are 2 pixels wide with a gap of 1, hence the step of 3. The last one, at row 2 and
      // column 2, starts at (10, 13) and ends at (11, 14), just inside the case outline.
      p.fillRect(4 + column * 3, 7 + row * 3, 2, 2, key);
    }
  }
}

void DrawExport(QPainter& p) {
  // The sheet with a folded corner.
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  const QPolygon sheet({QPoint(0, 0), QPoint(6, 0), QPoint(9, 3), QPoint(9, 11), QPoint(0, 11)});
  p.drawPolygon(sheet);
  p.drawLine(6, 0, 6, 3);
  p.drawLine(6, 3, 9, 3);
  for (int y = 5; y <= 9; y += 2) p.drawLine(2, y, 7, y);
  // The disk.
  p.setBrush(QColor(0, 0, 128));
  // Drawn after the sheet, so the disk covers its lower right corner; the arrow comes last and
  // lies over both.
  p.drawRect(8, 8, 7, 7);
  p.fillRect(10, 9, 4, 3, Qt::white);
  p.fillRect(10, 13, 4, 2, QColor(192, 192, 192));
  // The red arrow from the sheet down into the disk.
  p.setPen(QColor(255, 0, 0));
  p.setBrush(QColor(255, 0, 0));
  p.drawLine(4, 6, 4, 12);
  p.drawLine(4, 12, 7, 12);
  p.drawPolygon(QPolygon({QPoint(7, 10), QPoint(9, 12), QPoint(7, 14)}));
}

void DrawNavigator(QPainter& p, NavigatorGlyph glyph) {
  const QColor ink(0, 0, 0);
  p.setPen(ink);
  p.setBrush(ink);
  const QPolygon left({QPoint(10, 4), QPoint(10, 12), QPoint(6, 8)});
  const QPolygon right({QPoint(6, 4), QPoint(6, 12), QPoint(10, 8)});
  switch (glyph) {
    case NavigatorGlyph::kFirst:
      // Moved one pixel right, the triangle spans columns 7 to 11 and leaves column 6 free beside
      // the bar in columns 4 and 5. `kLast` mirrors this with a shift to the left.
      p.drawPolygon(left.translated(1, 0));
      p.fillRect(4, 4, 2, 9, ink);
      break;
    case NavigatorGlyph::kPrior:
      p.drawPolygon(left);
      break;
    case NavigatorGlyph::kNext:
      p.drawPolygon(right);
      break;
    case NavigatorGlyph::kLast:
      p.drawPolygon(right.translated(-1, 0));
      p.fillRect(11, 4, 2, 9, ink);
      break;
    case NavigatorGlyph::kInsert:
      p.fillRect(7, 3, 2, 10, ink);
      p.fillRect(3, 7, 10, 2, ink);
      break;
    case NavigatorGlyph::kDelete:
      p.fillRect(3, 7, 10, 2, ink);
      break;
    case NavigatorGlyph::kPost: {
      QPen pen(QColor(0, 128, 0), 2);
      p.setPen(pen);
      p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 11), QPoint(12, 4)}));
      break;
    }
    case NavigatorGlyph::kCancel: {
      QPen pen(QColor(128, 0, 0), 2);
      p.setPen(pen);
      p.drawLine(4, 4, 11, 11);
      p.drawLine(11, 4, 4, 11);
      break;
    }
  }
}

}  // namespace

QPixmap GreyedPixmap(const QPixmap& picture) {
  // This format keeps colour and alpha apart (not premultiplied), so the grey can be replaced
  // while the alpha is carried over unchanged.
  QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) == 0) continue;
      // Two greys keep the inner shapes visible: pure red has a `qGray` of 87 and becomes 128,
      // white has 255 and becomes 192. The calculator's white keys thus still stand out from its
      // body.
      const int grey = qGray(pixel) < 160 ? 128 : 192;
      image.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(pixel)));
    }
  }
  return QPixmap::fromImage(image);
}

QIcon CalculatorIcon() { return WithGreyed(Paint(DrawCalculator)); }

QIcon ExportIcon() { return WithGreyed(Paint(DrawExport)); }

QIcon NavigatorIcon(NavigatorGlyph glyph) {
  // `Paint` calls its argument with the painter alone, so the lambda carries the glyph along.
  return WithGreyed(Paint([glyph](QPainter& p) { DrawNavigator(p, glyph); }));
}

}  // namespace znt
