/*
 * Draws the divider between resizable panes as a flat navy strip: NavySplitter gives QSplitter its
 * own handle class, whose paintEvent fills the exposed area without calling the base, so the style
 * draws no grip.
 */
#include "app/navy_splitter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSplitterHandle>

namespace znt {
namespace {

class NavyHandle : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0, 0, 128));
  }
};

}  // namespace

NavySplitter::NavySplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
  setHandleWidth(3);
  setOpaqueResize(true);
  setChildrenCollapsible(false);
}

QSplitterHandle* NavySplitter::createHandle() { return new NavyHandle(orientation(), this); }

}  // namespace znt
